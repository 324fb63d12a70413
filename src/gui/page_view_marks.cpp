// The marks the page view draws over its page pictures: the selection frame with its resize or
// rotate handles, the translucent frame band, and the preview of the drag in progress on an
// overlay (a copy of the visible part of the page picture with the marks drawn anti-aliased).
#include "gui/page_view_tools.h"

#include "edit/tools/drag_preview.h"
#include "gui/page_layout.h"
#include "gui/page_view.h"
#include "gui/selection_marks.h"
#include "model/document_state.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QTransform>

#include <algorithm>

namespace halvora {

namespace {

// Page pixels of a page shown with rotation code r at shown (the paint-box rectangle) to the paint
// box.
QTransform PageToBox(int32_t r, const QRect& shown) {
    // W and H are the size of the unturned page, so the sides of the shown rectangle are swapped
    // for a quarter turn: shown 300 wide and 200 high gives W = 200 and H = 300.
    const bool sideways = IsTurnedSideways(r);
    const qreal W = sideways ? shown.height() : shown.width(), H = sideways ? shown.width() : shown.height();
    const qreal l = shown.left(), t = shown.top();
    // With W = 200 and H = 300, page pixel (10, 20) lands at (l + 20, t + 189) for code 1 and at
    // (l + 279, t + 10) for code 2. The -1 keeps the last pixel inside the rectangle. BoxPointOf
    // does the same mapping by hand, so the two must agree.
    switch (r) {
        case 1: return QTransform(0, -1, 1, 0, l, W - 1 + t);
        case 2: return QTransform(0, 1, -1, 0, H - 1 + l, t);
        case 3: return QTransform(-1, 0, 0, -1, W - 1 + l, H - 1 + t);
        default: return QTransform(1, 0, 0, 1, l, t);
    }
}

// Cosmetic, so the dotted line stays one pixel wide under whatever transform the painter has.
QPen BandPen() {
    QPen pen(Qt::black, 1, Qt::DotLine);
    pen.setCosmetic(true);
    return pen;
}

// The selection frame in rotate mode: the frame, the centre and the eight handle zones.
void markrecrotate(QPainter& p, const QRect& rre, QPoint centre, bool dragging) {
    p.save();
    p.setPen(QPen(Qt::black, 0));
    p.setBrush(Qt::NoBrush);
    // drawRect puts its right and bottom lines at left + width and top + height, so one pixel less
    // keeps them on the last column and row of the frame.
    p.drawRect(rre.adjusted(0, 0, -1, -1));
    p.setBrush(Qt::black);
    p.drawEllipse(centre, 2, 2);
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(centre, 5, 5);
    // During a drag only the frame and the centre stay.
    if (!dragging) {
        const int32_t mx = rre.left() + rre.width() / 2, my = rre.top() + rre.height() / 2;
        // Each zone is 16 pixels square and reaches 3 pixels out of the frame. For left = 100 and
        // width = 50, right() is 149, so the zones cover columns 97 to 112 and 137 to 152.
        const QPoint corners[] = {{rre.left() - 3, rre.top() - 3}, {rre.right() - 12, rre.top() - 3},
                                  {rre.left() - 3, rre.bottom() - 12}, {rre.right() - 12, rre.bottom() - 12}};
        p.setBrush(QColor(255, 255, 255, 200));
        for (const QPoint& c : corners) p.drawEllipse(QRect(c, QSize(16, 16)));
        for (const QPoint& c : {QPoint(mx - 8, rre.top() - 3), QPoint(mx - 8, rre.bottom() - 12),
                                QPoint(rre.left() - 3, my - 8), QPoint(rre.right() - 12, my - 8)}) {
            p.drawRect(QRect(c, QSize(16, 16)));
        }
    }
    p.restore();
}

// A path end point the pointer snaps to: a white square in a black one.
void endpunkt(QPainter& p, QPoint at) {
    // Sets only the pen and does not restore it: the caller must have cleared the brush, and must
    // set its own pen afterwards.
    p.setPen(QPen(Qt::white, 1));
    p.drawRect(QRect(at - QPoint(5, 5), QSize(10, 10)));
    p.setPen(QPen(Qt::black, 1));
    p.drawRect(QRect(at - QPoint(6, 6), QSize(12, 12)));
}

}  // namespace

// The end dots appear in any case; withline adds the line between them. PaintMarks asks for it
// only while draging is 1.
void DrawBlinkLine(QPainter& p, QPointF a, QPointF b, bool withline) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    const QPen pen(QColor(255, 0, 0), 1);
    p.setPen(pen);
    if (withline) p.drawLine(a, b);
    p.setBrush(QColor(255, 0, 0, 128));
    for (const QPointF& c : {a, b}) p.drawEllipse(QRectF(c.x() - 3, c.y() - 3, 6, 6));
    p.restore();
}

