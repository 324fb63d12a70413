#include "render/path_painter.h"

#include "model/document_state.h"
#include "render/object_painter.h"
#include "render/pattern_painter.h"
#include "render/shading_painter.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace halvora {

namespace {

// The scale of the record's matrix: how long a unit of user space is on the page.
double MatrixScale(const TMatrixx& m) {
    const double det = std::fabs(static_cast<double>(m[0]) * m[3] - static_cast<double>(m[1]) * m[2]);
    return det > 0 ? std::sqrt(det) : 1.0;
}

const TPathPoint* FirstSegment(const ttext& t) {
    for (const TPathPoint& p : t.path) {
        if (p.draws) return &p;
    }
    return t.path.empty() ? nullptr : &t.path.front();
}

// The outline of a stroke made only of separate straight lines (each subpath a move and one line,
// as most lines of a drawing are) with flat or round caps, or square caps along the axes: the
// shape the path stroker gives each line (a quad, round ends as two quarter circles each),
// without the stroker's general machinery. Every outline runs the same way round, so
// overlapping lines join under the winding rule. Nothing for any other path or pen (a slanted
// square cap, worked out otherwise than the stroker does, moves edges by a sixty-fourth of a
// pixel).
std::optional<QPainterPath> SeparateLinesOutline(const QPainterPath& path, const QPen& pen) {
    if (pen.style() != Qt::SolidLine) return std::nullopt;
    const double half = pen.widthF() / 2;
    const int count = path.elementCount();
    if (!(half > 0) || !std::isfinite(half) || count < 2 || count % 2 != 0) return std::nullopt;
    const bool square = pen.capStyle() == Qt::SquareCap, round = pen.capStyle() == Qt::RoundCap;
    // The control points of a quarter circle of radius 1 drawn as one cubic curve.
    constexpr double kKappa = 0.5522847498;
    QPainterPath out;
    out.setFillRule(Qt::WindingFill);
    out.reserve(count / 2 * (round ? 15 : 5));
    for (int i = 0; i < count; i += 2) {
        const QPainterPath::Element a = path.elementAt(i), b = path.elementAt(i + 1);
        if (!a.isMoveTo() || !b.isLineTo()) return std::nullopt;
        const double length = std::hypot(b.x - a.x, b.y - a.y);
        // A line of no length has no direction to put its caps in: the stroker decides.
        if (!(length > 0) || !std::isfinite(length)) return std::nullopt;
        if (square && a.x != b.x && a.y != b.y) return std::nullopt;
        const double ux = (b.x - a.x) / length * half, uy = (b.y - a.y) / length * half;
        const double ax = square ? a.x - ux : a.x, ay = square ? a.y - uy : a.y;
        const double bx = square ? b.x + ux : b.x, by = square ? b.y + uy : b.y;
        out.moveTo(ax - uy, ay + ux);
        out.lineTo(bx - uy, by + ux);
        if (round) {
            const double kx = ux * kKappa, ky = uy * kKappa;
            out.cubicTo(bx - uy + kx, by + ux + ky, bx + ux - ky, by + uy + kx, bx + ux, by + uy);
            out.cubicTo(bx + ux + ky, by + uy - kx, bx + uy + kx, by - ux + ky, bx + uy, by - ux);
        } else {
            out.lineTo(bx + uy, by - ux);
        }
        out.lineTo(ax + uy, ay - ux);
        if (round) {
            const double kx = ux * kKappa, ky = uy * kKappa;
            out.cubicTo(ax + uy - kx, ay - ux - ky, ax - ux + ky, ay - uy - kx, ax - ux, ay - uy);
            out.cubicTo(ax - ux - ky, ay - uy + kx, ax - uy - kx, ay + ux - ky, ax - uy, ay + ux);
        }
        out.closeSubpath();
    }
    return out;
}

// The outline a pen gives a path, as the path stroker makes it.
QPainterPath StrokeOutline(const QPainterPath& path, const QPen& pen) {
    if (std::optional<QPainterPath> lines = SeparateLinesOutline(path, pen)) return *std::move(lines);
    QPainterPathStroker stroker(pen);
    return stroker.createStroke(path);
}

// How far short of a pixel border a hairline still counts as lying on it, in pixels.
constexpr double kBorderSlack = 1e-3;

// The path with every point moved by snap (whole-page pixels in, whole-page pixels out), when it
// is made only of moves and lines along the axes with moderate coordinates; nothing otherwise.
template <class Snap>
std::optional<QPainterPath> SnappedAxisPath(const QPainterPath& path, Snap&& snap) {
    if (path.elementCount() < 2 || path.elementCount() > 100000) return std::nullopt;
    QPainterPath out;
    out.setFillRule(Qt::WindingFill);
    QPointF previous;
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        if (!(e.isMoveTo() || e.isLineTo())) return std::nullopt;
        const QPointF q(e.x, e.y);
        if (!std::isfinite(q.x()) || !std::isfinite(q.y()) || std::fabs(q.x()) > 1e7 || std::fabs(q.y()) > 1e7)
            return std::nullopt;
        if (e.isLineTo() && std::fabs(q.x() - previous.x()) > 1e-6 && std::fabs(q.y() - previous.y()) > 1e-6)
            return std::nullopt;
        previous = q;
        const QPointF snapped(snap(q.x()), snap(q.y()));
        if (e.isMoveTo()) {
            out.moveTo(snapped);
        } else {
            out.lineTo(snapped);
        }
    }
    return out;
}

