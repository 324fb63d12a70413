/*
 * Shows the editor's picture in a scrolling viewport and turns mouse events into calls on the
 * image frame. Picture, tool, selection and gesture state live in the frame; the view adds the
 * scroll bars, a converted copy of the picture and the phase of the selection outline. Scroll bars
 * and frame_.view hold the same position twice, so mouse handlers copy it to the frame before
 * passing an event on and take it back afterwards, when the frame may have changed zoom or
 * position. Painting starts from the whole picture each time and lays the outline or the rubber
 * band over it.
 */
#include "gui/imageeditor/image_view.h"

#include "foundation/translation.h"
#include "gui/imageeditor/editor_cursors.h"
#include "platform/dib/dib_library.h"
#include "render/picture_painter.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <cstdlib>

namespace halvora {

KeyState KeysOf(Qt::KeyboardModifiers modifiers) {
    KeyState k;
    k.shift = modifiers.testFlag(Qt::ShiftModifier);
    k.ctrl = modifiers.testFlag(Qt::ControlModifier);
    k.alt = modifiers.testFlag(Qt::AltModifier);
    return k;
}

namespace {

// Buttons other than left and right, the extra side buttons included, count as the middle one.
MouseButton ButtonOf(Qt::MouseButton b) {
    if (b == Qt::LeftButton) return MouseButton::Left;
    if (b == Qt::RightButton) return MouseButton::Right;
    return MouseButton::Middle;
}

QString Num(int64_t n) { return QString::number(n); }

}  // namespace

// Mouse tracking delivers moves with no button held, which the status text, the pipette and the
// cursor choice depend on. The opaque paint attribute stops Qt from erasing the background, so
// DrawPicture has to fill the whole viewport itself.
TImageScrollBox::TImageScrollBox(ImageFrame& frame, Translation& translation, QWidget* parent)
    : QAbstractScrollArea(parent), frame_(frame), translation_(translation) {
    setObjectName("ScrollBox1");
    viewport()->setObjectName("PaintBox1");
    viewport()->setMouseTracking(true);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    QPalette pal = viewport()->palette();
    pal.setColor(QPalette::Window, palette().color(QPalette::Dark));
    viewport()->setPalette(pal);
    viewport()->setAutoFillBackground(false);
    Timer1 = new QTimer(this);
    Timer1->setObjectName("Timer1");
    Timer1->setInterval(250);
    connect(Timer1, &QTimer::timeout, this, &TImageScrollBox::Timer1Timer);
    Timer1->start();
}

// Only marks the converted copy as stale; the next paint converts again. Without this call after a
// pixel change, the old picture stays on screen.
void TImageScrollBox::PictureChanged() {
    dirty_ = true;
    viewport()->update();
}

void TImageScrollBox::SyncToFrame() {
    frame_.view.h = horizontalScrollBar()->value();
    frame_.view.v = verticalScrollBar()->value();
    frame_.view.clientWidth = viewport()->width();
    frame_.view.clientHeight = viewport()->height();
}

// Applies the frame's zoom and position to the scroll bars. A picture 1280 wide at the current
// zoom in a viewport of 500 gets the range 0 to 780; one that fits gets 0 and cannot scroll.
void TImageScrollBox::SyncFromFrame() {
    const int w = frame_.PaintBoxWidth(), h = frame_.PaintBoxHeight();
    QScrollBar* hs = horizontalScrollBar();
    QScrollBar* vs = verticalScrollBar();
    hs->setRange(0, std::max(0, w - viewport()->width()));
    vs->setRange(0, std::max(0, h - viewport()->height()));
    hs->setPageStep(std::max(1, viewport()->width()));
    vs->setPageStep(std::max(1, viewport()->height()));
    hs->setSingleStep(std::max(1, frame_.zoomin));
    vs->setSingleStep(std::max(1, frame_.zoomin));
    // Unblocked, setting the first bar would run scrollContentsBy, whose SyncToFrame would
    // overwrite view.v with the old vertical position before it is applied below.
    const QSignalBlocker bh(hs), bv(vs);
    hs->setValue(frame_.view.h);
    vs->setValue(frame_.view.v);
    // The bars clamp values to their range, so the frame reads back the position really in use.
    SyncToFrame();
    viewport()->update();
}

void TImageScrollBox::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    // The current bar positions go to the frame first; otherwise SyncFromFrame could put back an
    // outdated one.
    SyncToFrame();
    SyncFromFrame();
}

