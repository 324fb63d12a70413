// The editor's "Add text" dialog and the text tool.
#include "gui/imageeditor/dialogs/add_text_form.h"

#include "gui/imageeditor/dialogs/editor_controls.h"
#include "imageeditor/image_frame.h"
#include "imageeditor/painting_tools.h"
#include "platform/dib/dib_library.h"
#include "platform/dib/dib_palette.h"

#include <QFontDialog>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSettings>
#include <QVBoxLayout>
#include <QDialogButtonBox>

#include <algorithm>
#include <cstring>

namespace halvora {

// Asks for lines of text, a font and an alignment, then turns them into a one-bit block that goes
// onto the picture as a selection. TextToolPress drives this: it runs the dialog, reads the lines,
// font and alignment back from the form, lets TextMask draw them and hands the mask to
// InsertTextAsSelection. The dialog shares the frame's foreground colour: the preview reads it at
// each paint, and TakeFont can change it. Font, lines and alignment are stored when the dialog
// closes and loaded again when it is shown.
dib TextMask(const QStringList& lines, const QFont& font, TextAlign align) {
    QFont drawn = font;
    // The metrics below must come from this same font without antialiasing, or the block's size
    // might not fit the letters drawn into it.
    drawn.setStyleStrategy(QFont::NoAntialias);
    const QFontMetrics metrics(drawn);
    int width = 0, height = 0;
    for (const QString& line : lines) {
        // The widest line sets the width, while each line adds one font height, so an empty line
        // between two others still takes up its row.
        width = std::max(width, metrics.horizontalAdvance(line));
        height += metrics.height();
    }
    // No lines, or lines without any width, give an empty dib, which the caller recognises by its
    // null poi.
    if (width <= 0 || height <= 0) return {};
    QImage bitmap(width, height, QImage::Format_Mono);
    if (bitmap.isNull()) return {};
    // Index 0 is black and index 1 white, so the white pen further down leaves a 1 where a letter
    // has a pixel.
    bitmap.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    bitmap.fill(0);
    {
        // The inner block ends the painter before the pixels are read back.
        QPainter painter(&bitmap);
        painter.setRenderHint(QPainter::TextAntialiasing, false);
        painter.setFont(drawn);
        painter.setPen(Qt::white);
        int y = 0;
        for (const QString& line : lines) {
            const int w = metrics.horizontalAdvance(line);
            const int x = align == TextAlign::Right ? width - w : align == TextAlign::Centre ? (width - w) / 2 : 0;
            // drawText takes the baseline, so the ascent is added to the top of the line; without
            // it the first line would lie mostly above the block.
            painter.drawText(x, y + metrics.ascent(), line);
            y += metrics.height();
        }
    }
    dib mask;
    newdib(mask, width, height, 1);
    if (!mask.poi) return {};
    // Zeros are not written, so the loop relies on newdib handing out cleared pixels.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (bitmap.pixelIndex(x, y) == 1) setpixel(mask, x, y, 1);
    return mask;
}

// The preview: the first line at (0, 0) in the font and the foreground colour.
class FontPreviewBox final : public QWidget {
public:
    FontPreviewBox(TDIBAddTextForm& form, QWidget* parent) : QWidget(parent), form_(form) {
        setObjectName("FontPaintBox");
        setMinimumSize(300, 80);
    }

protected:
    // Font, colour and text are read from the form at paint time, so a change needs no more than
    // an update() to show up.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::white);
        painter.setFont(form_.font);
        painter.setPen(form_.ForegroundColour());
        const QStringList lines = form_.Lines();
        if (!lines.isEmpty()) painter.drawText(0, QFontMetrics(form_.font).ascent(), lines.front());
    }

private:
    TDIBAddTextForm& form_;
};

