/*
 * Builds the painter paths that show an unfinished shape or annotation, computed afresh from the
 * gesture state on each call. PreviewOfCreation picks one of three builders by the active tool,
 * and these attach pen and brush through Stroke and Figure. Their inputs differ: shape corners are
 * in points with y up, graphics strokes in pixels with y up, annotation points in pixels with y
 * down. All of them end up in page pixels with y down, the system the pointer in PreviewInputs
 * already uses.
 */
#include "edit/tools/creation_preview.h"

#include "edit/tools/gesture_state.h"

#include <QColor>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace halvora {

namespace {

// Halves go away from zero: 2.5 gives 3 and -2.5 gives -3.
int32_t Round(double v) { return static_cast<int32_t>(std::lround(v)); }

// Red sits in the low byte, so 0x00FFFF gives red 255, green 255, blue 0, which is yellow.
QColor ColourOf(uint32_t c, int alpha = 255) {
    return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF), static_cast<int>((c >> 16) & 0xFF), alpha);
}

// The width is scaled from points to pixels: 3 points at 96/72 pixels per point are 4 pixels. Cap
// and join values other than 1 and 2 fall back to flat and miter.
QPen LinePen(const PreviewInputs& in) {
    QPen pen(ColourOf(in.line), in.linewidth * in.zf);
    pen.setCapStyle(in.cap == 1 ? Qt::RoundCap : in.cap == 2 ? Qt::SquareCap : Qt::FlatCap);
    pen.setJoinStyle(in.join == 1 ? Qt::RoundJoin : in.join == 2 ? Qt::BevelJoin : Qt::MiterJoin);
    return pen;
}

// A closed figure filled unless "Only border", stroked unless "Filled".
PreviewPath Figure(QPainterPath path, const PreviewInputs& in) {
    // With Qt's default odd-even rule, a polygon that crosses itself could show holes, such as the
    // middle of a five-pointed star drawn in one line.
    path.setFillRule(Qt::WindingFill);
    PreviewPath p{std::move(path)};
    if (in.fillmode != 0) p.brush = QBrush(ColourOf(in.fill));
    if (in.fillmode != 1) p.pen = LinePen(in);
    return p;
}

PreviewPath Stroke(QPainterPath path, const PreviewInputs& in) {
    PreviewPath p{std::move(path)};
    p.pen = LinePen(in);
    return p;
}

QPainterPath LinePath(QPointF a, QPointF b) {
    QPainterPath path(a);
    path.lineTo(b);
    return path;
}

// Each line starts with its own moveTo, so it is not joined to what the path already holds.
void AddLines(QPainterPath& path, const std::vector<QLineF>& lines) {
    for (const QLineF& l : lines) {
        path.moveTo(l.p1());
        path.lineTo(l.p2());
    }
}

// The corners are stored exactly, but QRect counts its right and bottom edges as inside: x from 10
// to 40 gives right() 40 and width() 31. Callers therefore subtract the edges instead of using
// width() and height().
QRect Ordered(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    return QRect(QPoint(std::min(x1, x2), std::min(y1, y2)), QPoint(std::max(x1, x2), std::max(y1, y2)));
}

