// The "Change text" dialogs: edit line, preview and glyph table.
#include "gui/change_text_dialog.h"

#include "edit/text/glyph_cells.h"
#include "gui/text_dialog_parts.h"
#include "model/document_state.h"
#include "pdf/content/font_record.h"
#include "pdf/content/glyph_index.h"
#include "render/bitmap_part.h"
#include "render/object_painter.h"
#include "render/paint_session.h"
#include "render/text_painter.h"
#include "render/view_host.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <functional>

namespace halvora {

namespace {

// The cell colour and the dark of a glyph drawn on it.
constexpr QRgb kSilver = qRgb(0xC0, 0xC0, 0xC0);
// Where the preview's text starts: a little inside the box's top-left corner.
constexpr int kPreviewMargin = 5;

// A widget that hands painting and clicks to the dialog.
class Canvas final : public QWidget {
public:
    // The click handler is optional; the preview passes none and ignores the mouse. Both functions
    // are called only while the widget lives, and the dialog they capture owns the widget.
    Canvas(QWidget* parent, std::function<void(QPainter&, const QRect&)> paint,
           std::function<void(int, int)> click = {})
        : QWidget(parent), paint_(std::move(paint)), click_(std::move(click)) {}

protected:
    void paintEvent(QPaintEvent* event) override {
        QPainter p(this);
        // The painter is already open on the widget, and the rectangle is the part needing
        // repainting, so a handler can limit its work to it.
        paint_(p, event->rect());
    }
    void mousePressEvent(QMouseEvent* event) override {
        if (click_ && event->button() == Qt::LeftButton)
            click_(event->position().toPoint().x(), event->position().toPoint().y());
    }

private:
    std::function<void(QPainter&, const QRect&)> paint_;
    std::function<void(int, int)> click_;
};

TPDFFont* FontOf(DocumentState& doc, int32_t fontnr) {
    // The negative test comes first, as the cast would otherwise turn -1 into a huge index.
    // Callers treat null as nothing to draw.
    if (fontnr < 0 || static_cast<uint32_t>(fontnr) >= doc.fontrecords.fonts.count) return nullptr;
    return &doc.fontrecords.fonts[static_cast<size_t>(fontnr)];
}

// A glyph's coverage as dark pixels on the cell colour: each channel c becomes c (255 - a) / 256.
QImage CellGlyph(const GlyphCoverage& g) {
    QImage image(g.width, g.rows, QImage::Format_RGB32);
    for (int32_t y = 0; y < g.rows; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int32_t x = 0; x < g.width; ++x) {
            // Coverage rows are packed, width bytes each without padding. With 0xC0 = 192,
            // coverage 0 gives 192 * 255 / 256 = 191, coverage 128 gives 95 and coverage 255 gives
            // 0, so a full pixel is black and an empty one almost the cell colour.
            const int a = g.bits[static_cast<size_t>(y) * static_cast<size_t>(g.width) + static_cast<size_t>(x)];
            const int c = 0xC0 * (255 - a) / 256;
            line[x] = qRgb(c, c, c);
        }
    }
    return image;
}

// A Type3 glyph drawn by the page painter: code at about 19 pixels on the cell colour.
QImage Type3CellGlyph(DocumentState& doc, int32_t fontnr, char16_t code, int dpi) {
    RenderContext rc;
    rc.dpi = dpi;
    const double z = rc.Scale();
    TBitmapPart bit;
    // Two pixels less each way leave the cell's frame visible. If the bitmap cannot be made, the
    // null image draws nothing.
    if (!bit.Allocate(kGlyphCellWidth - 2, kGlyphCellHeight - 2)) return {};
    bit.image.fill(QColor(kSilver));
    ttext t;
    t.objtyp = kObjText;
    t.fontnr = fontnr;
    // The record is built by hand with just what the text painter is given here: one character,
    // unscaled matrices and the offset of matrix2. Dividing by z turns pixel distances into page
    // units, so the glyph sits in the same place at any resolution.
    t.textobj = std::make_unique<ttextobj>();
    t.textobj->fsizeTf = t.fsize = 14;
    ttextobj& o = *t.textobj;
    o.codetext = o.unitext = o.disptext = std::u16string(1, code);
    o.hscaling = 100;
    o.matrix1 = {1, 0, 0, 1, 0, 0};
    o.matrix2 = {1, 0, 0, 1, static_cast<float>(2 / z), static_cast<float>(-(kGlyphCellHeight - 6) / z)};
    CopyGlyphWidths(doc, t);
    NullViewHost host;
    PaintSession session(doc, host, rc);
    {
        // The block ends the painter before the image is returned.
        QPainter p(&bit.image);
        ListContext lc{session, p, bit, rc.PageToPixel() * bit.StartTransform(), true};
        PaintTextRecord(lc, t, 255, 255, nullptr);
    }
    return bit.image;
}

}  // namespace

