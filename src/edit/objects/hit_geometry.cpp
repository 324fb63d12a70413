/*
 * Decides whether points, lines and rectangles meet the quads and paths of a page, and adjusts
 * rectangles, ink and angles. SegmentsCross decides crossings and Chords breaks a path element
 * into straight pieces, so the tests on paths work with lines alone. Nothing is kept between
 * calls, but some functions change their arguments in place. Click positions in the view are
 * pixels while paths are in page coordinates, so a click has to be converted before it is tested
 * against a path.
 */
#include "edit/objects/hit_geometry.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <span>

namespace halvora {

// Solves for the crossing of the two lines: t is its place along a-b, u along c-d, and both must
// lie from 0 to 1, so touching ends count. (0,0)-(4,4) and (0,4)-(4,0) give det -32 and t = u =
// 0.5. Parallel segments give false, even when one lies on the other.
bool SegmentsCross(double ax, double ay, double bx, double by, double cx, double cy, double dx, double dy) {
    const double rx = bx - ax, ry = by - ay, sx = dx - cx, sy = dy - cy;
    const double det = rx * sy - ry * sx;
    if (det == 0 || !std::isfinite(det)) return false;
    const double t = ((cx - ax) * sy - (cy - ay) * sx) / det;
    const double u = ((cx - ax) * ry - (cy - ay) * rx) / det;
    return t >= 0 && t <= 1 && u >= 0 && u <= 1;
}

namespace {

bool PointInBox(double x, double y, double x1, double y1, double x2, double y2) {
    return x >= std::min(x1, x2) && x <= std::max(x1, x2) && y >= std::min(y1, y2) && y <= std::max(y1, y2);
}

using Point = std::array<double, 2>;

Point Bezier(const Point& p0, const Point& p1, const Point& p2, const Point& p3, double t) {
    const double u = 1 - t;
    return {u * u * u * p0[0] + 3 * t * u * u * p1[0] + 3 * t * t * u * p2[0] + t * t * t * p3[0],
            u * u * u * p0[1] + 3 * t * u * u * p1[1] + 3 * t * t * u * p2[1] + t * t * t * p3[1]};
}

// Path element i as its chords: one for a line, ten for a curve.
std::vector<std::array<Point, 2>> Chords(std::span<const TPathPoint> path, size_t i) {
    const TPathPoint& p = path[i];
    const TPathXY start = SegmentStart(path, i);
    const Point s{start.x, start.y}, e{p.endx, p.endy};
    if (!p.curve) return {{s, e}};
    const Point c1{p.c1x, p.c1y}, c2{p.c2x, p.c2y};
    std::vector<std::array<Point, 2>> out;
    Point prev = s;
    for (int step = 1; step <= 10; ++step) {
        const Point next = Bezier(s, c1, c2, e, step / 10.0);
        out.push_back({prev, next});
        prev = next;
    }
    return out;
}

// Looks at the edges alone, so a segment wholly inside the rectangle gives false;
// SchnittRectTextMark covers that case by testing the corners first.
bool SegmentCrossesRect(const Point& a, const Point& b, double x1, double y1, double x2, double y2) {
    const std::array<std::array<double, 4>, 4> edges{{{x1, y1, x2, y1}, {x2, y1, x2, y2}, {x2, y2, x1, y2}, {x1, y2, x1, y1}}};
    for (const auto& e : edges) {
        if (SegmentsCross(a[0], a[1], b[0], b[1], e[0], e[1], e[2], e[3])) return true;
    }
    return false;
}

}  // namespace

// The signed distance to the endless line through both points, not to the segment. From
// (0,0)-(10,0) the point (3,4) gives 4 and (3,-4) gives -4, so ClickOnline takes the absolute
// value. A line without length or a result that is not finite gives 1000, which reads as far away.
double PointLineDistance(double x1, double y1, double x2, double y2, double px, double py) {
    const double len = std::hypot(x2 - x1, y2 - y1);
    if (len == 0 || !std::isfinite(len)) return 1000;
    const double d = ((px - x1) * (y1 - y2) + (py - y1) * (x2 - x1)) / len;
    return std::isfinite(d) ? d : 1000;
}

bool PointInQuad(int32_t x, int32_t y, const TTextMarkInt& q) {
    // Crossing count of a ray to the right over the quad's edges in corner order 1 2 3 4.
    const std::array<Point, 4> c{{{double(q.x1), double(q.y1)}, {double(q.x2), double(q.y2)},
                                  {double(q.x3), double(q.y3)}, {double(q.x4), double(q.y4)}}};
    bool inside = false;
    for (size_t i = 0, j = 3; i < 4; j = i++) {
        // One end must be above y and the other not: a corner level with the ray is then counted
        // for one side only, and a level edge is skipped, which keeps the division below from
        // having 0 as divisor.
        if ((c[i][1] > y) != (c[j][1] > y) &&
            x < (c[j][0] - c[i][0]) * (y - c[i][1]) / (c[j][1] - c[i][1]) + c[i][0]) {
            inside = !inside;
        }
    }
    const TRect box{std::min({q.x1, q.x2, q.x3, q.x4}), std::min({q.y1, q.y2, q.y3, q.y4}),
                    std::max({q.x1, q.x2, q.x3, q.x4}), std::max({q.y1, q.y2, q.y3, q.y4})};
    // A quad as flat as a line still counts its own points.
    if (box.left == box.right || box.top == box.bottom) return PointInBox(x, y, box.left, box.top, box.right, box.bottom);
    return inside;
}

// The corner tests come first because a quad inside the rectangle, or the reverse, has no crossing
// edges. The line tests then find overlaps where no corner lies inside the other shape, such as a
// cross.
bool SchnittRectTextMark(const TRect& r, const TTextMarkInt& q) {
    const std::array<std::array<int32_t, 2>, 4> rc{{{r.left, r.top}, {r.right, r.top}, {r.right, r.bottom}, {r.left, r.bottom}}};
    for (const auto& p : rc) {
        if (PointInQuad(p[0], p[1], q)) return true;
    }
    const std::array<std::array<int32_t, 2>, 4> qc{{{q.x1, q.y1}, {q.x2, q.y2}, {q.x3, q.y3}, {q.x4, q.y4}}};
    for (const auto& p : qc) {
        if (PointInBox(p[0], p[1], r.left, r.top, r.right, r.bottom)) return true;
    }
    // The quad's lines 1-3, 3-2, 2-4, 4-1 against the rectangle's edges.
    const std::array<std::array<int, 2>, 4> lines{{{0, 2}, {2, 1}, {1, 3}, {3, 0}}};
    for (const auto& l : lines) {
        const Point a{double(qc[l[0]][0]), double(qc[l[0]][1])}, b{double(qc[l[1]][0]), double(qc[l[1]][1])};
        if (SegmentCrossesRect(a, b, r.left, r.top, r.right, r.bottom)) return true;
    }
    return false;
}

void calcMinMaxTextMark(int32_t& tx0, int32_t& ty0, int32_t& tx, int32_t& ty, const TTextMarkInt& q) {
    tx0 = std::min({q.x1, q.x2, q.x3, q.x4});
    ty0 = std::min({q.y1, q.y2, q.y3, q.y4});
    tx = std::max({q.x1, q.x2, q.x3, q.x4});
    ty = std::max({q.y1, q.y2, q.y3, q.y4});
}

void calcMinMaxText(float& tx0, float& ty0, float& tx, float& ty, const TTextMark& q) {
    tx0 = std::min({q.x1, q.x2, q.x3, q.x4});
    ty0 = std::min({q.y1, q.y2, q.y3, q.y4});
    tx = std::max({q.x1, q.x2, q.x3, q.x4});
    ty = std::max({q.y1, q.y2, q.y3, q.y4});
}

void CalcRectFormTextMark(TRect& rre, bool init, const TTextMark& mark, float zoom, float dpi, float apagefx) {
    // The reversed extremes make the first corner set all four sides. Without init the given
    // rectangle is widened, which CalcCompleteQuadsRect uses to join quads.
    if (init) rre = {99999999, 99999999, -99999999, -99999999};
    const auto widen = [&](float x, float y) {
        // The page offset is in points and the mark in inches, hence the 72. With zoom 50, dpi 144
        // and apagefx 72, x = 2 gives 50 * (2 - 1) * 144 / 100 = 72 pixels.
        const auto vx = static_cast<int32_t>(std::nearbyint(zoom * ((x - apagefx / 72) * dpi) / 100));
        const auto vy = static_cast<int32_t>(std::nearbyint(zoom * (y * dpi) / 100));
        rre.left = std::min(rre.left, vx);
        rre.top = std::min(rre.top, vy);
        rre.right = std::max(rre.right, vx);
        rre.bottom = std::max(rre.bottom, vy);
    };
    widen(mark.x1, mark.y1);
    widen(mark.x2, mark.y2);
    widen(mark.x3, mark.y3);
    widen(mark.x4, mark.y4);
}

void CalcCompleteQuadsRect(TRect& rre, const TComment& comment, float zoom, float dpi, float apagefx) {
    rre = {99999999, 99999999, -99999999, -99999999};
    for (const TTextMark& q : comment.quads) CalcRectFormTextMark(rre, false, q, zoom, dpi, apagefx);
}

// Scales about the origin, as the ink points are relative to the comment's corner. lline is scaled
// even when the comment has no lists.
void StreckeInk(TComment& comment, float stretchx, float stretchy) {
    comment.lline[0] *= stretchx;
    comment.lline[1] *= stretchy;
    comment.lline[2] *= stretchx;
    comment.lline[3] *= stretchy;
    if (!comment.lists) return;
    for (TInkPoint& p : comment.lists->ink) {
        p.x *= stretchx;
        p.y *= stretchy;
    }
}

void RenderRectforInk(TComment& comment) {
    if (ListsOf(comment).ink.count == 0) return;
    TDynaArray<TInkPoint>& ink = EditLists(comment).ink;
    float minx = ink[0].x, miny = ink[0].y, maxx = minx, maxy = miny;
    for (const TInkPoint& p : ink) {
        minx = std::min(minx, p.x);
        miny = std::min(miny, p.y);
        maxx = std::max(maxx, p.x);
        maxy = std::max(maxy, p.y);
    }
    // Moves the origin to the ink's corner without moving the ink on the page: with ox1 100 and x
    // from 5 to 20, x1 becomes 105, x2 120, and the points run from 0 to 15. ox1 and oy1 stay as
    // they were, so they have to be set to the new corner before another call.
    comment.x1 = comment.ox1 + minx;
    comment.y1 = comment.oy1 + miny;
    comment.x2 = comment.x1 + (maxx - minx);
    comment.y2 = comment.y1 + (maxy - miny);
    for (TInkPoint& p : ink) {
        p.x += comment.ox1 - comment.x1;
        p.y += comment.oy1 - comment.y1;
    }
}

bool SelectedBorderLines(const ttext& t, float apagefx, float apagefy, float clickx, float clicky, float clickx2,
                         float clicky2) {
    const double x1 = clickx + apagefx, y1 = clicky + apagefy, x2 = clickx2 + apagefx, y2 = clicky2 + apagefy;
    for (size_t i = 0; i < t.path.size(); ++i) {
        const TPathPoint& p = t.path[i];
        if (i == 0 && !p.draws) continue;
        if (p.curve) {
            for (const auto& c : Chords(t.path, i)) {
                if (SegmentCrossesRect(c[0], c[1], x1, y1, x2, y2)) return true;
            }
        } else if (const TPathXY s = SegmentStart(t.path, i); SegmentCrossesRect({s.x, s.y}, {p.endx, p.endy}, x1, y1, x2, y2)) {
            return true;
        }
    }
    return false;
}

bool PointInFilledPath(const ttext& t, float x, float y, bool showvectors) {
    if (!showvectors && !t.highlighted) return false;
    // Winding number over the flattened subpaths, each closed back to its start.
    int winding = 0;
    int crossings = 0;
    const auto edge = [&](const Point& a, const Point& b) {
        if ((a[1] <= y) == (b[1] <= y)) return;
        const double xs = a[0] + (y - a[1]) * (b[0] - a[0]) / (b[1] - a[1]);
        if (xs <= x) return;
        ++crossings;
        winding += b[1] > a[1] ? 1 : -1;
    };
    Point start{0, 0}, last{0, 0};
    bool open = false;
    for (size_t i = 0; i < t.path.size(); ++i) {
        const TPathPoint& p = t.path[i];
        if (!p.draws && !p.closes) {
            if (open) edge(last, start);
            start = last = {p.endx, p.endy};
            open = true;
            continue;
        }
        if (!open) {
            const TPathXY s = SegmentStart(t.path, i);
            start = {s.x, s.y};
            open = true;
        }
        for (const auto& c : Chords(t.path, i)) edge(c[0], c[1]);
        last = {p.endx, p.endy};
        if (p.closes) {
            edge(last, start);
            // After a close the current point is the subpath's start, so the closing edge added
            // after the loop has no length and counts nothing.
            last = start;
        }
    }
    if (open) edge(last, start);
    // A fill of 2 takes the even-odd rule. Inside the inner of two nested squares drawn the same
    // way round, the ray crosses two edges: winding is 2 or -2 and counts as inside, while two
    // crossings count as a hole.
    return t.fill == 2 ? (crossings % 2) == 1 : winding != 0;
}

bool clickinInFilledVektorObject(const ttext& t, int32_t clickx, int32_t clicky, const ViewGeometry& v, bool showvectors) {
    return PointInFilledPath(t, PageX(v, static_cast<float>(clickx)), PageY(v, static_cast<float>(clicky)), showvectors);
}

// Tests the four corners only: a rectangle around a small shape, with its corners outside it,
// gives false.
bool clickRectInFilledVektorObject(const ttext& t, const TRect& rre, const ViewGeometry& v, bool showvectors) {
    return clickinInFilledVektorObject(t, rre.left, rre.top, v, showvectors) ||
           clickinInFilledVektorObject(t, rre.right, rre.top, v, showvectors) ||
           clickinInFilledVektorObject(t, rre.right, rre.bottom, v, showvectors) ||
           clickinInFilledVektorObject(t, rre.left, rre.bottom, v, showvectors);
}

bool ClickOnline(float x1, float y1, float x2, float y2, float minxx, float minyy, float penw) {
    const double d = PointLineDistance(x1, y1, x2, y2, minxx, minyy);
    if (!std::isfinite(d) || !(std::fabs(d) < penw)) return false;
    // The distance above is to the endless line, so the ends are checked too. For (0,0)-(10,0) and
    // penw 1, the point (12,0) has distance 0 but lies 12 from the start, more than 11, and
    // misses; (11,0) still hits.
    const double len = std::hypot(x2 - x1, y2 - y1);
    return std::hypot(minxx - x1, minyy - y1) <= len + penw && std::hypot(minxx - x2, minyy - y2) <= len + penw;
}

bool ClickOnBorderLine(const ttext& t, float minxx, float minyy, float abstand) {
    for (size_t i = 0; i < t.path.size(); ++i) {
        const TPathPoint& p = t.path[i];
        if (!p.draws && !p.closes) continue;
        const float tol = std::fabs(p.style->pagewidth) / 2 + 3 * abstand;
        for (const auto& c : Chords(t.path, i)) {
            if (ClickOnline(static_cast<float>(c[0][0]), static_cast<float>(c[0][1]), static_cast<float>(c[1][0]),
                            static_cast<float>(c[1][1]), minxx, minyy, tol))
                return true;
        }
    }
    return false;
}

std::vector<SnapGuide> SnapRectToObjects(const std::vector<TRect>& textrects, TRect& rre) {
    std::array<SnapGuide, 4> guides{};
    std::array<bool, 4> have{};
    for (const TRect& t : textrects) {
        for (const int32_t x : {t.left, t.right}) {
            // rre is 10 wider on each side than the box being aligned. With rre.left 92 and an
            // edge at 100, 102 is within 2, so d = -2 shifts both sides and the width stays. Later
            // rectangles are compared with the shifted position.
            if (std::abs(rre.left + 10 - x) <= 2) {
                const int32_t d = x - 10 - rre.left;
                rre.left += d;
                rre.right += d;
                guides[0] = t.top < rre.top ? SnapGuide{x, t.top, x, rre.bottom - 10} : SnapGuide{x, t.bottom, x, rre.top + 10};
                have[0] = true;
            }
        }
        for (const int32_t x : {t.left, t.right}) {
            if (std::abs(rre.right - 10 - x) <= 2) {
                const int32_t d = x + 10 - rre.right;
                rre.left += d;
                rre.right += d;
                guides[1] = t.top < rre.top ? SnapGuide{x, t.top, x, rre.bottom - 10} : SnapGuide{x, t.bottom, x, rre.top + 10};
                have[1] = true;
            }
        }
        for (const int32_t y : {t.top, t.bottom}) {
            if (std::abs(rre.top + 10 - y) <= 2) {
                const int32_t d = y - 10 - rre.top;
                rre.top += d;
                rre.bottom += d;
                guides[2] = t.left < rre.left ? SnapGuide{t.left, y, rre.right - 10, y} : SnapGuide{t.right, y, rre.left + 10, y};
                have[2] = true;
            }
        }
        for (const int32_t y : {t.top, t.bottom}) {
            if (std::abs(rre.bottom - 10 - y) <= 2) {
                const int32_t d = y + 10 - rre.bottom;
                rre.top += d;
                rre.bottom += d;
                guides[3] = t.left < rre.left ? SnapGuide{t.left, y, rre.right - 10, y} : SnapGuide{t.right, y, rre.left + 10, y};
                have[3] = true;
            }
        }
    }
    // At most one guide for each side, in the order left, right, top, bottom; a later match on a
    // side replaces the earlier.
    std::vector<SnapGuide> out;
    for (size_t i = 0; i < 4; ++i) {
        if (have[i]) out.push_back(guides[i]);
    }
    return out;
}

void SnapWink(float& wink) {
    // Covers multiples of 45 degrees from -180 to 180, in radians. They lie about 0.785 apart, so
    // at most one is within 0.1: 0.75 becomes 0.7854, while 0.6 stays.
    for (int i = -4; i <= 4; ++i) {
        const double target = i * std::numbers::pi / 4;
        if (std::fabs(wink - target) < 0.1) wink = static_cast<float>(target);
    }
}

}  // namespace halvora