void TImageScrollBox::scrollContentsBy(int, int) {
    SyncToFrame();
    viewport()->update();
}

// Viewport to paint-box coordinates, which count zoomed pixels from the picture's corner: with the
// bar at 100, a mouse x of 20 becomes 120.
QPoint TImageScrollBox::PaintBoxPoint(const QPoint& p) const {
    return {p.x() + horizontalScrollBar()->value(), p.y() + verticalScrollBar()->value()};
}

bool TImageScrollBox::InsidePicture(const QPoint& X) const {
    return X.x() >= 0 && X.y() >= 0 && X.x() < frame_.PaintBoxWidth() && X.y() < frame_.PaintBoxHeight();
}

QString TImageScrollBox::PictureInfo() const {
    const dib& d = frame_.di;
    if (d.poi == nullptr) return QString::fromStdU16String(translation_.LanguageMessage(105));
    // The cap at 62 keeps the shift inside a signed 64-bit number; 24 bits give 16777216.
    const int64_t colours = int64_t{1} << std::min(DibBitCount(d), 62);
    const int64_t kbytes = static_cast<int64_t>(d.bytew) * DibHeight(d) / 1024;
    return QString::fromStdU16String(translation_.LanguageMessage(90)) + ": " + Num(DibWidth(d)) + " x " +
           Num(DibHeight(d)) + " x " + Num(colours) + " - " + Num(kbytes) +
           QString::fromStdU16String(translation_.LanguageMessage(91));
}

void TImageScrollBox::DrawPicture(QPainter& p) {
    const dib& d = frame_.di;
    p.fillRect(viewport()->rect(), viewport()->palette().color(QPalette::Window));
    if (d.poi == nullptr) return;
    if (dirty_) {
        picture_ = DibToImage(d);
        dirty_ = false;
    }
    const int h = horizontalScrollBar()->value(), v = verticalScrollBar()->value();
    const int zi = frame_.zoomin, zo = frame_.zoomout;
    // The scroll positions cut down to whole zoomed pixels, and the visible size raised to them.
    const int ox = h / zi * zi, oy = v / zi * zi;
    // The part of a zoomed pixel cut off at the left is added before rounding up. At 4:1 with h =
    // 10 and a width of 101, ox is 8 and dw is (101 + 2 + 3) / 4 * 4 = 104, so 26 picture pixels
    // are drawn from -2 to 102.
    const int dw = (viewport()->width() + h % zi + zi - 1) / zi * zi;
    const int dh = (viewport()->height() + v % zi + zi - 1) / zi * zi;
    const int sx = ox * zo / zi, sy = oy * zo / zi;
    const int sw = std::min(dw * zo / zi, DibWidth(d) - sx), sh = std::min(dh * zo / zi, DibHeight(d) - sy);
    if (sw <= 0 || sh <= 0) return;
    // The size is the difference of two scaled edges, so it rounds the same way as the position
    // does.
    const QRect target(sx * zi / zo - h, sy * zi / zo - v, (sx + sw) * zi / zo - sx * zi / zo,
                       (sy + sh) * zi / zo - sy * zi / zo);
    // Shrinking averages the pixels it leaves out, as halftoning does.
    p.setRenderHint(QPainter::SmoothPixmapTransform, zo > 1);
    p.drawImage(target, picture_, QRect(sx, sy, sw, sh));
}

void TImageScrollBox::DrawSelection(QPainter& p) {
    if (!frame_.selaktiv || frame_.inPaint) return;
    const int h = horizontalScrollBar()->value(), v = verticalScrollBar()->value();
    const int zi = frame_.zoomin;
    for (const TPoint& pt : frame_.selpunkte) {
        const int X = frame_.ToPaintBox(pt.x), Y = frame_.ToPaintBox(pt.y);
        // Points outside the viewport are skipped, as a long outline is drawn point by point.
        if (X - h >= viewport()->width() || Y - v >= viewport()->height() || X + zi < h || Y + zi < v) continue;
        bool white;
        // Enlarged, the pattern runs in picture pixels, so each block has one colour: point (12,
        // 3) is black at selpos 0 (2 + 0) and white at selpos 2 (2 + 1). Otherwise it runs in
        // screen pixels, so that points falling on the same one agree.
        if (zi >= 2)
            white = ((pt.x + selpos) / 5 + (pt.y + selpos) / 5) % 2 == 1;
        else
            white = ((X + selpos) / 5 + Y / 5) % 2 == 1;
        p.fillRect(X - h, Y - v, zi, zi, white ? Qt::white : Qt::black);
    }
}