TTextEditForm::TTextEditForm(DocumentState& doc, ChangeTextKind kind, QWidget* parent)
    : QDialog(parent), doc_(doc), kind_(kind) {
    setObjectName(kind == ChangeTextKind::Simple ? "TextEditForm" : "TextEditUNIForm");
    setWindowTitle(tr("Change text"));
    auto* label = new QLabel(
        tr("Change the text now (use \"Replace text\" instead if you need all characters and add a new font there):"),
        this);
    label->setWordWrap(true);
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName("Edit1");
    QFont face(QStringLiteral("Tahoma"));
    face.setPixelSize(19);
    Edit1->setFont(face);
    // The filter sees key presses that move nothing or change no text, and so send no signal of
    // the line itself.
    Edit1->installEventFilter(this);
    BitBtn3 = new QPushButton(tr("Remove separation characters..."), this);
    BitBtn3->setObjectName("BitBtn3");

    ScrollBox1 = new QScrollArea(this);
    ScrollBox1->setObjectName("ScrollBox1");
    PaintBox1 = new Canvas(ScrollBox1, [this](QPainter& p, const QRect& r) { PaintPreview(p, r); });
    PaintBox1->setObjectName("PaintBox1");
    // The canvas is far larger than the box and is scrolled. PaintPreview renders just the exposed
    // part, so the size costs no full bitmap.
    PaintBox1->setFixedSize(4000, 2000);
    ScrollBox1->setWidget(PaintBox1);
    ScrollBox2 = new QScrollArea(this);
    ScrollBox2->setObjectName("ScrollBox2");
    PaintBox2 = new Canvas(
        ScrollBox2, [this](QPainter& p, const QRect& r) { PaintGlyphTable(p, r); },
        [this](int x, int y) { GlyphTableClick(x, y); });
    PaintBox2->setObjectName("PaintBox2");
    ScrollBox2->setWidget(PaintBox2);
    ScrollBox2->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The glyph table's columns depend on the viewport's width, so its resizing has to be noticed.
    ScrollBox2->viewport()->installEventFilter(this);
    auto* splitter = new QSplitter(Qt::Vertical, this);
    splitter->addWidget(ScrollBox1);
    splitter->addWidget(ScrollBox2);
    splitter->setSizes({160, 240});

    BitBtn1 = new QPushButton(tr("OK"), this);
    BitBtn1->setObjectName("BitBtn1");
    BitBtn1->setDefault(true);
    BitBtn2 = new QPushButton(tr("&Cancel"), this);
    BitBtn2->setObjectName("BitBtn2");
    BitBtnXP1 = new QPushButton(tr("Missing characters?"), this);
    BitBtnXP1->setObjectName("BitBtnXP1");
    Timer1 = new QTimer(this);
    Timer2 = new QTimer(this);
    // Both timers repaint the preview, Timer1 after caret movement and Timer2 after text changes.
    // Starting a running timer begins its 100 ms again, so fast typing gives one repaint after the
    // last key instead of one per key.
    for (QTimer* timer : {Timer1, Timer2}) {
        timer->setSingleShot(true);
        timer->setInterval(100);
        connect(timer, &QTimer::timeout, this, [this] { PaintBox1->update(); });
    }

    auto* editRow = new QHBoxLayout;
    editRow->addWidget(Edit1, 1);
    editRow->addWidget(BitBtn3);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(BitBtnXP1);
    buttons->addStretch(1);
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    auto* column = new QVBoxLayout(this);
    column->addWidget(label);
    column->addLayout(editRow);
    column->addWidget(splitter, 1);
    column->addLayout(buttons);
    resize(720, 520);

    connect(Edit1, &QLineEdit::textChanged, this, &TTextEditForm::Edit1Change);
    connect(Edit1, &QLineEdit::cursorPositionChanged, this, [this] { Timer1->start(); });
    connect(BitBtn3, &QPushButton::clicked, this, &TTextEditForm::BitBtn3Click);
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    connect(BitBtnXP1, &QPushButton::clicked, this, [this] { ShowMissingCharacters(this); });
}

void TTextEditForm::Prepare(const ttext& run, const std::u16string& text) {
    // Set before the text is put into the line, since setText calls Edit1Change, which would
    // otherwise write into the fresh copy. When the copy cannot follow edits the flag stays set:
    // the preview keeps showing the run as it was, while text() still returns what is typed.
    dontdraw = true;
    theatext = MakeChangeTextCopy(run, kind_);
    Edit1->setText(QString::fromStdU16String(text));
    if (ChangeTextFollowsEdits(doc_, theatext, kind_)) {
        dontdraw = false;
        // Called by hand because the change made by setText was held back.
        Edit1Change();
    }
    // Comes last, as the cells are worked out from the copy made above.
    RefreshCells();
}

