// The scanned-page editor's edit view: drawing and the five mouse tools.
#include "gui/tools/scanned_window.h"

#include "foundation/translation.h"
#include "gui/gui_services.h"
#include "platform/dib/dib_depth.h"
#include "platform/dib/dib_library.h"
#include "tools/scanned/page_blits.h"
#include "tools/scanned/scanned_texts.h"

#include <QActionGroup>
#include <QCheckBox>
#include <QFileDialog>
#include <QFontComboBox>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>

#include "gui/small_controls.h"

#include <cmath>

namespace halvora {

namespace {

// The object's pixels where its mask is black, transparent elsewhere: the drag preview.
QImage ObjectImage(const TCharObj& o) {
    QImage image(o.width(), o.height(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    for (int y = 0; y < o.height(); ++y) {
        const uint8_t* m = o.dicharmask->TopRow(y);
        for (int x = 0; x < o.width(); ++x) {
            // The mask is read as 24-bit rows, three bytes to a pixel. One byte is enough to tell
            // black (0) from white. Skipped pixels keep the transparent fill.
            if (m[3 * x] != 0) continue;
            const DibRgb c = DibColourAt(*o.dichar, x, y);
            image.setPixel(x, y, qRgb(c.r, c.g, c.b));
        }
    }
    return image;
}

// Orders the corners, because a drag may run up or to the left and QRect expects the top-left
// corner first. (30, 50) and (10, 20) give the rectangle from (10, 20) to (30, 50).
QRect Normalised(int x1, int y1, int x2, int y2) {
    return QRect(QPoint(std::min(x1, x2), std::min(y1, y2)), QPoint(std::max(x1, x2), std::max(y1, y2)));
}

}  // namespace

ScannedEditView::ScannedEditView(TScannedForm& form) : QWidget(nullptr), form_(form) {
    setObjectName("PaintBox3");
    setFocusPolicy(Qt::StrongFocus);
    // With tracking on, moves arrive without a pressed button too. MoveEdit needs them for the
    // tool's cursor and for the frame that follows the mouse between the two clicks of a picture
    // insertion.
    setMouseTracking(true);
}

void ScannedEditView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    form_.PaintEdit(p);
}

void ScannedEditView::mousePressEvent(QMouseEvent* event) { form_.PressEdit(event); }
void ScannedEditView::mouseMoveEvent(QMouseEvent* event) { form_.MoveEdit(event); }
void ScannedEditView::mouseReleaseEvent(QMouseEvent* event) { form_.ReleaseEdit(event); }
void ScannedEditView::keyPressEvent(QKeyEvent* event) { form_.keyPressEvent(event); }

// Paints in layers: the rendered page from bit, the marks of the selected objects, the frame or
// preview of the running mouse action, then the text being typed. Nothing here changes the page,
// so an update of the view is enough while the mouse moves.
void TScannedForm::PaintEdit(QPainter& p) {
    if (bit.isNull()) return;
    p.drawImage(0, 0, bit);
    const int z = page_.ZoomEd;
    for (const TCharObj& o : page_.charobjs) {
        if (!o.selected || o.deleted) continue;
        const ViewRect r = ObjectViewRect(o, z);
        p.setPen(Qt::red);
        p.setBrush(QBrush(Qt::yellow, Qt::DiagCrossPattern));
        p.drawRect(QRect(QPoint(r.left, r.top), QPoint(r.right, r.bottom)));
    }
    // The three mouse states exclude one another here. ziehx and ziehy hold view pixels for a
    // picture frame, but picture pixels while text is typed.
    if (bildeinf) {
        p.setPen(Qt::black);
        p.setBrush(QBrush(Qt::yellow, Qt::DiagCrossPattern));
        p.drawRect(Normalised(ziehx, ziehy, curx, cury));
    } else if (inzeiger) {
        p.setPen(Qt::red);
        p.setBrush(Qt::NoBrush);
        p.drawRect(Normalised(zeigx, zeigy, curx, cury));
    } else if (moveselected) {
        // The preview is shifted by the way the mouse has gone: pressed at x 100 and now at 130,
        // the objects appear 30 to the right. The page itself is changed by FinishDrag when the
        // button is released.
        for (const TCharObj& o : page_.charobjs) {
            if (!o.selected || o.deleted) continue;
            const ViewRect r = ObjectViewRect(o, z);
            p.drawImage(QRect(r.left + curx - zeigx, r.top + cury - zeigy, r.right - r.left, r.bottom - r.top),
                        ObjectImage(o));
        }
    }
    if (textinsertmode) {
        QFont font = FontComboBox1->currentFont();
        // The font size counts in picture pixels, so it grows with the zoom: 24 at zoom 150 is 36.
        // Size 1 at zoom 10 comes to 0, which setPixelSize does not accept, hence the lower bound
        // of 1 below.
        const int hv = static_cast<int>(int64_t{FontSizeEd->value()} * z / 100);
        font.setPixelSize(std::max(hv, 1));
        font.setBold(FettCheck->isChecked());
        font.setUnderline(UnderLineCheck->isChecked());
        font.setStyleStrategy(QFont::NoAntialias);
        p.setFont(font);
        const uint32_t rgb = VarenColorComboBox1->ColorValue();
        p.setPen(QColor::fromRgb(rgb));
        // Turns the picture position stored by PressEdit back into view pixels. The text therefore
        // stays at its place on the page when the zoom changes during typing.
        const int x = static_cast<int>(int64_t{z} * ziehx / 100), y = static_cast<int>(int64_t{z} * ziehy / 100);
        const QString text = QString::fromStdU16String(thetext);
        p.drawText(QPoint(x, y - hv + QFontMetrics(font).ascent()), text);
        const int end = x + QFontMetrics(font).horizontalAdvance(text);
        p.setPen(QPen(QColor(2, 0, 0), 2));
        p.drawLine(end, y - hv, end, y);  // the caret
        p.setPen(Qt::red);
        p.drawText(QPoint(end + 4, y - hv + QFontMetrics(font).ascent()), ToQString(ScannedText(137)));
    }
}

// Zooms by a factor of 1.5 and scrolls so that the clicked point comes to the middle where the
// scroll range allows it. From zoom 100 a click goes to 150 or 67; a point at x 400 then lies at
// 600 when zooming in. The old zoom is kept in z0 because SetZoom overwrites it, and SetZoom must
// come before the scrolling because it resizes the view and with it the scroll ranges.
void TScannedForm::ZoomAt(int x, int y, bool in) {
    const int z0 = page_.ZoomEd;
    const int z = std::clamp(static_cast<int>(std::nearbyint(in ? z0 * 1.5 : z0 / 1.5)), 10, 300);
    SetZoom(z);
    QScrollBar* h = ScrollBox3->horizontalScrollBar();
    QScrollBar* v = ScrollBox3->verticalScrollBar();
    h->setValue(std::clamp(static_cast<int>(std::nearbyint(double(x) * z / z0)) - ScrollBox3->width() / 2, 0,
                           std::max(h->maximum(), 0)));
    v->setValue(std::clamp(static_cast<int>(std::nearbyint(double(y) * z / z0)) - ScrollBox3->height() / 2, 0,
                           std::max(v->maximum(), 0)));
}

// Shows the pointer tool's context menu. exec returns when the menu is closed, so the menu can
// live on the stack. What is enabled is decided once, before it opens.
void TScannedForm::ShowPopup(QPoint global) {
    QMenu menu(this);
    const bool some = page_.SomethingSelected();
    auto item = [&](const QString& caption, bool enabled, std::function<void()> run) {
        QAction* a = menu.addAction(caption);
        a->setEnabled(enabled);
        connect(a, &QAction::triggered, this, std::move(run));
    };
    item(tr("Copy"), some, [this] { Copy(); });
    // Pastes at popupx and popupy, which PressEdit must have stored before this menu is shown.
    item(tr("Paste"), !page_.CopyChars.empty(), [this] { PasteAtPopup(); });
    item(tr("Delete"), some, [this] { DeleteSelection(); });
    item(tr("To the front"), some, [this] {
        page_.ToFront();
        Repaint();
    });
    item(tr("To the back"), some, [this] {
        page_.ToBack();
        Repaint();
    });
    item(tr("Add objects to the background"), some, [this] {
        page_.AddToBackground();
        DeSelectAll();
        Repaint();
    });
    item(tr("Free objects from the background"), true, [this] {
        page_.FreeFromBackground();
        Repaint();
    });
    menu.exec(global);
}

// Asks for a picture file and puts the picture into the frame, whose corners are view pixels and
// come in the order of the drag. A cancelled dialog leaves the page as it is.
void TScannedForm::InsertPic(int x1, int y1, int x2, int y2) {
    const auto file = askPictureFile ? askPictureFile()
                                     : std::optional<QString>(QFileDialog::getOpenFileName(this, tr("Add picture")));
    if (!file || file->isEmpty()) return;
    dib picture;
    OpenDib(picture, file->toStdString(), kOpenByContent);
    if (picture.poi == nullptr) return;  // a file that gives no picture is skipped
    page_.InsertPic(x1, y1, x2, y2, std::move(picture));
    Repaint();
}

// Starts the action of the checked tool and records its start point; MoveEdit and ReleaseEdit
// carry on from the flags set here. The focus goes to the view first so that typed text and arrow
// keys reach it.
void TScannedForm::PressEdit(QMouseEvent* event) {
    const int X = event->position().toPoint().x(), Y = event->position().toPoint().y();
    const int z = page_.ZoomEd;
    curx = X;
    cury = Y;
    PaintBox3->setFocus();
    if (event->button() == Qt::RightButton) {
        if (ToolIs("Zeiger1")) {
            popupx = X;
            popupy = Y;
            ShowPopup(event->globalPosition().toPoint());
        } else if (ToolIs("Zoom1")) {
            ZoomAt(X, Y, false);
        }
        return;
    }
    if (event->button() != Qt::LeftButton) return;
    if (ToolIs("TextEinfgen1")) {
        textinsertmode = true;
        // Stored in picture pixels, unlike the other tools' start points: a click at 300 with zoom
        // 150 gives 200. AddTheText passes the position on without converting it.
        ziehx = static_cast<int>(int64_t{X} * 100 / z);
        ziehy = static_cast<int>(int64_t{Y} * 100 / z);
        PaintBox3->update();
    } else if (ToolIs("Bildeinfgen1")) {
        // This is the second click of an insertion that waits for one. The flags are cleared
        // before InsertPic because its file dialog runs an event loop, in which the view may be
        // painted again.
        if (bildeinfmode == 1) {
            bildeinf = false;
            bildeinfmode = 0;
            InsertPic(ziehx, ziehy, X, Y);
        } else {
            bildeinf = true;
            ziehx = X;
            ziehy = Y;
        }
    } else if (ToolIs("Hand1")) {
        ziehen = true;
        ziehx = X;
        ziehy = Y;
    } else if (ToolIs("Zoom1")) {
        ZoomAt(X, Y, true);
    } else {
        zeigx = X;
        zeigy = Y;
        inzeiger = true;
        // A press on a selected object starts a drag, any other press a selection band. Just one
        // of the two flags stays set, and ReleaseEdit relies on that.
        if (page_.PressOnSelection(X, Y)) {
            moveselected = true;
            inzeiger = false;
        }
    }
}

void TScannedForm::MoveEdit(QMouseEvent* event) {
    const int X = event->position().toPoint().x(), Y = event->position().toPoint().y();
    curx = X;
    cury = Y;
    if (bildeinf || inzeiger || moveselected) {
        PaintBox3->update();
    } else if (ziehen) {
        QScrollBar* h = ScrollBox3->horizontalScrollBar();
        QScrollBar* v = ScrollBox3->verticalScrollBar();
        // The coordinates belong to the view, which moves along with the scrolling, so the start
        // point is not updated. Pressed at 200 and moved to 180, the bar goes 20 further and the
        // mouse is over 200 again.
        h->setValue(std::clamp(h->value() + ziehx - X, 0, std::max(h->maximum(), 0)));
        v->setValue(std::clamp(v->value() + ziehy - Y, 0, std::max(v->maximum(), 0)));
    }
    const Qt::CursorShape shape = (ToolIs("TextEinfgen1") || ToolIs("Bildeinfgen1")) ? Qt::CrossCursor
                                  : ToolIs("Hand1")                                   ? Qt::OpenHandCursor
                                  : ToolIs("Zoom1")                                   ? Qt::PointingHandCursor
                                                                                      : Qt::ArrowCursor;
    if (PaintBox3->cursor().shape() != shape) PaintBox3->setCursor(shape);
}

// Ends the action that PressEdit began, with the flag cleared before the page is changed.
void TScannedForm::ReleaseEdit(QMouseEvent* event) {
    const int X = event->position().toPoint().x(), Y = event->position().toPoint().y();
    if (bildeinf && bildeinfmode == 0) {
        if (page_.options.waitForSecondClick) {
            // bildeinf stays set, so the frame goes on following the mouse until the second click.
            bildeinfmode = 1;
        } else {
            bildeinf = false;
            InsertPic(ziehx, ziehy, X, Y);
        }
    } else if (ziehen) {
        ziehen = false;
    } else if (inzeiger) {
        inzeiger = false;
        const bool shift = event->modifiers() & Qt::ShiftModifier, ctrl = event->modifiers() & Qt::ControlModifier;
        // Without Shift or Ctrl the band replaces the old selection; with one of them the
        // selection is kept and SelectBand gets both keys to work with.
        if (!shift && !ctrl) DeSelectAll();
        page_.SelectBand(X, Y, zeigx, zeigy, shift, ctrl);
        Repaint();
    } else if (moveselected) {
        moveselected = false;
        page_.FinishDrag(zeigx, zeigy, X, Y);
        Repaint();
    }
}

}  // namespace halvora