// Draws nothing for fewer than two vertices, which lets PaintMarks call it without a check. Three
// vertices give two segments and three dots, and closed adds a third segment.
void DrawBlinkInk(QPainter& p, const std::vector<QPoint>& vertices, bool closed) {
    if (vertices.size() < 2) return;
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QPen(QColor(255, 0, 0, 128), 1));
    p.setBrush(QColor(255, 0, 0, 128));
    if (closed) p.drawLine(vertices.back(), vertices.front());
    for (size_t i = 1; i < vertices.size(); ++i) {
        p.drawLine(vertices[i - 1], vertices[i]);
        // The first vertex ends no segment, so its dot is drawn along with the first one. Each
        // vertex gets a single dot, because a second translucent one on top would look denser.
        if (i == 1) p.drawEllipse(QRectF(vertices[0].x() - 3, vertices[0].y() - 3, 6, 6));
        p.drawEllipse(QRectF(vertices[i].x() - 3, vertices[i].y() - 3, 6, 6));
    }
    p.restore();
}

// colour holds red in its lowest byte, then green, then blue: 0xFF8000 means red 0, green 128,
// blue 255.
void MarkLineHilight(QPainter& p, QPoint a, QPoint b, uint32_t colour) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QPen(QColor(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF, 196), 12));
    p.drawLine(a, b);
    p.restore();
}

// The frame band that takes a move: translucent red, 11 pixels inside the frame.
void GlobalTouch(QPainter& p, const QRect& rre) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    const QColor band(255, 0, 0, 128);
    const int32_t l = rre.left(), t = rre.top(), w = rre.width(), h = rre.height();
    // The strips must not overlap, or the translucent corners would come out darker. For w = 100
    // the left strip takes columns 0 to 10, the top and bottom ones 11 to 88, and the right one 89
    // to 99.
    p.fillRect(QRect(l, t, 11, h - 1), band);
    p.fillRect(QRect(l + w - 11, t, 11, h - 1), band);
    p.fillRect(QRect(l + 11, t, w - 22, 11), band);
    p.fillRect(QRect(l + 11, t + h - 11, w - 22, 11), band);
    p.restore();
}

void PageViewTools::PaintCreationPreview(QPainter& p) {
    if (!creationPreview) return;
    const CreationPreview c = creationPreview();
    if (c.page < 1 || static_cast<uint32_t>(c.page) > doc_.pages.count) return;
    // Empty when the page has no cached rendering, and then there is no place to draw the preview.
    const QRect shown = view_.lastPageRect(c.page);
    if (shown.isEmpty()) return;
    const int32_t r = CombinedRotation(doc_.view.viewrotation, doc_.pages[static_cast<size_t>(c.page - 1)].rotate);
    p.save();
    // The clip is set before the transform because shown is in paint-box coordinates; everything
    // drawn after the transform is in pixels of the unturned page.
    p.setClipRect(shown);
    p.setTransform(PageToBox(r, shown), true);
    p.setRenderHint(QPainter::Antialiasing, true);
    if (c.picture) {
        p.setRenderHint(QPainter::SmoothPixmapTransform, true);
        p.drawImage(c.picture->at, c.picture->image);
    }
    for (const PreviewPath& path : c.paths) {
        // Stroking first lets the fill cover the inner half of the line; otherwise the line lies
        // on top of the fill.
        if (path.strokeFirst) p.strokePath(path.path, path.pen);
        if (path.brush.style() != Qt::NoBrush) p.fillPath(path.path, path.brush);
        if (!path.strokeFirst && path.pen.style() != Qt::NoPen) p.strokePath(path.path, path.pen);
    }
    if (c.text) {
        p.save();
        QFont font(c.text->face);
        // Qt does not accept a pixel size of zero or less, so very small text is held at 1.
        font.setPixelSize(std::max(1, c.text->pixels));
        p.setFont(font);
        p.setPen(c.text->colour);
        p.translate(c.text->at);
        // QPainter turns clockwise for positive angles, so the minus makes a positive text angle
        // turn counterclockwise.
        p.rotate(-c.text->angle);
        // drawText takes the baseline, so going down by the ascent makes the given point the top
        // left corner of the text.
        p.drawText(QPointF(0, QFontMetricsF(font).ascent()), c.text->text);
        p.restore();
    }
    for (const QPolygon& q : c.marks) {
        // Translucent yellow with a dash-dot outline.
        p.setBrush(QColor(255, 255, 0, 64));
        p.setPen(QPen(QColor(0, 0, 0, 128), 0, Qt::DashDotLine));
        p.drawPolygon(q);
    }
    // Otherwise the band and the moved frame would be filled with the yellow of the last mark.
    p.setBrush(Qt::NoBrush);
    if (c.band) {
        p.setPen(BandPen());
        p.drawRect(*c.band);
    }
    if (c.moved) {
        p.setPen(QPen(Qt::red, 0));
        p.drawRect(*c.moved);
    }
    p.restore();
}