std::u16string TTextEditForm::text() const { return Edit1->text().toStdU16String(); }

void TTextEditForm::Edit1Change() {
    if (dontdraw) return;
    EditLineToCopy(doc_, theatext, text(), kind_);
    Timer2->start();
}

void TTextEditForm::AddNewChar(char16_t w) {
    // The character may be shown differently in the edit line than its code in the font, so it is
    // translated first.
    const QString insert = QString::fromStdU16String(DisplayedCharacter(doc_, theatext, w, kind_));
    // QLineEdit replaces a selection on insert. Dropping the selection first makes the character
    // go in at the caret without deleting text; the resulting textChanged updates the copy.
    Edit1->deselect();
    Edit1->insert(insert);
    Timer1->start();
}

int32_t TTextEditForm::getselstart() const {
    // The namespace is needed to reach the free function, since the plain name would call this
    // method again. It maps the caret's place in the edit line to a place in the run's characters.
    return halvora::getselstart(text(), static_cast<size_t>(std::max(Edit1->cursorPosition(), 0)));
}

// Goes through the edit line, so the copy and the preview follow by the same route as typing.
void TTextEditForm::BitBtn3Click() { Edit1->setText(QString::fromStdU16String(RemoveSeparators(text()))); }

void TTextEditForm::RefreshCells() {
    cells_ = GlyphTableCells(doc_, theatext, kind_);
    SizeGlyphTable();
    PaintBox2->update();
}

void TTextEditForm::SizeGlyphTable() {
    // As wide as the box; high enough for every cell, so each glyph can be reached.
    const int width = std::max(ScrollBox2->viewport()->width(), kGlyphCellWidth);
    const int32_t columns = GlyphTableColumns(width);
    // Cell numbers start at 1 and may have gaps, so the last number counts and not the size of the
    // list. With last cell 35 and 16 columns, (35 + 15) / 16 gives 3 rows.
    const int32_t last = cells_.empty() ? 0 : cells_.back().cell;
    const int rows = columns > 0 ? (last + columns - 1) / columns : 0;
    PaintBox2->setFixedSize(width, std::max(rows * kGlyphCellHeight, ScrollBox2->viewport()->height()));
}

void TTextEditForm::GlyphTableClick(int x, int y) {
    if (inpaint) return;
    const std::optional<int32_t> hit = GlyphCellHit(x, y, GlyphTableColumns(PaintBox2->width()));
    if (!hit) return;
    // The search needs cells_ sorted by cell number. A click on a gap finds the next cell, whose
    // number differs, and is ignored, as is a cell that has no character to insert.
    const auto it = std::lower_bound(cells_.begin(), cells_.end(), *hit,
                                     [](const GlyphCell& c, int32_t n) { return c.cell < n; });
    if (it == cells_.end() || it->cell != *hit || !it->insert) return;
    AddNewChar(*it->insert);
}

void TTextEditForm::PaintPreview(QPainter& painter, const QRect& area) {
    // The flag is shared by both paint methods and the table's click, so none of them starts while
    // a drawing is under way. Each paint method has to clear it at its end.
    if (inpaint) return;
    inpaint = true;
    ++previewPaints_;
    painter.fillRect(area, Qt::white);
    if (theatext.textobj && !theatext.textobj->codetext.empty() && FontOf(doc_, theatext.fontnr)) {
        // The text may have changed since the last paint, so the widths are fetched again before
        // drawing and before the caret is placed.
        CopyGlyphWidths(doc_, theatext);
        RenderContext rc;
        rc.dpi = PaintBox1->logicalDpiX() > 0 ? PaintBox1->logicalDpiX() : 96;
        const double z = rc.Scale();
        ttextobj& o = *theatext.textobj;
        // The first line's top near the box's top-left corner: the baseline one em below it.
        const double em = std::fabs(theatext.textobj->fsizeTf) * std::sqrt(std::fabs(o.matrix2[0] * o.matrix2[3] -
                                                                             o.matrix2[1] * o.matrix2[2]));
        // Only the copy's position is overwritten; its scale and rotation stay. The margin is in
        // pixels, hence the division by z. With z = 2 and em = 24 the vertical offset is -(5 + 48)
        // / 2 = -26.5 units, so the baseline is 53 pixels down.
        o.matrix2[4] = static_cast<float>(kPreviewMargin / z);
        o.matrix2[5] = static_cast<float>(-(kPreviewMargin + em * z) / z);
        TBitmapPart bit;
        // The bitmap has the size of the exposed area only, with its offset inside the whole box.
        // It is drawn back at that area's corner below.
        if (bit.Allocate(PaintBox1->width(), PaintBox1->height(), area.width(), area.height(), area.x(), area.y())) {
            bit.image.fill(Qt::white);
            NullViewHost host;
            PaintSession session(doc_, host, rc);
            session.thepage = theatext.page;
            {
                QPainter p(&bit.image);
                ListContext lc{session, p, bit, rc.PageToPixel() * bit.StartTransform(), true};
                PaintTextRecord(lc, theatext, 255, 255, nullptr);
                // The caret after the characters before it.
                const size_t sel = static_cast<size_t>(std::max(getselstart(), 0));
                const QTransform m(o.matrix2[0], o.matrix2[1], o.matrix2[2], o.matrix2[3], o.matrix2[4], o.matrix2[5]);
                const QTransform toPixels = m * lc.toDevice;
                // The limit matters when the copy does not follow the edit line: the caret can
                // then lie beyond the copy's last character and is drawn after it.
                const double x = GlyphOffset(o, std::min(sel, o.codetext.size()));
                const double h = std::fabs(theatext.textobj->fsizeTf);
                p.setPen(QPen(Qt::black, 1));
                // The ends are given in text space and mapped, so the caret leans and scales with
                // the text. For a font size of 10 it runs from -2 to 9 around the baseline.
                p.drawLine(toPixels.map(QPointF(x, -0.2 * h)), toPixels.map(QPointF(x, 0.9 * h)));
            }
            painter.drawImage(area.topLeft(), bit.image);
        }
    }
    inpaint = false;
}

