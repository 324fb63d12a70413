// Selection marks, highlights, connectors and vertex handles.
#include "gui/selection_marks.h"

#include <QPainter>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace halvora {

namespace {

// Maps page coordinates to view pixels and paints the marks that show what is selected. The
// mapping functions return rectangles, corner points or paths without touching a painter, and the
// drawing functions take those shapes and paint them. Page y grows upwards and view y downwards,
// so each mapping subtracts the scaled y from the view height. Integer results pass through
// Nearest, which turns non-finite values into 0 and limits the rest to one billion either way, so
// the cast to int32_t stays defined. Painter settings are saved and restored around the drawing,
// so callers keep theirs.
int32_t Nearest(double v) {
    if (!std::isfinite(v)) return 0;
    return static_cast<int32_t>(std::clamp(std::nearbyint(v), -1e9, 1e9));
}

// With zoom1 2, height 800 and apagefy 0, a page y of 100 lands at 800 - 200 = 600. In the default
// rounding mode halves go to the even neighbour, so 2.5 gives 2 and 3.5 gives 4.
QPoint ToView(double x, double y, const ViewMapping& v) {
    return {Nearest(v.zoom1 * (x - v.apagefx)), v.height - Nearest(v.zoom1 * (y - v.apagefy))};
}

void FillAndOutline(QPainter& p, const QPainterPath& path, const QColor& fill, const QColor& pen, Qt::PenStyle style) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.fillPath(path, fill);
    p.setPen(QPen(pen, 1, style));
    // Without this, drawPath() would fill the shape a second time with the caller's brush.
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
    p.restore();
}

// The corners must come in order round the shape; a diagonal pair in sequence would make the sides
// cross.
QPainterPath Quad(QPoint a, QPoint b, QPoint c, QPoint d) {
    QPainterPath path(a);
    path.lineTo(b);
    path.lineTo(c);
    path.lineTo(d);
    path.closeSubpath();
    return path;
}

}  // namespace

// Upright box around the unit square as transformed by m. The corners lie at 0, (a, b), (c, d) and
// their sum from (e, f), so rotated and mirrored matrices work too: a = 0, b = 50, c = -100, d =
// 0, e = 200 gives x from 100 to 200 and a height of 50.
QRect RenderBorders(const TMatrixx& m, const ViewMapping& v) {
    const double a = m[0], b = m[1], c = m[2], d = m[3], e = m[4], f = m[5];
    const double minx = e + std::min({0.0, a, c, a + c}), maxx = e + std::max({0.0, a, c, a + c});
    const double miny = f + std::min({0.0, b, d, b + d}), maxy = f + std::max({0.0, b, d, b + d});
    // The size is rounded from the difference, not from the rounded edges: x from 0.4 to 1.6 at
    // zoom 1 gives a width of 1, not 2.
    return QRect(Nearest(v.zoom1 * (minx - v.apagefx)), v.height - Nearest(v.zoom1 * (maxy - v.apagefy)),
                 Nearest(v.zoom1 * (maxx - minx)), Nearest(v.zoom1 * (maxy - miny)));
}

TTextMarkInt RenderBordersTextMark(const TMatrixx& m, const ViewMapping& v, float wid, float hei, float tx, float xp,
                                   float yp, bool descenders) {
    // With descenders the mark reaches a quarter of the height below the baseline, so hei 12
    // starts at -3.
    const double bottom = descenders ? -hei / 4.0 : 0;
    // Only the first four entries of m are used; the origin comes from xp and yp instead of m[4]
    // and m[5].
    auto at = [&](double u, double w) {
        return ToView(xp + u * m[0] + w * m[2], yp + u * m[1] + w * m[3], v);
    };
    // c1 and c2 are opposite corners, as are c3 and c4, so the fields in numeric order do not run
    // round the shape. DrawTextMark() sorts them for that reason.
    const QPoint c1 = at(tx + wid, bottom), c2 = at(tx, hei), c3 = at(tx + wid, hei), c4 = at(tx, bottom);
    return {c1.x(), c1.y(), c2.x(), c2.y(), c3.x(), c3.y(), c4.x(), c4.y()};
}

