/*
 * Draws the annotations made of lines and outlines: single lines with leaders and endings,
 * polygons, polylines, ink, cloudy borders, rectangles and ellipses. Each entry function takes a
 * record and a view, turns the record's coordinates into page pixels and strokes with a pen built
 * from the record's colour and width. Endings are placed from the final direction of the line,
 * after any leaders have moved it. Clouds are built from circles clipped by regions, so that only
 * the outer arcs remain.
 */
#include "render/annotation_shapes.h"

#include "model/comment_record.h"
#include "render/object_painter.h"

#include <QPainterPath>
#include <QPolygon>
#include <QRegion>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace halvora {

namespace {

// A cloud of more bumps than this is drawn only as far as them: a huge polygon at a high zoom
// must not take minutes.
constexpr int64_t kMaxCloudBumps = 100000;

int32_t R(double v) { return AnnotationView::Round(v); }

// The points of a record are offsets from the corner x1, y1 of its rectangle: with x1 = 2 an
// offset of 0.5 lies at 2.5. Moving the rectangle therefore moves the drawing with it.
QPoint Vertex(const AnnotationView& v, const TComment& c, float px, float py) {
    return {v.X(static_cast<double>(px) + c.x1), v.Y(static_cast<double>(py) + c.y1)};
}

QPen StrokePen(const AnnotationView& v, const TComment& c, int alpha = 255) {
    QPen pen(ToQColor(c.color, alpha));
    // A width of 0 is allowed and gives Qt's thinnest line of one pixel, not an invisible one.
    pen.setWidth(std::max(0, v.Pixels(c.lw)));
    return pen;
}

void Segment(QPainter& p, QPointF a, QPointF b) { p.drawLine(a, b); }

// One line ending of the given name at q, pointing away along d.
void DrawEnding(QPainter& p, std::u16string_view name, QPointF q, QPointF d, double w, double s) {
    const double len = std::hypot(d.x(), d.y());
    if (name == u"/Square") {
        // Square, circle and diamond need no direction and are drawn even on a line without
        // length.
        const double a = 4 * w * s;
        p.drawRect(QRectF(q.x() - a, q.y() - a, 2 * a, 2 * a));
        return;
    }
    if (name == u"/Circle") {
        const double a = 4 * w * s;
        p.drawEllipse(q, a, a);
        return;
    }
    if (name == u"/Diamond") {
        const double a = 3 * w * s;
        p.drawPolyline(QPolygonF({QPointF(q.x(), q.y() - a), QPointF(q.x() + a, q.y()), QPointF(q.x(), q.y() + a),
                                  QPointF(q.x() - a, q.y()), QPointF(q.x(), q.y() - a)}));
        return;
    }
    double first = 0, second = 0, l = 0;
    bool closed = false;
    if (name == u"/OpenArrow" || name == u"/ClosedArrow" || name == u"/ROpenArrow" || name == u"/RClosedArrow") {
        first = second = 30;
        l = 10 * w * s;
        closed = name == u"/ClosedArrow" || name == u"/RClosedArrow";
        // The R names point the other way, so the direction is turned round and the same angles
        // serve.
        if (name[1] == u'R') d = -d;
    } else if (name == u"/Butt") {
        first = second = 90;
        l = 5 * w * s;
    } else if (name == u"/Slash") {
        // The arms leave q at 180 - first and 180 + second degrees from d. For 60 and 120 that is
        // 120 and 300, opposite directions, so they form one slanted stroke through q. 90 and 90
        // give a stroke across the line, 30 and 30 an arrow head.
        first = 60;
        second = 120;
        l = 10 * w * s;
    } else {
        return;
    }
    // Without a length there is no direction, and the division below would fail.
    if (len == 0) return;
    auto rot = [&](double deg) {
        const double a = deg * std::numbers::pi / 180.0;
        return QPointF(std::cos(a) * d.x() - std::sin(a) * d.y(), std::sin(a) * d.x() + std::cos(a) * d.y());
    };
    const QPointF a = q + l * rot(180 - first) / len;
    const QPointF b = q + l * rot(180 + second) / len;
    Segment(p, a, q);
    Segment(p, b, q);
    if (closed) Segment(p, QPointF(R(a.x()), R(a.y())), QPointF(R(b.x()), R(b.y())));
}

}  // namespace