void TImageScrollBox::DrawRubberBand(QPainter& p) {
    if (!frame_.inPaint) return;
    const int h = horizontalScrollBar()->value(), v = verticalScrollBar()->value();
    const PaintInfoType& i = frame_.PaintInfo;
    p.save();
    // White with XOR inverts what lies beneath, which keeps the line visible on light and dark
    // pictures.
    p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    p.setPen(QPen(Qt::white, 1));
    p.setBrush(Qt::NoBrush);
    p.translate(-h, -v);
    switch (frame_.PaintZeug) {
        case kPaintLine: p.drawLine(i.sx, i.sy, i.ox, i.oy); break;
        case kPaintShape:
        case kPaintSelect: {
            // Sorting the corners allows a drag in any direction. A QRect includes its last point,
            // hence the - 1: from 40 back to 10 gives 10 to 39, width 30, and an unmoved mouse
            // gives width 0 and no drawing.
            const QRect r = QRect(QPoint(std::min(i.sx, i.ox), std::min(i.sy, i.oy)),
                                  QPoint(std::max(i.sx, i.ox) - 1, std::max(i.sy, i.oy) - 1));
            if (r.width() <= 0 || r.height() <= 0) break;
            if (frame_.settings.TypBox <= 1)
                p.drawRect(r);
            else
                p.drawEllipse(r);
            break;
        }
        case kPaintLasso:
            if (frame_.lasso.size() > 1) {
                QPolygon poly;
                poly << QPoint(i.sx, i.sy);
                for (const TPoint& pt : frame_.lasso) poly << QPoint(pt.x, pt.y);
                p.drawPolyline(poly);
            }
            break;
        case kPaintBrush:
            if (frame_.CloneNow) {
                // The clone source follows the brush at the distance chosen with Shift.
                const int X = frame_.ToPaintBox(frame_.clx) + i.ax - frame_.clsx;
                const int Y = frame_.ToPaintBox(frame_.cly) + i.ay - frame_.clsy;
                p.drawLine(X - 6, Y, X + 6, Y);
                p.drawLine(X, Y - 6, X, Y + 6);
            }
            break;
        default: break;
    }
    p.restore();
}

// The picture must come first, because it fills the whole viewport and the band inverts what is
// already there.
void TImageScrollBox::paintEvent(QPaintEvent*) {
    QPainter p(viewport());
    DrawPicture(p);
    DrawSelection(p);
    DrawRubberBand(p);
}

void TImageScrollBox::Timer1Timer() {
    if (!frame_.selaktiv || frame_.inPaint) return;
    // The wrap at 10 shows no jump: adding 10 raises a quotient by 2 and leaves the black or white
    // choice unchanged.
    selpos = (selpos + 1) % 10;
    viewport()->update();
}

void TImageScrollBox::MoveStatus(const QPoint& X, KeyState) {
    if (!statusText) return;
    statusText(1, PictureInfo());
    // Outside the picture the last position stays in panel 0, except during a gesture, which may
    // leave the picture.
    if (!InsidePicture(X) && !frame_.inPaint) return;
    const int x = frame_.ToPicture(X.x()), y = frame_.ToPicture(X.y());
    const PaintInfoType& i = frame_.PaintInfo;
    const int z = frame_.PaintZeug;
    if (frame_.inPaint && (z == kPaintLine || z == kPaintShape || z == kPaintSelect)) {
        // The + 1 counts both end pixels: a drag from 10 to 50 at 4:1 gives 40 * 1 / 4 + 1 = 11.
        const int w = std::abs(X.x() - i.sx) * frame_.zoomout / frame_.zoomin + 1;
        const int hgt = std::abs(X.y() - i.sy) * frame_.zoomout / frame_.zoomin + 1;
        statusText(0, "( " + Num(frame_.ToPicture(i.sx)) + " , " + Num(frame_.ToPicture(i.sy)) + " ) - >( " + Num(x) +
                          " , " + Num(y) + " ) = ( " + Num(w) + " x " + Num(hgt) + " )");
    } else {
        statusText(0, "( " + Num(x) + " , " + Num(y) + " )");
    }
}

