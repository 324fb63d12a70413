// Cursor shapes and the pictures of our own cursors.
#include "gui/cursors.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <functional>

namespace halvora {

namespace {

// Turns a cursor number into a QCursor: ProgramCursor picks one of Qt's built-in shapes or calls a
// small function that draws a picture. Those functions hand their strokes and a hot spot to Drawn,
// which owns the pixmap and runs the strokes twice. Their coordinates are pixels of the kSize
// square, so changing kSize would not scale the drawings. Nothing is cached here: a drawn cursor
// is painted anew on each call.
constexpr int kSize = 32;

// A cursor picture: black lines with a white halo, so it shows on any page.
QCursor Drawn(const std::function<void(QPainter&)>& draw, int hotx, int hoty) {
    QPixmap picture(kSize, kSize);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing, true);
    // The order matters: the 4 wide white pass goes first and the 1.5 wide black one covers its
    // middle, which leaves 1.25 of white on each side. A draw function that set its own pen would
    // lose the halo.
    for (const auto& [colour, width] : {std::pair{Qt::white, 4.0}, std::pair{Qt::black, 1.5}}) {
        p.setPen(QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        draw(p);
    }
    p.end();
    return QCursor(picture, hotx, hoty);
}

QCursor MagnifyingGlass() {
    // The hot spot is the centre of the lens: 3 + 16 / 2 = 11.
    return Drawn([](QPainter& p) {
        p.drawEllipse(QRectF(3, 3, 16, 16));
        p.drawLine(QPointF(17, 17), QPointF(28, 28));
    }, 11, 11);
}

QCursor Pen() {
    return Drawn([](QPainter& p) {
        p.drawLine(QPointF(2, 30), QPointF(6, 20));
        p.drawLine(QPointF(2, 30), QPointF(12, 26));
        p.drawLine(QPointF(6, 20), QPointF(24, 2));
        p.drawLine(QPointF(12, 26), QPointF(30, 8));
        p.drawLine(QPointF(24, 2), QPointF(30, 8));
    }, 2, 30);
}

QCursor Notes() {
    return Drawn([](QPainter& p) {
        p.drawRect(QRectF(6, 4, 20, 24));
        for (int y = 10; y <= 22; y += 6) p.drawLine(QPointF(10, y), QPointF(22, y));
    }, 16, 16);
}

QCursor Drop() {
    return Drawn([](QPainter& p) {
        QPainterPath drop(QPointF(16, 3));
        drop.cubicTo(QPointF(22, 14), QPointF(26, 18), QPointF(16, 28));
        drop.cubicTo(QPointF(6, 18), QPointF(10, 14), QPointF(16, 3));
        p.drawPath(drop);
    }, 16, 28);
}

QCursor Rotate() {
    return Drawn([](QPainter& p) {
        // Qt counts arcs in sixteenths of a degree, counter-clockwise from three o'clock: from 30
        // through 300 degrees, so a gap of 60 stays open at the right, with the arrow head at its
        // upper end.
        p.drawArc(QRectF(6, 6, 20, 20), 30 * 16, 300 * 16);
        p.drawLine(QPointF(25, 10), QPointF(25, 3));
        p.drawLine(QPointF(25, 10), QPointF(18, 10));
    }, 16, 16);
}

}  // namespace

QCursor ProgramCursor(int number) {
    switch (number) {
        case 1:
        case 4: return QCursor(Qt::SizeFDiagCursor);
        case 2:
        case 3: return QCursor(Qt::SizeBDiagCursor);
        case 5:
        case 6: return QCursor(Qt::SizeVerCursor);
        case 7:
        case 8: return QCursor(Qt::SizeHorCursor);
        case 9: return QCursor(Qt::PointingHandCursor);
        case 11: return MagnifyingGlass();
        case 12: return QCursor(Qt::DragMoveCursor);  // dragging several objects
        case 13: return Pen();
        case 14: return Notes();
        case 1009: return Drop();
        case 1110: return Rotate();
        case -3: return QCursor(Qt::CrossCursor);
        case -4: return QCursor(Qt::IBeamCursor);
        case -7: return QCursor(Qt::SizeVerCursor);
        case -9: return QCursor(Qt::SizeHorCursor);
        case -12: return QCursor(Qt::DragMoveCursor);
        case -14: return QCursor(Qt::SplitHCursor);
        case -15: return QCursor(Qt::SplitVCursor);
        default: return QCursor(Qt::ArrowCursor);
    }
}

}  // namespace halvora