// A thin stroke made only of segments along the page's axes, in pixels of the whole page, each
// point moved to the middle of its pixel, so that the one-pixel line covers whole pixels instead
// of two half-lit rows or columns. A line on a pixel border lights the pixel after it;
// coordinates a rounding error short of the border (kept in inches) count as on it. Nothing for a
// path with curves or slanted segments.
std::optional<QPainterPath> PixelAlignedHairline(const QPainterPath& path, const QTransform& toWhole) {
    // Most lines of a drawing are slanted: under a matrix that only scales and shifts, a curve
    // or a line far from both axes is known without mapping the path.
    if (toWhole.type() <= QTransform::TxScale) {
        for (int i = 1; i < path.elementCount(); ++i) {
            const QPainterPath::Element e = path.elementAt(i);
            if (e.isCurveTo()) return std::nullopt;
            if (!e.isLineTo()) continue;
            const QPainterPath::Element from = path.elementAt(i - 1);
            if (std::fabs((e.x - from.x) * toWhole.m11()) > 1e-3 && std::fabs((e.y - from.y) * toWhole.m22()) > 1e-3)
                return std::nullopt;
        }
    }
    return SnappedAxisPath(toWhole.map(path), [](double v) { return std::floor(v + kBorderSlack) + 0.5; });
}

// A stroke wider than a pixel whose outline runs only along the page's axes (solid, no round
// caps or joins), in pixels of the whole page, with every edge of the outline moved to the
// nearest pixel border: the line keeps sharp edges and a whole number of pixels, as other viewers
// adjust such strokes. Nothing for any other stroke.
std::optional<QPainterPath> PixelAlignedStroke(const QPainterPath& path, const QPen& pen, const QTransform& toWhole) {
    if (path.elementCount() < 2 || path.elementCount() > 100000 || pen.style() != Qt::SolidLine) return std::nullopt;
    if (pen.capStyle() == Qt::RoundCap || pen.joinStyle() == Qt::RoundJoin) return std::nullopt;
    const double scale = std::sqrt(std::fabs(toWhole.determinant()));
    if (!(scale > 0) || !std::isfinite(scale)) return std::nullopt;
    QPen devicepen = pen;
    devicepen.setWidthF(pen.widthF() * scale);
    return SnappedAxisPath(StrokeOutline(toWhole.map(path), devicepen),
                           [](double v) { return std::floor(v + 0.5 + kBorderSlack); });
}

// The CTM's linear part when it stretches one way more than another or shears: the pen is round
// in user space, so such a stroke is wider across one direction than across another on the page
// and its caps slant. Nothing for a CTM that keeps angles, or one that flattens the page.
std::optional<QTransform> StretchingMatrix(const TMatrixx& m) {
    const double a = m[0], b = m[1], c = m[2], d = m[3];
    const double size = std::max({std::fabs(a), std::fabs(b), std::fabs(c), std::fabs(d)});
    const double slack = size * 1e-3;
    if (std::fabs(a - d) <= slack && std::fabs(b + c) <= slack) return std::nullopt;
    if (std::fabs(a + d) <= slack && std::fabs(b - c) <= slack) return std::nullopt;
    if (!(std::fabs(a * d - b * c) > size * size * 1e-6) || !std::isfinite(a * d - b * c)) return std::nullopt;
    return QTransform(a, b, c, d, 0, 0);
}

}  // namespace