// Draws the creation preview first, so the marks of the selection and the drag lie above it. Both
// parts undo their own clip and transform.
void PageViewTools::PaintMarks(QPainter& p) {
    PaintCreationPreview(p);
    const DragPreview d = PreviewOf(doc_, gestures_);
    if (d.page < 1 || static_cast<uint32_t>(d.page) > doc_.pages.count) return;
    const QRect shown = view_.lastPageRect(d.page);
    if (shown.isEmpty()) return;
    const int32_t r = CombinedRotation(doc_.view.viewrotation, doc_.pages[static_cast<size_t>(d.page - 1)].rotate);
    const QTransform toBox = PageToBox(r, shown);
    p.save();
    p.setClipRect(shown);
    if (d.pixelsFrom) {
        // The overlay: what the page showed under the selection, drawn where the drag puts it.
        const QRect from = toBox.mapRect(*d.pixelsFrom).intersected(QRect(QPoint(0, 0), view_.picture().size()));
        // The intersection is a null rectangle when nothing overlaps, and QImage::copy would take
        // that as a request for the whole picture.
        if (!from.isEmpty()) {
            const QImage overlay = view_.picture().copy(from);
            p.setOpacity(0.6);
            // Drawn before the page transform is set: the picture already shows the page turned,
            // and mapRect has brought both rectangles to the paint box.
            p.drawImage(toBox.mapRect(d.pixelsTo), overlay);
            p.setOpacity(1);
        }
    }
    p.setTransform(toBox, true);
    p.setRenderHint(QPainter::Antialiasing, true);
    for (const TTextMarkInt& q : d.quads) DrawTextMark(p, q, 0);
    if (d.outline) {
        p.setPen(QPen(Qt::black, 0));
        p.setBrush(Qt::NoBrush);
        p.drawPolygon(*d.outline);
    }
    if (d.frame) {
        if (d.rotatemode) {
            markrecrotate(p, *d.frame, d.centre, d.dragging);
        } else {
            markrec(p, *d.frame, gestures_.tools.PointerOrSelection() && !d.dragging);
        }
    }
    p.setBrush(Qt::NoBrush);
    if (d.band) {
        p.setPen(BandPen());
        p.drawRect(*d.band);
    }
    if (d.line) {
        p.setPen(BandPen());
        p.drawLine(*d.line);
    }
    if (d.annotation) {
        p.setPen(BandPen());
        p.drawRect(*d.annotation);
    }
    if (d.lineends) DrawBlinkLine(p, d.lineends->p1(), d.lineends->p2(), gestures_.state.draging == 1);
    DrawBlinkInk(p, d.vertices, d.closed);
    if (d.cross) {
        p.setPen(QPen(Qt::black, 0));
        p.drawLine(*d.cross + QPoint(-5, -5), *d.cross + QPoint(5, 5));
        p.drawLine(*d.cross + QPoint(5, -5), *d.cross + QPoint(-5, 5));
    }
    // The squares and lines below are drawn without smoothing to stay sharp. endpunkt relies on
    // the brush being cleared here.
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setBrush(Qt::NoBrush);
    for (const QPoint& at : d.endpoints) endpunkt(p, at);
    p.setPen(QPen(Qt::red, 0));
    for (const QLine& l : d.flowlines) p.drawLine(l);
    p.restore();
}

}  // namespace halvora