std::pair<std::u16string, std::u16string> LineEndingNames(std::u16string_view le) {
    std::vector<std::u16string> names;
    // Names count only after an opening bracket, so a text without a list gives two empty names.
    bool inlist = false;
    for (size_t i = 0; i < le.size(); ++i) {
        const char16_t ch = le[i];
        if (ch == u'[') {
            inlist = true;
        } else if (ch == u']') {
            break;
        } else if (inlist && ch == u'/') {
            size_t j = i + 1;
            while (j < le.size() && le[j] != u'/' && le[j] != u']') ++j;
            // A name keeps its slash and runs to the next slash or the closing bracket: "[/None
            // /OpenArrow]" gives "/None " first, whose trailing space is then cut off.
            std::u16string name(le.substr(i, j - i));
            while (!name.empty() && (name.back() == u' ' || name.back() == u'\r' || name.back() == u'\n' ||
                                     name.back() == u'\t'))
                name.pop_back();
            names.push_back(std::move(name));
            // The loop's own increment then lands on the character that ended the name.
            i = j - 1;
        }
    }
    if (names.empty()) return {};
    // A single name is taken for the end of the line, and the start has none.
    if (names.size() == 1) return {std::u16string(), names[0]};
    return {names[0], names[1]};
}

std::pair<QPoint, QPoint> DrawLineAnnotation(QPainter& p, const AnnotationView& v, const TComment& c) {
    QPoint p1 = Vertex(v, c, c.lline[0], c.lline[1]);
    QPoint p2 = Vertex(v, c, c.lline[2], c.lline[3]);
    const double s = v.Scale();
    p.setPen(StrokePen(v, c));
    p.setBrush(Qt::NoBrush);
    // The line is drawn apart from its two points and joined to them by leaders. A line without
    // length has no normal and stays where it is.
    if (c.ll != 0) {
        const QPointF d = p2 - p1;
        const double len = std::hypot(d.x(), d.y());
        if (len > 0) {
            // Normal to the line in pixels, where y runs down: for a line to the right it is (0,
            // 1). A positive ll thus moves the line up, a negative one down, and dir points to
            // that side in both cases.
            const QPointF n(-d.y() / len, d.x() / len);
            const QPointF dir = c.ll > 0 ? -n : n;
            if (c.llo != 0) {
                const QPointF o = c.llo * s * dir;
                // llo leaves a gap between the points and the start of the leaders.
                p1 = QPoint(R(p1.x() + o.x()), R(p1.y() + o.y()));
                p2 = QPoint(R(p2.x() + o.x()), R(p2.y() + o.y()));
            }
            const QPointF lv = -c.ll * s * n;
            Segment(p, p2, p2 + lv);
            Segment(p, p1, p1 + lv);
            // From here on p1 and p2 are the ends of the visible line. The extension of length lle
            // goes on past them, and the endings and the returned pair use them.
            p1 = QPoint(R(p1.x() + lv.x()), R(p1.y() + lv.y()));
            p2 = QPoint(R(p2.x() + lv.x()), R(p2.y() + lv.y()));
            if (c.lle != 0) {
                const QPointF e = c.lle * s * dir;
                Segment(p, p2, p2 + e);
                Segment(p, p1, p1 + e);
            }
        }
    }
    Segment(p, p1, p2);
    if (!c.texts->le.empty()) {
        const auto [start, end] = LineEndingNames(c.texts->le);
        // A width of 0 counts as 1 here, as the endings are sized by it and would otherwise shrink
        // to a point.
        const double w = c.lw != 0 ? c.lw : 1;
        // Each ending gets the direction that leads out of the line at its own end.
        DrawEnding(p, end, p2, p2 - p1, w, s);
        DrawEnding(p, start, p1, p1 - p2, w, s);
    }
    return {p1, p2};
}

double CloudRadius(const AnnotationView& v, float bei) {
    // At 72 dpi and 100 percent the radius is 50 pixels for 1 and 25 for 2. The 0 for other values
    // makes DrawCloudBorder return at once.
    if (bei == 1) return v.dpi * 50 / 72 * v.zoom / 100;
    if (bei == 2) return v.dpi * 25 / 72 * v.zoom / 100;
    return 0;
}