// Clip rectangles are snapped to pixels only within this many pixels of the page.
constexpr double kMaxSnapPixels = 1e8;

// Dashes beyond this many on one path are drawn as a solid line.
constexpr double kMaxDashes = 1e6;

namespace {

// A pen whose dashes along the path would be too many draws the path solid.
QPen BoundedDashes(QPen pen, const QPainterPath& path) {
    if (pen.style() == Qt::CustomDashLine) {
        double cycle = 0;
        for (const qreal d : pen.dashPattern()) cycle += d;
        cycle *= pen.widthF();
        if (!(cycle > 0) || path.length() / cycle > kMaxDashes) pen.setStyle(Qt::SolidLine);
    }
    return pen;
}

// The outline of the record's stroke, made in user space where the CTM stretches the page.
QPainterPath RecordStrokeOutline(const ttext& t, const QPainterPath& path, const QPen& pen) {
    const TPathPoint* first = FirstSegment(t);
    const std::optional<QTransform> stretch = StretchingMatrix(t.matrix0);
    // A pen widened to one pixel for a thin line keeps its page width; so does a width of 0.
    const bool ownwidth = first && std::fabs(pen.widthF() - first->style->pagewidth) <= 1e-6 * std::fabs(first->style->pagewidth);
    if (!ownwidth || !stretch || !(first->style->linewidth > 0)) return StrokeOutline(path, pen);
    const QPainterPath userpath = stretch->inverted().map(path);
    QPen user = pen;
    user.setWidthF(first->style->linewidth);
    QPainterPath outline = stretch->map(StrokeOutline(userpath, BoundedDashes(user, userpath)));
    outline.setFillRule(Qt::WindingFill);
    return outline;
}

}  // namespace

void StrokeAsFill(QPainter& p, const QPainterPath& path, QPen pen) {
    pen = BoundedDashes(pen, path);
    p.fillPath(StrokeOutline(path, pen), pen.brush());
}

QPainterPath RecordPath(const ttext& t, bool evenodd) {
    QPainterPath path;
    path.setFillRule(evenodd ? Qt::OddEvenFill : Qt::WindingFill);
    bool open = false;
    for (size_t i = 0; i < t.path.size(); ++i) {
        const TPathPoint& p = t.path[i];
        if (!p.draws) {
            path.moveTo(p.endx, p.endy);
            open = true;
            continue;
        }
        if (!open) {
            const TPathXY start = SegmentStart(t.path, i);
            path.moveTo(start.x, start.y);
            open = true;
        }
        if (p.closes) {
            path.lineTo(p.endx, p.endy);
            path.closeSubpath();
        } else if (p.curve) {
            path.cubicTo(p.c1x, p.c1y, p.c2x, p.c2y, p.endx, p.endy);
        } else {
            path.lineTo(p.endx, p.endy);
        }
    }
    return path;
}

QPen StrokePen(const ttext& t, double z, const QColor& colour) {
    QPen pen(colour);
    const TPathPoint* first = FirstSegment(t);
    if (!first) return pen;
    const double pixels = first->style->pagewidth * z;
    const bool thin = !(pixels >= 1);
    const std::vector<float>& dash = DashLengths(*first);
    double sum = 0;
    for (const float d : dash) sum += std::max(0.0f, d);
    const bool dashed = !dash.empty() && sum > 0;
    // A line thinner than a pixel keeps its width and comes out faint, as its share of the pixels
    // it crosses; a width of 0 (the thinnest line the device can draw) and a dashed line get one
    // pixel. The pen is in page units, not a cosmetic one: cosmetic lines are cut at the bitmap's
    // edge, which would make a band of a page differ from the same rows of the whole page.
    if (thin && (dashed || !(pixels > 0))) {
        pen.setWidthF(1.0 / z);
    } else {
        pen.setWidthF(first->style->pagewidth);
    }
    static constexpr Qt::PenCapStyle kCaps[] = {Qt::FlatCap, Qt::RoundCap, Qt::SquareCap};
    static constexpr Qt::PenJoinStyle kJoins[] = {Qt::SvgMiterJoin, Qt::RoundJoin, Qt::BevelJoin};
    pen.setCapStyle(kCaps[std::min<int>(first->style->cap, 2)]);
    pen.setJoinStyle(kJoins[std::min<int>(first->style->join, 2)]);
    pen.setMiterLimit(10);
    if (dashed) {
        // Dash lengths are in user space; the pattern counts in pen widths (a thin pen is one
        // pixel wide).
        const double toPage = first->style->linewidth > 0 ? first->style->pagewidth / first->style->linewidth : MatrixScale(t.matrix0);
        const double unit = thin ? 1.0 / (z * toPage) : (first->style->linewidth > 0 ? first->style->linewidth : 1.0 / (z * toPage));
        QList<qreal> pattern;
        for (int pass = 0; pass < (dash.size() % 2 == 1 ? 2 : 1); ++pass) {
            for (const float d : dash) pattern.append(std::max(std::max(0.0f, d) / unit, 1e-3));
        }
        pen.setDashPattern(pattern);
        pen.setDashOffset(first->style->dashphase / unit);
    }
    return pen;
}