// The vector shape between the first press and the pointer (or the third stage).
void ShapePreview(CreationPreview& out, const ToolModel& t, const GestureState& g, const ShapePoints& pts,
                  const PreviewInputs& in) {
    const bool dimension = t.In(ToolGroup::Grafik, "DimensionAction");
    const ShapeTool tool = dimension ? ShapeTool::None : ShapeToolOf(t.subtool);
    // Stage 1 is the drag from the first press. Stage 2 exists only for dimensions, Bezier curves
    // and ellipses; other tools draw nothing then.
    const bool third = g.addpicmode == 2 && (dimension || tool == ShapeTool::BezierCurve || tool == ShapeTool::Ellipse);
    if (g.addpicmode != 1 && !third) return;
    const auto px = [&](float v) { return Round(in.zf * v); };
    // Points are scaled and then flipped: with H 1000 and zf 4/3, a pictop of 72 points is 96
    // pixels from the bottom, so y1 is 904.
    int32_t x1 = px(pts.picleft), y1 = in.H - px(pts.pictop), x2 = px(pts.picright), y2 = in.H - px(pts.picbottom);
    // Only the far corner moves; the one first pressed stays in place.
    if (tool == ShapeTool::Square || tool == ShapeTool::Circle) {
        const QRect r = EqualSides(QRect(QPoint(x1, y1), QPoint(x2, y2)));
        x2 = r.right();
        y2 = r.bottom();
    }
    const QPointF T(px(pts.pictempx), in.H - 1 - px(pts.pictempy));
    if (dimension) {
        if (!third) {
            out.paths.push_back(Stroke(LinePath(QPointF(x1, y1), QPointF(x2, y2)), in));
            return;
        }
        // Ctrl makes the measured line horizontal and Alt vertical, Ctrl winning if both are held.
        // For a dimension this applies in the third stage only.
        if (in.ctrl) {
            y2 = y1;
        } else if (in.alt) {
            x2 = x1;
        }
        out.paths.push_back(Stroke(DimensionPreview(QPoint(x1, y1), QPoint(x2, y2), T, in.zf), in));
        return;
    }
    // On a page turned by a quarter, the horizontal and vertical tools swap axes. For corners
    // (10,20) and (50,80), the horizontal line ends at (50,20) normally and at (10,80) when
    // turned.
    const bool turned = in.rotate == 90 || in.rotate == 270;
    const QRect o = Ordered(x1, y1, x2, y2);
    switch (tool) {
        case ShapeTool::LineHorizontal:
            out.paths.push_back(Stroke(LinePath(o.topLeft(), turned ? QPointF(o.left(), o.bottom())
                                                                    : QPointF(o.right(), o.top())), in));
            return;
        case ShapeTool::LineVertical:
            out.paths.push_back(Stroke(LinePath(o.topLeft(), turned ? QPointF(o.right(), o.top())
                                                                    : QPointF(o.left(), o.bottom())), in));
            return;
        case ShapeTool::Arrow: {
            QPainterPath path = LinePath(QPointF(x1, y1), QPointF(x2, y2));
            AddLines(path, ArrowHeadLines(QPoint(x1, y1), QPoint(x2, y2), 10 * in.zf));
            out.paths.push_back(Stroke(std::move(path), in));
            return;
        }
        case ShapeTool::BezierCurve: {
            const QPointF c1(px(pts.picstartx), in.H - 1 - px(pts.picstarty));
            // In the third stage the pointer acts as the handle on the far side of the end point.
            // With the end at (100,50) and the pointer at (120,50), the control point is (80,50),
            // so the curve arrives heading for the pointer. Before that, the control point
            // coincides with the end.
            const QPointF c2 = third ? MirrorPointAbout(static_cast<float>(T.x()), static_cast<float>(T.y()),
                                                        static_cast<float>(x2), static_cast<float>(y2))
                                     : QPointF(x2, y2);
            QPainterPath path(QPointF(x1, y1));
            path.cubicTo(c1, c2, QPointF(x2, y2));
            out.paths.push_back(Stroke(std::move(path), in));
            return;
        }
        case ShapeTool::Line:
        case ShapeTool::DoubleLine: {
            if (in.ctrl) {
                y2 = y1;
            } else if (in.alt) {
                x2 = x1;
            }
            QPainterPath path = LinePath(QPointF(x1, y1), QPointF(x2, y2));
            const double wpx = in.linewidth * in.zf;
            const double len = std::hypot(double(y2 - y1), double(x1 - x2));
            if (tool == ShapeTool::DoubleLine && wpx != 0 && len != 0) {
                // The second line is shifted sideways by twice the line width. From (0,0) to
                // (100,0) with 3 pixels the shift is (0,-6), leaving 3 pixels clear between the
                // strokes. The length test above prevents a division by zero.
                const QPointF n((y2 - y1) * 2 * wpx / len, (x1 - x2) * 2 * wpx / len);
                path.moveTo(QPointF(Round(x1 + n.x()), Round(y1 + n.y())));
                path.lineTo(QPointF(Round(x2 + n.x()), Round(y2 + n.y())));
            }
            out.paths.push_back(Stroke(std::move(path), in));
            return;
        }
        case ShapeTool::Circle: {
            QPainterPath path;
            path.addEllipse(QRectF(x1, y1, x2 - x1, y2 - y1));
            out.paths.push_back(Figure(std::move(path), in));
            return;
        }
        case ShapeTool::Ellipse:
            // The second stage shows just the axis; the ellipse needs the third point for its
            // other extent.
            if (!third) {
                out.paths.push_back(Stroke(LinePath(QPointF(x1, y1), QPointF(x2, y2)), in));
            } else {
                out.paths.push_back(Figure(ThreePointEllipse(QPointF(x1, y1), QPointF(x2, y2), T), in));
            }
            return;
        case ShapeTool::Square:
        case ShapeTool::Rectangle:
        case ShapeTool::Table: {
            QPainterPath path;
            path.addRect(QRectF(o.left(), o.top(), o.right() - o.left(), o.bottom() - o.top()));
            out.paths.push_back(Figure(std::move(path), in));
            return;
        }
        default:
            return;
    }
}