// Arial 12 and the text "Test" are starting values, which showEvent replaces when stored ones
// exist. The font label stays empty here and is filled by ShowFontName on showing.
TDIBAddTextForm::TDIBAddTextForm(ImageFrame& frame, QWidget* parent) : QDialog(parent), frame_(frame) {
    setObjectName("DIBAddTextForm");
    setWindowTitle(tr("Add text"));
    font = QFont("Arial", 12);
    auto* column = new QVBoxLayout(this);
    column->addWidget(new QLabel(tr("Text to be added:"), this));
    TxtMemo = new QPlainTextEdit(this);
    TxtMemo->setObjectName("TxtMemo");
    TxtMemo->setPlainText("Test");
    column->addWidget(TxtMemo);
    column->addWidget(new QLabel(tr("Preview:"), this));
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName("ScrollBox1");
    FontPaintBox = new FontPreviewBox(*this, scroll);
    scroll->setWidget(FontPaintBox);
    scroll->setWidgetResizable(true);
    column->addWidget(scroll);
    auto* fontRow = new QHBoxLayout;
    fontRow->addWidget(new QLabel(tr("Selected font:"), this));
    FntLabel = new QLineEdit(this);
    FntLabel->setObjectName("FntLabel");
    FntLabel->setReadOnly(true);
    fontRow->addWidget(FntLabel);
    auto* select = EditorButton(this, "SelFont", tr("Select font..."));
    fontRow->addWidget(select);
    column->addLayout(fontRow);
    auto* align = new QGroupBox(tr("Align"), this);
    align->setObjectName("AlignGroup");
    auto* alignRow = new QHBoxLayout(align);
    Leftb = EditorRadio(align, "Leftb", tr("Left justified"), true);
    Zentr = EditorRadio(align, "Zentr", tr("Centered"), false);
    Rightb = EditorRadio(align, "Rightb", tr("Right-justified"), false);
    for (QRadioButton* r : {Leftb, Zentr, Rightb}) alignRow->addWidget(r);
    column->addWidget(align);
    auto* buttons = new QDialogButtonBox(this);
    auto* ok = buttons->addButton(tr("&OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName("OkBtn");
    auto* cancel = buttons->addButton(tr("&Cancel"), QDialogButtonBox::RejectRole);
    cancel->setObjectName("CancelBtn");
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    column->addWidget(buttons);
    connect(select, &QPushButton::clicked, this, &TDIBAddTextForm::SelFontClick);
    // update() has several overloads, so qOverload picks the one without arguments.
    connect(TxtMemo, &QPlainTextEdit::textChanged, FontPaintBox, qOverload<>(&QWidget::update));
}

// An empty memo gives a list with one empty string, not an empty list, so testing the list alone
// would not detect missing text.
QStringList TDIBAddTextForm::Lines() const { return TxtMemo->toPlainText().split('\n'); }

TextAlign TDIBAddTextForm::Align() const {
    return Rightb->isChecked() ? TextAlign::Right : Zentr->isChecked() ? TextAlign::Centre : TextAlign::Left;
}

QColor TDIBAddTextForm::ForegroundColour() const {
    int32_t r = 0, g = 0, b = 0;
    frame_.GetColorRGB(frame_.col1, r, g, b);
    return QColor(r, g, b);
}

void TDIBAddTextForm::ShowFontName() {
    FntLabel->setText(font.family() + tr(" ; Size:") + QString::number(font.pointSize()));
    FontPaintBox->update();
}

// An invalid colour means that only the font changes, which is how SelFontClick calls it. A colour
// equal to the current foreground is skipped too, which saves the palette notification.
void TDIBAddTextForm::TakeFont(const QFont& chosen, const QColor& colour) {
    font = chosen;
    if (colour.isValid() && colour != ForegroundColour()) {
        // For a paletted picture col1 holds an index, so the nearest entry stands in for the
        // colour. Otherwise the colour is packed with red in the low byte: 255, 128, 0 becomes
        // 0x0080FF.
        if (frame_.Paletted())
            frame_.setcol1(static_cast<uint32_t>(NearestPaletteIndex(
                PaletteOf(frame_.di), static_cast<uint8_t>(colour.red()), static_cast<uint8_t>(colour.green()),
                static_cast<uint8_t>(colour.blue()))));
        else
            frame_.setcol1(static_cast<uint32_t>(colour.red() | colour.green() << 8 | colour.blue() << 16));
        frame_.Notify(frame_.hooks.paletteChanged);
    }
    ShowFontName();
}

void TDIBAddTextForm::SelFontClick() {
    // Qt's font dialog has no colour; the colour stays the foreground colour.
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(&ok, font, this);
    if (ok) TakeFont(chosen, QColor());
}

// Missing keys leave the current font and text in place. ShowFontName comes after the loading, so
// that label and preview show the restored font.
void TDIBAddTextForm::showEvent(QShowEvent* event) {
    auto storage = EditorStorage();
    storage->beginGroup("ImageEditor/DIBAddTextForm");
    if (storage->contains("Font")) font.fromString(storage->value("Font").toString());
    if (storage->contains("Lines")) TxtMemo->setPlainText(storage->value("Lines").toStringList().join('\n'));
    storage->endGroup();
    RestoreControls(*this, {"Leftb", "Zentr", "Rightb"});
    ShowFontName();
    QDialog::showEvent(event);
}

// QDialog's accept and reject both end in done, so font, lines and alignment are kept after Cancel
// too. Group and key names must match those in showEvent.
void TDIBAddTextForm::done(int result) {
    auto storage = EditorStorage();
    storage->beginGroup("ImageEditor/DIBAddTextForm");
    storage->setValue("Font", font.toString());
    storage->setValue("Lines", Lines());
    storage->endGroup();
    StoreControls(*this, {"Leftb", "Zentr", "Rightb"});
    QDialog::done(result);
}

void TextToolPress(ImageFrame& frame, Translation& translation, QWidget* parent) {
    TDIBAddTextForm form(frame, parent);
    FinishEditorDialog(form, translation);
    if (form.exec() != QDialog::Accepted) return;
    // Lines without letters make no block: nothing to place.
    if (form.Lines().join(QString()).trimmed().isEmpty()) return;
    // The undo level is taken before the selection is ended, and after the checks above, so a
    // cancelled or blank dialog adds none.
    frame.SaveForUndo();
    if (frame.selaktiv) {
        frame.FinishDraging();
        frame.SelectNone();
        frame.selaktiv = false;
    }
    dib mask = TextMask(form.Lines(), form.font, form.Align());
    if (!mask.poi) {
        frame.MemoryMessage();
        return;
    }
    // The mask is moved from here, so it must not be used after this call.
    InsertTextAsSelection(frame, std::move(mask));
    frame.Notify(frame.hooks.repaint);
    frame.Notify(frame.hooks.updateMenuItems);
}

}  // namespace halvora