std::optional<QRectF> PathDeviceBox(const ttext& t, const QPainterPath& path, const QTransform& toDevice, double z) {
    if (t.issh) return std::nullopt;
    // The pen's miter limit is 10 widths, so a join reaches at most 5 widths out.
    const TPathPoint* first = FirstSegment(t);
    const double grow = (first ? std::fabs(first->style->pagewidth) * 5 : 0) * z + 2;
    return toDevice.mapRect(path.controlPointRect()).adjusted(-grow, -grow, grow, grow);
}

QPainterPath PatternStrokeArea(const ttext& t, double z) {
    const QPainterPath path = RecordPath(t, false);
    QPainterPath outline = RecordStrokeOutline(t, path, BoundedDashes(StrokePen(t, z, Qt::black), path));
    outline.setFillRule(Qt::WindingFill);
    return outline;
}

void PaintPathRecord(ListContext& c, ttext& t, int fillalpha, int strokealpha) {
    QPainter& p = c.p;
    p.setTransform(c.toDevice);
    const double z = c.s.rc.Scale();
    const bool fill = t.fill > 0;
    const QPainterPath path = RecordPath(t, t.fill == 2);
    // A path that lies wholly outside the bitmap (a band of a large page) costs nothing more.
    if (const auto box = PathDeviceBox(t, path, c.toDevice, z); box && !box->intersects(QRectF(c.bit.image.rect()))) {
        return;
    }
    if (t.highlighted) {
        QPen red(QColor(255, 0, 0));
        red.setWidthF(1.0 / z);
        StrokeAsFill(p, path, red);
    } else if (t.issh) {
        PaintShadingRecord(c, t, fillalpha);
    } else if (fill || t.stroke) {
        if (fill) {
            if (t.gstate->pat0 > 0 && !c.opaque && FillWithPattern(c, path, t.gstate->pat0, t.gstate->pat0col, fillalpha)) {
            } else {
                const QColor colour = ToQColor(t.col2, fillalpha);
                if (const auto box = SnappedClipRect(path, c.PageToWhole())) {
                    // A filled rectangle along the axes covers whole pixels, at least one each
                    // way (rules of tables drawn as thin rectangles stay one sharp pixel).
                    p.resetTransform();
                    p.fillRect(box->translated(-c.Start()), colour);
                    p.setTransform(c.toDevice);
                } else {
                    // No outline of the fill's colour around it: that made every shape half a
                    // pixel fatter on each side, and text drawn as paths came out bold.
                    p.fillPath(path, colour);
                }
            }
        }
        if (t.stroke) {
            const QPen pen = StrokePen(t, z, ToQColor(t.col1, strokealpha));
            if (t.gstate->pat1 > 0 && !c.opaque) {
                QPainterPath outline = RecordStrokeOutline(t, path, pen);
                outline.setFillRule(Qt::WindingFill);
                if (FillWithPattern(c, outline, t.gstate->pat1, t.gstate->pat1col, strokealpha)) {
                } else {
                    StrokeAsFill(p, path, pen);
                }
            } else if (const TPathPoint* first = FirstSegment(t);
                       first && first->style->pagewidth * z > 1.01 && first->style->linewidth > 0 && StretchingMatrix(t.matrix0)) {
                p.fillPath(RecordStrokeOutline(t, path, pen), pen.brush());
            } else if (first && !(first->style->pagewidth * z > 1.01) && pen.style() == Qt::SolidLine) {
                // Lines up to a pixel wide along the axes light whole pixels, as other viewers draw them.
                if (const auto aligned = PixelAlignedHairline(path, c.PageToWhole())) {
                    QPen hair = pen;
                    hair.setWidthF(1);
                    hair.setCapStyle(Qt::SquareCap);
                    p.resetTransform();
                    p.translate(-c.Start().x(), -c.Start().y());
                    StrokeAsFill(p, *aligned, hair);
                    p.setTransform(c.toDevice);
                } else {
                    StrokeAsFill(p, path, pen);
                }
            } else if (const auto adjusted = PixelAlignedStroke(path, pen, c.PageToWhole())) {
                p.resetTransform();
                p.translate(-c.Start().x(), -c.Start().y());
                p.fillPath(*adjusted, pen.brush());
                p.setTransform(c.toDevice);
            } else {
                StrokeAsFill(p, path, pen);
            }
        }
    }
}