// Brush strokes, polylines and polygons of the graphics tools: points with y from the bottom.
void StrokePreview(CreationPreview& out, const ToolModel& t, const GestureState& g, const PreviewInputs& in) {
    const ShapeTool tool = ShapeToolOf(t.subtool);
    if (!g.inaddbrushcords || g.brushcords.empty()) return;
    QPainterPath path;
    for (size_t i = 0; i < g.brushcords.size(); ++i) {
        // Height 0 from the bottom falls on the last pixel row, H - 1.
        const QPointF at(g.brushcords[i].x, in.H - 1 - g.brushcords[i].y);
        if (i == 0) path.moveTo(at);
        else path.lineTo(at);
    }
    // Polylines and polygons get a trailing segment to the pointer, whose y already points down
    // and needs no flip. A brush stroke shows its recorded points only.
    if (tool == ShapeTool::Polyline || tool == ShapeTool::Polygon) path.lineTo(QPointF(in.X, in.Y));
    if (tool != ShapeTool::Polygon) {
        out.paths.push_back(Stroke(std::move(path), in));
        return;
    }
    path.closeSubpath();
    out.paths.push_back(Figure(std::move(path), in));
}

// The annotation gestures: points in page pixels with y down.
void AnnotationPreview(CreationPreview& out, const GestureState& g, const PreviewInputs& in) {
    const QPointF at(in.X, in.Y);
    if (g.inmarker) {
        QPen pen(ColourOf(in.highlight, 196), 12);
        // Each segment is a path of its own, so the partly transparent pen is blended once per
        // segment. A single point gives no segment and draws nothing.
        for (size_t i = 1; i < g.brushcords.size(); ++i) {
            PreviewPath p{LinePath(QPointF(g.brushcords[i - 1].x, g.brushcords[i - 1].y),
                                   QPointF(g.brushcords[i].x, g.brushcords[i].y))};
            p.pen = pen;
            out.paths.push_back(std::move(p));
        }
        return;
    }
    if (g.inpencil || g.inpolyline || g.inpolygon || g.inrevisioncloud) {
        // The path below starts at the first point, so an empty list must leave here.
        if (g.brushcords.empty()) return;
        QPainterPath path(QPointF(g.brushcords[0].x, g.brushcords[0].y));
        for (size_t i = 1; i < g.brushcords.size(); ++i) path.lineTo(QPointF(g.brushcords[i].x, g.brushcords[i].y));
        path.lineTo(at);
        PreviewPath p = Stroke(std::move(path), in);
        if (g.inpolygon) {
            p.path.closeSubpath();
            p.brush = QBrush(ColourOf(in.fill));
        }
        out.paths.push_back(std::move(p));
        return;
    }
    if (g.inrectstart || g.inellstart) {
        // Ordering the corners lets the box be dragged in any direction from its start.
        const QRect r = Ordered(g.linestartx, g.linestarty, in.X, in.Y);
        QPainterPath path;
        const QRectF box(r.left(), r.top(), r.right() - r.left(), r.bottom() - r.top());
        if (g.inrectstart) path.addRect(box);
        else path.addEllipse(box);
        PreviewPath p = Stroke(std::move(path), in);
        p.brush = QBrush(ColourOf(in.fill));
        p.strokeFirst = true;
        out.paths.push_back(std::move(p));
        return;
    }
    // An arrow is previewed as a plain line, without its head.
    if (g.inlinestart || g.inarrowstart) {
        out.paths.push_back(Stroke(LinePath(QPointF(g.linestartx, g.linestarty), at), in));
    }
}

}  // namespace

QPointF MirrorPointAbout(float a, float b, float c, float d) { return QPointF(2.0 * c - a, 2.0 * d - b); }

QRect EqualSides(QRect r) {
    // QRect's right and bottom are inclusive: work on the corners as given.
    int32_t left = r.left(), top = r.top(), right = r.right(), bottom = r.bottom();
    // A is the height and B the width. From (10,10) to (50,30) they are 20 and 40, so right
    // becomes 30 and the result is a square of side 20. The comparisons below keep the direction,
    // so the far corner may lie left of or above the first.
    const int32_t A = std::abs(bottom - top), B = std::abs(right - left);
    if (A < B) {
        right = right < left ? left - A : left + A;
    } else {
        bottom = bottom < top ? top - B : top + B;
    }
    QRect out;
    out.setCoords(left, top, right, bottom);
    return out;
}

std::vector<QLineF> ArrowHeadLines(QPoint from, QPoint to, double length) {
    std::vector<QLineF> lines;
    const double dx = to.x() - from.x(), dy = to.y() - from.y();
    // At -90 degrees the formulas give (-dx, -dy), straight back along the line, so these angles
    // lie 25 degrees to either side. For (0,0) to (100,0) and length 10, the first stroke's
    // direction rounds to (-91,42) and is scaled to (-9,4), so it ends at (91,4); the second ends
    // at (91,-4).
    for (const double deg : {-65.0, -115.0}) {
        const double t = deg * std::numbers::pi / 180.0;
        double ex = Round(dx * std::sin(t) - dy * std::cos(t));
        double ey = Round(dx * std::cos(t) + dy * std::sin(t));
        const double e = std::hypot(ex, ey);
        if (e == 0) continue;
        ex = Round(ex * length / e);
        ey = Round(ey * length / e);
        lines.emplace_back(QPointF(to), QPointF(to.x() + ex, to.y() + ey));
    }
    return lines;
}