void TTextEditForm::PaintGlyphTable(QPainter& painter, const QRect& area) {
    if (inpaint) return;
    inpaint = true;
    painter.fillRect(area, Qt::white);
    const int32_t columns = GlyphTableColumns(PaintBox2->width());
    TPDFFont* font = FontOf(doc_, theatext.fontnr);
    if (columns > 0 && font) {
        // Only the rows touching the exposed area are drawn, as rendering each glyph of a large
        // font on every scroll would be slow.
        const auto [first, last] = VisibleGlyphRows(area.top(), area.height());
        const int32_t dpi = PaintBox2->logicalDpiX() > 0 ? PaintBox2->logicalDpiX() : 96;
        // Rows count from 0 and cells from 1, so row 2 of 16 columns begins at cell 33. The loop's
        // (cell - 1) / columns is the reverse: cell 48 is still in row 2.
        const auto from = std::lower_bound(cells_.begin(), cells_.end(), first * columns + 1,
                                           [](const GlyphCell& c, int32_t n) { return c.cell < n; });
        for (auto it = from; it != cells_.end() && (it->cell - 1) / columns <= last; ++it) {
            const GlyphCellRect r = GlyphCellAt(it->cell, columns);
            painter.setPen(Qt::black);
            painter.setBrush(QColor(kSilver));
            painter.drawRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
            // These glyphs are drawn by page content and go through the text painter, which needs
            // a character code. A cell without one shows only its frame.
            if (font->type3 && font->hascharprocs) {
                if (it->insert) painter.drawImage(r.left + 1, r.top + 1, Type3CellGlyph(doc_, theatext.fontnr, *it->insert, dpi));
                continue;
            }
            const std::optional<GlyphCoverage> g = RenderGlyphCell(*font, it->glyph, dpi);
            if (!g || g->width == 0 || g->rows == 0) continue;
            painter.save();
            // Keeps a glyph larger than its cell from covering the frame or the neighbours.
            painter.setClipRect(r.left + 1, r.top + 1, r.right - r.left - 1, r.bottom - r.top - 1);
            painter.drawImage(r.left + 1, r.top + 1, CellGlyph(*g));
            painter.restore();
        }
    }
    inpaint = false;
}

void TTextEditForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The viewport has its real size only once the dialog is laid out, so the table is fitted
    // again here.
    SizeGlyphTable();
    Edit1->setFocus();
    // Prepare's setText left the caret at the end; editing starts at the first character.
    Edit1->setCursorPosition(0);
    Edit1->deselect();
}

bool TTextEditForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Edit1 && event->type() == QEvent::KeyPress) Timer1->start();
    if (watched == ScrollBox2->viewport() && event->type() == QEvent::Resize) SizeGlyphTable();
    // The events are only watched. Passing them on lets the line and the viewport handle them as
    // usual.
    return QDialog::eventFilter(watched, event);
}

std::optional<std::u16string> RunTextEditForm(TTextEditForm& form, const ttext& run, const std::u16string& text) {
    form.Prepare(run, text);
    const bool ok = form.exec() == QDialog::Accepted;
    // A repaint still pending from the last key must not fire after the dialog has closed. This is
    // done for OK and Cancel alike, before the result is looked at.
    form.Timer1->stop();
    form.Timer2->stop();
    if (!ok) return std::nullopt;
    return form.text();
}

}  // namespace halvora