std::optional<QRect> SnappedClipRect(const QPainterPath& path, const QTransform& toWhole) {
    std::vector<QPointF> corners;
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        if ((i == 0) != e.isMoveTo() || !(e.isMoveTo() || e.isLineTo())) return std::nullopt;
        corners.push_back(toWhole.map(QPointF(e.x, e.y)));
    }
    if (corners.size() == 5 && corners.front() == corners.back()) corners.pop_back();
    if (corners.size() != 4) return std::nullopt;
    double x0 = corners[0].x(), x1 = x0, y0 = corners[0].y(), y1 = y0;
    for (const QPointF& q : corners) {
        x0 = std::min(x0, q.x());
        x1 = std::max(x1, q.x());
        y0 = std::min(y0, q.y());
        y1 = std::max(y1, q.y());
    }
    if (!(x1 - x0 < kMaxSnapPixels && y1 - y0 < kMaxSnapPixels && std::fabs(x0) < kMaxSnapPixels &&
          std::fabs(y0) < kMaxSnapPixels))
        return std::nullopt;
    // Each corner on a corner of the box, each side along one axis.
    const double eps = 1e-6 * std::max({1.0, x1 - x0, y1 - y0});
    auto near = [eps](double a, double b) { return std::fabs(a - b) <= eps; };
    for (size_t i = 0; i < 4; ++i) {
        const QPointF& a = corners[i];
        const QPointF& b = corners[(i + 1) % 4];
        if (!(near(a.x(), x0) || near(a.x(), x1)) || !(near(a.y(), y0) || near(a.y(), y1))) return std::nullopt;
        if (near(a.x(), b.x()) == near(a.y(), b.y()) && !(near(x0, x1) || near(y0, y1))) return std::nullopt;
    }
    // Edges go to the nearest pixel border; a rectangle thinner than a pixel keeps the pixel
    // its middle lies in, so hairlines inside it stay visible.
    auto snap = [](double lo, double hi) {
        auto a = static_cast<int>(std::floor(lo + 0.5)), b = static_cast<int>(std::floor(hi + 0.5));
        if (b <= a && hi > lo) {
            a = static_cast<int>(std::floor((lo + hi) / 2));
            b = a + 1;
        }
        return std::pair{a, std::max(a, b)};
    };
    const auto [l, r] = snap(x0, x1);
    const auto [tp, bt] = snap(y0, y1);
    return QRect(QPoint(l, tp), QSize(r - l, bt - tp));
}

void ApplyPathClip(ListContext& c, const ttext& t, uint8_t mode) {
    if (mode == 0 || t.issh) return;
    QPainterPath clip = RecordPath(t, mode != 1);
    // Rectangles clip whole pixels, snapped on the whole page's grid: the same pixels in every
    // band, and the cheap clip of the raster engine.
    if (const std::optional<QRect> r = SnappedClipRect(clip, c.PageToWhole())) {
        c.p.resetTransform();
        c.p.setClipRect(r->translated(-c.Start()), Qt::IntersectClip);
        return;
    }
    c.p.setTransform(c.toDevice);
    c.p.setClipPath(clip, Qt::IntersectClip);
}

}  // namespace halvora