QPainterPath ThreePointEllipse(QPointF p1, QPointF p2, QPointF t) {
    QPainterPath path;
    const QPointF c = (p1 + p2) / 2;
    const double a = std::hypot(p1.x() - c.x(), p1.y() - c.y());
    if (a == 0) return path;
    // u runs along the axis and v across it. For p1 (0,0), p2 (100,0) and t (50,30), a is 50, u is
    // (-1,0), v is (0,-1) and b is -30. A negative b only reverses the tracing direction. Where t
    // lies along the axis does not matter, just its distance from it.
    const QPointF u = (p1 - c) / a, v(-u.y(), u.x());
    // The second semi-axis: t's distance from the axis.
    const double b = (t.x() - c.x()) * v.x() + (t.y() - c.y()) * v.y();
    // Step 360 returns to the starting point, so the outline meets itself without closeSubpath.
    for (int i = 0; i <= 360; ++i) {
        const double r = i * std::numbers::pi / 180.0;
        const QPointF at = c + a * std::sin(r) * u + b * std::cos(r) * v;
        if (i == 0) path.moveTo(at);
        else path.lineTo(at);
    }
    // The cross shares the ellipse's path and therefore its pen; its separate strokes enclose no
    // area to fill.
    const double cx = Round(c.x()), cy = Round(c.y());
    path.moveTo(cx - 4, cy - 4);
    path.lineTo(cx + 5, cy + 5);
    path.moveTo(cx + 4, cy - 4);
    path.lineTo(cx - 5, cy + 5);
    return path;
}

QPainterPath DimensionPreview(QPoint p1, QPoint p2, QPointF t, double zf) {
    QPainterPath path;
    const double len = std::hypot(double(p2.x() - p1.x()), double(p2.y() - p1.y()));
    if (len == 0) return path;
    // The unit normal of the measured line; a line of no length has left already, as it would
    // divide by zero. For (0,0) to (100,0), t (50,-30) and zf 4/3, n is (0,1) and d is -30, so the
    // dimension line lies at y -30.
    const QPointF n((p1.y() - p2.y()) / len, (p2.x() - p1.x()) / len);
    // The signed distance of t from the measured line puts the dimension line on t's side.
    const double d = (t.x() - p1.x()) * n.x() + (t.y() - p1.y()) * n.y();
    const QPointF o = d * n;
    QPointF e = 5 * zf * n;
    // The overshoot must point the same way as the offset, or the extension lines would stop short
    // of the dimension line. In the example above, e turns from 6.67 to -6.67 and the extension
    // lines end at y -37.
    if (o.x() != 0 && std::signbit(o.x()) != std::signbit(e.x())) e.setX(-e.x());
    if (o.y() != 0 && std::signbit(o.y()) != std::signbit(e.y())) e.setY(-e.y());
    const auto rounded = [](QPointF q) { return QPointF(Round(q.x()), Round(q.y())); };
    path.moveTo(p1);
    path.lineTo(rounded(p1 + o + e));
    path.moveTo(p2);
    path.lineTo(rounded(p2 + o + e));
    const QPoint a = rounded(p1 + o).toPoint(), b = rounded(p2 + o).toPoint();
    path.moveTo(a);
    path.lineTo(b);
    AddLines(path, ArrowHeadLines(a, b, 10 * zf));
    AddLines(path, ArrowHeadLines(b, a, 10 * zf));
    return path;
}

CreationPreview PreviewOfCreation(const ToolModel& t, const GestureState& g, const ShapePoints& pts,
                                  const PreviewInputs& in) {
    CreationPreview out;
    if (in.page < 1) return out;
    out.page = in.page;
    if (t.In(ToolGroup::Grafik, "AddVektorBtn") || t.In(ToolGroup::Grafik, "DimensionAction")) {
        const ShapeTool tool = ShapeToolOf(t.subtool);
        // The stroke tools count only under AddVektorBtn; a dimension goes to ShapePreview
        // whatever the subtool says.
        if (t.In(ToolGroup::Grafik, "AddVektorBtn") &&
            (tool == ShapeTool::Brush || tool == ShapeTool::Polyline || tool == ShapeTool::Polygon)) {
            StrokePreview(out, t, g, in);
        } else {
            ShapePreview(out, t, g, pts, in);
        }
    } else {
        AnnotationPreview(out, g, in);
    }
    // Page 0 tells the window there is nothing to draw, so a gesture that produced no path must
    // not keep its page number.
    if (out.paths.empty()) out.page = 0;
    return out;
}

}  // namespace halvora