void TImageScrollBox::SetToolCursor(KeyState keys, const QPoint& X) {
    int n = 0;
    const bool over = getpixel(frame_.seldib, frame_.ToPicture(X.x()), frame_.ToPicture(X.y())) == 1;
    const bool plain = !keys.shift && !keys.ctrl;
    // Shift wins when both keys are held.
    auto choose = [&](int normal, int shift, int ctrl) { n = keys.shift ? shift : keys.ctrl ? ctrl : normal; };
    switch (frame_.settings.tool) {
        case FrameTool::Zoom: n = 2; break;
        case FrameTool::Hand: n = 1; break;
        case FrameTool::Line: n = 5; break;
        case FrameTool::Shape: n = 6; break;
        case FrameTool::Select: choose(7, 15, 16); break;
        case FrameTool::FreeSel: choose(8, 17, 18); break;
        case FrameTool::Fill: n = 12; break;
        case FrameTool::Magic: choose(11, 13, 14); break;
        case FrameTool::Drop: n = 9; break;
        case FrameTool::Txt: n = 10; break;
        case FrameTool::Brush:
        case FrameTool::Retouch:
        case FrameTool::Clone:
        case FrameTool::Replace: n = 3; break;
    }
    const FrameTool t = frame_.settings.tool;
    // Over a selected pixel with neither key held, the selection tools show the same cursor as the
    // hand tool.
    if ((t == FrameTool::Select || t == FrameTool::FreeSel || t == FrameTool::Magic) && plain && over) n = 1;
    if (1000 + n == cursorNumber_) return;
    cursorNumber_ = 1000 + n;
    viewport()->setCursor(EditorCursor(cursorNumber_));
}

void TImageScrollBox::mousePressEvent(QMouseEvent* event) {
    SyncToFrame();
    const QPoint X = PaintBoxPoint(event->position().toPoint());
    // While a picture is being placed, a press counts even outside the picture, and it reaches the
    // frame with the text tool chosen too, instead of asking for a new text.
    const bool placing = frame_.PaintZeug == kPaintPlacePicture && frame_.inPaint;
    if (!placing && !InsidePicture(X)) return;
    const KeyState keys = KeysOf(event->modifiers());
    if (!placing && frame_.settings.tool == FrameTool::Txt) {
        if (textToolPressed) textToolPressed(X.x(), X.y());
    } else {
        frame_.MouseDown(ButtonOf(event->button()), keys, X.x(), X.y());
    }
    SyncFromFrame();
    if (gestureDone) gestureDone();
}

void TImageScrollBox::mouseMoveEvent(QMouseEvent* event) {
    SyncToFrame();
    const QPoint X = PaintBoxPoint(event->position().toPoint());
    const KeyState keys = KeysOf(event->modifiers());
    MoveStatus(X, keys);
    if (frame_.settings.tool == FrameTool::Drop && InsidePicture(X) && pipetteProbe)
        pipetteProbe(frame_.ToPicture(X.x()), frame_.ToPicture(X.y()));
    // During a gesture the cursor keeps its shape, and the bars follow the frame after each move.
    if (frame_.inPaint) {
        frame_.MouseMove(keys, X.x(), X.y());
        SyncFromFrame();
    } else if (InsidePicture(X)) {
        SetToolCursor(keys, X);
    }
}

void TImageScrollBox::mouseReleaseEvent(QMouseEvent* event) {
    // A press outside the picture starts no gesture, so its release has nothing to end.
    if (!frame_.inPaint) return;
    SyncToFrame();
    const QPoint X = PaintBoxPoint(event->position().toPoint());
    frame_.MouseUp(ButtonOf(event->button()), KeysOf(event->modifiers()), X.x(), X.y());
    SyncFromFrame();
    if (gestureDone) gestureDone();
}

}  // namespace halvora