void DrawTextMark(QPainter& p, const TTextMarkInt& k, int mode) {
    // The painter and the selection code list the corners in different orders; taken round their
    // middle they always make the quadrilateral, never a bow tie of two triangles.
    std::array<QPoint, 4> c = {QPoint(k.x4, k.y4), QPoint(k.x1, k.y1), QPoint(k.x3, k.y3), QPoint(k.x2, k.y2)};
    // Summed as double, because four coordinates near the limit of Nearest would overflow an int.
    const double mx = (static_cast<double>(k.x1) + k.x2 + k.x3 + k.x4) / 4;
    const double my = (static_cast<double>(k.y1) + k.y2 + k.y3 + k.y4) / 4;
    // For corners of a 10 by 4 box at the origin the middle is (5, 2), and the angles run from
    // about -158 through -22 and 22 to 158 degrees: top left, top right, bottom right, bottom
    // left.
    std::stable_sort(c.begin(), c.end(), [&](QPoint a, QPoint b) {
        return std::atan2(a.y() - my, a.x() - mx) < std::atan2(b.y() - my, b.x() - mx);
    });
    const QPainterPath path = Quad(c[0], c[1], c[2], c[3]);
    FillAndOutline(p, path, QColor(255, 255, 0, mode == 1 ? 64 : 128), QColor(0, 0, 0, mode == 1 ? 64 : 255),
                   Qt::DashDotLine);
}

// Draws the transformed unit square itself, so the mark turns and slants with the object, where
// RenderBorders() gives only its upright box.
void HilightBorders(QPainter& p, const TMatrixx& m, const ViewMapping& v) {
    auto at = [&](double x, double y) { return ToView(x * m[0] + y * m[2] + m[4], x * m[1] + y * m[3] + m[5], v); };
    FillAndOutline(p, Quad(at(0, 0), at(1, 0), at(1, 1), at(0, 1)), QColor(255, 255, 0, 128), Qt::black,
                   Qt::DashDotLine);
}

// Runs clockwise from the top left: even indexes are corners, odd ones the middles of the sides.
// The far edges are computed as left plus width because QRect::right() is one less.
std::array<QPoint, 8> HandleCentres(const QRect& r) {
    const int l = r.left(), t = r.top(), rt = r.left() + r.width(), b = r.top() + r.height();
    const int mx = l + (rt - l) / 2, my = t + (b - t) / 2;
    return {QPoint(l, t), QPoint(mx, t), QPoint(rt, t), QPoint(rt, my),
            QPoint(rt, b), QPoint(mx, b), QPoint(l, b), QPoint(l, my)};
}

void markrec(QPainter& p, const QRect& rre, bool pointerTool) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    p.setPen(QPen(Qt::black, 0));
    p.setBrush(Qt::NoBrush);
    // A one-pixel outline covers one pixel more than the rectangle's size, hence the -1 to stay
    // inside rre.
    p.drawRect(QRect(rre.left(), rre.top(), rre.width() - 1, rre.height() - 1));
    if (pointerTool) {
        for (const QPoint& c : HandleCentres(rre)) p.fillRect(QRect(c.x() - 3, c.y() - 3, 6, 6), Qt::black);
    }
    p.restore();
}

void markrecSurround(QPainter& p, const QRect& rre, bool pointerTool) {
    markrec(p, rre.adjusted(-10, -10, 10, 10), pointerTool);
}

// Takes col as 0xRRGGBB and ignores its top byte; the opacity is fixed at 64 of 255.
void markrechilight(QPainter& p, const QRect& rre, uint32_t col) {
    QPainterPath path;
    path.addRect(QRectF(rre.left(), rre.top(), rre.width(), rre.height()));
    const QColor fill((col >> 16) & 0xFF, (col >> 8) & 0xFF, col & 0xFF, 64);
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QPen(QColor(0, 0, 0, 64), 1, Qt::DashDotLine));
    p.drawPath(path);
    p.fillPath(path, fill);
    p.restore();
}

void markrechilightSurround(QPainter& p, const QRect& rre, bool pointerTool) {
    markrechilight(p, rre.adjusted(-10, -10, 10, 10), 0x0000FF);
    // Gets the original rectangle, since markrecSurround() adds the 10 pixels itself.
    markrecSurround(p, rre, pointerTool);
}