void DrawCloudBorder(QPainter& p, const QPolygon& vertices, double radius, const QPen& pen, const QBrush& brush) {
    // Radii below 1 and NaN end here, so r is at least 1 and can be divided by.
    if (vertices.size() < 2 || !(radius >= 1) || p.device() == nullptr) return;
    const int32_t r = R(radius);
    // Only the part of the polygon near the bitmap matters: regions of far-off vertices would
    // cost time in proportion to their size.
    const QRect device(0, 0, p.device()->width(), p.device()->height());
    // The bitmap's area in the painter's coordinates, widened by four radii so that bumps centred
    // just outside still show their visible part.
    const QRect near = p.worldTransform().inverted().mapRect(device).adjusted(-4 * r, -4 * r, 4 * r, 4 * r);
    QPainterPath polygon;
    polygon.setFillRule(Qt::OddEvenFill);
    polygon.addPolygon(QPolygonF(vertices));
    polygon.closeSubpath();
    QPainterPath window;
    window.addRect(QRectF(near));
    QRegion inside;
    // Joining the pieces by exclusive or keeps the odd-even rule: an area covered twice counts as
    // outside.
    for (const QPolygonF& part : polygon.intersected(window).toFillPolygons())
        inside = inside.xored(QRegion(part.toPolygon(), Qt::OddEvenFill));
    p.save();
    p.setPen(pen);
    p.setBrush(brush);
    if (brush.style() != Qt::NoBrush) {
        p.setClipRegion(inside);
        p.fillRect(near, brush);
    }
    // Each bump shows only what lies outside the polygon and the bumps before it.
    QRegion allowed = QRegion(near) - inside;
    int64_t bumps = 0;
    for (qsizetype i = 0; i < vertices.size() && bumps < kMaxCloudBumps; ++i) {
        // The modulo joins the last vertex to the first.
        const QPoint a = vertices[i], b = vertices[(i + 1) % vertices.size()];
        const int64_t dx = int64_t{b.x()} - a.x(), dy = int64_t{b.y()} - a.y();
        const int64_t len = std::llround(std::sqrt(static_cast<double>(dx * dx + dy * dy)));
        // Bumps sit about one radius apart. An edge of 105 with r = 25 gets 4, at 0, 26, 52 and
        // 78. An edge shorter than r gets none, and the loop body with its division by n is not
        // entered.
        const int64_t n = len / r;
        for (int64_t k = 0; k < n && bumps < kMaxCloudBumps; ++k, ++bumps) {
            const int64_t cx = a.x() + dx / n * k, cy = a.y() + dy / n * k;
            // Bumps out of sight are skipped before the costly region work but still count towards
            // the limit.
            if (cx < near.left() || cx > near.right() || cy < near.top() || cy > near.bottom()) continue;
            const QRect circle(static_cast<int>(cx) - r, static_cast<int>(cy) - r, 2 * r, 2 * r);
            p.setClipRegion(allowed);
            p.drawEllipse(circle);
            // The whole disc is taken away, so the next bump, which overlaps it, leaves no arc
            // inside.
            allowed -= QRegion(circle, QRegion::Ellipse);
        }
    }
    p.restore();
}

void PaintPolyAnnotation(QPainter& p, const AnnotationView& v, const TComment& c) {
    QPolygon points;
    // Polygons, polylines and ink all keep their points in the ink list.
    for (const TInkPoint& q : ListsOf(c).ink) points << Vertex(v, c, q.x, q.y);
    const bool polygon = c.kind == kAnnotPolygon;
    std::u16string style = c.texts->bes;
    while (!style.empty() && style.back() <= u' ') style.pop_back();
    while (!style.empty() && style.front() <= u' ') style.erase(style.begin());
    // Only polygons can be cloudy. The style is compared after control characters and spaces are
    // cut from both ends.
    if (polygon && style == u"/C") {
        QPen pen(ToQColor(c.color, 255));
        pen.setWidth(std::max(1, v.Pixels(c.lw)));
        const QBrush brush = c.icolorpresent ? QBrush(ToQColor(c.icolor, 255)) : QBrush(Qt::NoBrush);
        p.save();
        p.setRenderHint(QPainter::Antialiasing, false);
        DrawCloudBorder(p, points, CloudRadius(v, c.bei), pen, brush);
        p.restore();
        return;
    }
    if (points.isEmpty()) return;
    QPainterPath path;
    path.setFillRule(Qt::OddEvenFill);
    path.moveTo(points[0]);
    for (qsizetype i = 1; i < points.size(); ++i) path.lineTo(points[i]);
    if (polygon) path.closeSubpath();
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.strokePath(path, StrokePen(v, c));
    // The fill follows the stroke, so it covers the inner half of the line.
    if (polygon && c.icolorpresent) p.fillPath(path, ToQColor(c.icolor, 255));
    p.restore();
}

void PaintShapeAnnotation(QPainter& p, const AnnotationView& v, const TComment& c) {
    // The opacity is cut down to a whole alpha, 0.5 to 127, and serves both the line and the fill.
    const int alpha = c.caalphapresent ? std::clamp(AnnotationView::Trunc(c.caalpha * 255.0), 0, 255) : 255;
    const QRect e = v.Box(c);
    // Built from the differences of the edges, because e.width() would be one pixel too wide.
    const QRectF box(e.left(), e.top(), e.right() - e.left(), e.bottom() - e.top());
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(StrokePen(v, c, alpha));
    p.setBrush(Qt::NoBrush);
    QPainterPath path;
    if (c.kind == kAnnotCircle) {
        path.addEllipse(box);
    } else {
        path.addRect(box);
    }
    p.drawPath(path);
    if (c.icolorpresent) p.fillPath(path, ToQColor(c.icolor, alpha));
    p.restore();
}

}  // namespace halvora