// Builds a wedge from the middle of one side of rre to the middle third of the facing side of
// rre2. For rre at (0, 0) sized 100 by 60 and rre2 at (300, 0) sized 90 by 60, the angle is 0, the
// tip (100, 30) and the far edge runs from (300, 20) to (300, 40).
QPainterPath ConnectorPath(const QRect& rre, const QRect& rre2) {
    const int l1 = rre.left(), t1 = rre.top(), r1 = rre.left() + rre.width(), b1 = rre.top() + rre.height();
    const int l2 = rre2.left(), t2 = rre2.top(), r2 = rre2.left() + rre2.width(), b2 = rre2.top() + rre2.height();
    const QPoint c1(l1 + (r1 - l1) / 2, t1 + (b1 - t1) / 2), c2(l2 + (r2 - l2) / 2, t2 + (b2 - t2) / 2);
    double angle = std::atan2(c2.y() - c1.y(), c2.x() - c1.x()) * 180 / std::numbers::pi;
    // View y grows downwards, so 90 degrees means rre2 is below and 270 above. Equal centres give
    // 0 and fall into the last branch.
    if (angle < 0) angle += 360;
    QPoint s, p1, p2;
    auto horizontalEdge = [&](int y) {
        p1 = QPoint(l2 + (r2 - l2) / 3, y);
        p2 = QPoint(l2 + ((r2 - l2) * 2) / 3, y);
    };
    auto verticalEdge = [&](int x) {
        p1 = QPoint(x, t2 + (b2 - t2) / 3);
        p2 = QPoint(x, t2 + ((b2 - t2) * 2) / 3);
    };
    // On a shared bound the later side wins: 45 and 315 right, 135 left, 225 above.
    if (angle > 45 && angle < 135) {
        s = QPoint(c1.x(), b1);
        horizontalEdge(t2);
    } else if (angle >= 135 && angle < 225) {
        s = QPoint(l1, c1.y());
        verticalEdge(r2);
    } else if (angle >= 225 && angle < 315) {
        s = QPoint(c1.x(), t1);
        horizontalEdge(b2);
    } else {
        s = QPoint(r1, c1.y());
        verticalEdge(l2);
    }
    QPainterPath path(s);
    // Both control points lie on the straight line from s to p1, so this side is straight apart
    // from rounding.
    path.cubicTo(s + (p1 - s) / 3, s + ((p1 - s) * 2) / 3, p1);
    path.lineTo(p2);
    path.cubicTo(QPoint(p2.x(), s.y() + ((p2.y() - s.y()) * 2) / 3),
                 QPoint(s.x() + (p2.x() - s.x()) / 3, s.y() + (p2.y() - s.y()) / 3), s);
    path.closeSubpath();
    return path;
}

void connectrecs(QPainter& p, const QRect& rre, const QRect& rre2) {
    FillAndOutline(p, ConnectorPath(rre, rre2), QColor(255, 255, 0, 64), QColor(0, 0, 0, 64), Qt::SolidLine);
}

// Returns the number of handles drawn: three for a curve, one for any other point, so a move, a
// line and a curve give 5.
int drawvectorpoints(QPainter& p, std::span<const TPathPoint> path, const VertexMapping& v) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    const QPen black(Qt::black, 1), grey(QColor(0x80, 0x80, 0x80), 1, Qt::DashLine);
    const QColor red(255, 0, 0, 128), green(128, 255, 128, 128);
    // Unlike ToView() these keep fractions, and movex and movey are added afterwards in pixels,
    // unaffected by the zoom.
    auto X = [&](float x) { return v.zoom1 * (x - v.opfx) - v.pixfx; };
    auto Y = [&](float y) { return v.height - 1 - v.zoom1 * (y - v.opfy) + v.pixfy; };
    int handles = 0;
    auto handle = [&](float x, float y, const QColor& fill) {
        const QRectF r(X(x) - 3 + v.movex, Y(y) - 3 + v.movey, 6, 6);
        p.setPen(black);
        p.setBrush(Qt::NoBrush);
        p.drawRect(r);
        p.fillRect(r, fill);
        ++handles;
    };
    auto line = [&](float x1, float y1, float x2, float y2, const QPen& pen) {
        p.setPen(pen);
        p.drawLine(QPointF(X(x1) + v.movex, Y(y1) + v.movey), QPointF(X(x2) + v.movex, Y(y2) + v.movey));
    };
    float px = 0, py = 0;
    for (size_t i = 0; i < path.size(); ++i) {
        const TPathPoint& pt = path[i];
        if (pt.draws && pt.curve) {
            handle(pt.c1x, pt.c1y, green);
            handle(pt.c2x, pt.c2y, green);
            handle(pt.endx, pt.endy, red);
            line(px, py, pt.c1x, pt.c1y, black);
            line(pt.c2x, pt.c2y, pt.endx, pt.endy, black);
        } else if (pt.draws) {
            handle(pt.endx, pt.endy, red);
        } else {
            handle(pt.endx, pt.endy, red);
            // The first point has no predecessor; without the test a line would start at the
            // initial (0, 0).
            if (i > 0) line(px, py, pt.endx, pt.endy, grey);
        }
        // Updated after points that draw nothing as well, as the next segment starts there.
        px = pt.endx;
        py = pt.endy;
    }
    p.restore();
    return handles;
}

}  // namespace halvora
