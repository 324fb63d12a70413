/*
 * Decides whether points lie in boxes, triangles or text marks and whether one rectangle selects
 * another. The functions hold no state. The rectangle tests, integer and floating-point, share one
 * template that puts the corners in order first, so a band dragged up or to the left works like
 * any other.
 */
#include "edit/gestures/predicates.h"

#include <algorithm>
#include <cmath>

namespace halvora {

bool PointInRect(int32_t x, int32_t y, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    return x1 <= x && x <= x2 && y1 <= y && y <= y2;
}

bool PointInBoxInt(int32_t px, int32_t py, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    return PointInRect(px, py, std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2));
}

bool PointInBoxF(double px, double py, double left, double top, double right, double bottom) {
    // Comparisons with a NaN are false, so values that are not finite never pass.
    return left <= px && px <= right && top <= py && py <= bottom;
}

bool NearPoint(int32_t cx, int32_t cy, int32_t px, int32_t py) {
    // In 64 bits: the difference of two far-apart pixels does not fit 32.
    return std::llabs(int64_t{px} - cx) <= 3 && std::llabs(int64_t{py} - cy) <= 3;
}

namespace {

template <typename R>
R Ordered(const R& r) {
    return {std::min(r.x1, r.x2), std::min(r.y1, r.y2), std::max(r.x1, r.x2), std::max(r.y1, r.y2)};
}

// With surround, equal edges still count as inside. Without it the rectangles must meet on both
// axes: 0 to 10 and 10 to 20 meet, 0 to 10 and 11 to 20 do not.
template <typename R>
bool Selects(bool surround, const R& selection, const R& object) {
    const R s = Ordered(selection);
    const R o = Ordered(object);
    if (surround) return s.x1 <= o.x1 && o.x2 <= s.x2 && s.y1 <= o.y1 && o.y2 <= s.y2;
    return o.x1 <= s.x2 && s.x1 <= o.x2 && o.y1 <= s.y2 && s.y1 <= o.y2;
}

// Gives a TRect the member names that Ordered and Selects expect.
struct RectI {
    int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

bool Finite(const RectF& r) {
    return std::isfinite(r.x1) && std::isfinite(r.y1) && std::isfinite(r.x2) && std::isfinite(r.y2);
}

}  // namespace

bool RectSelectsRect(bool surround, const TRect& selection, const TRect& object) {
    return Selects(surround, RectI{selection.left, selection.top, selection.right, selection.bottom},
                   RectI{object.left, object.top, object.right, object.bottom});
}

bool RectSelectsRectF(bool surround, const RectF& selection, const RectF& object) {
    // The finite test has to come before the ordering: std::min and std::max return their first
    // argument when the second is NaN, so a NaN x2 would vanish and the rectangle could still
    // pass.
    return Finite(selection) && Finite(object) && Selects(surround, selection, object);
}

bool RectInsideRectF(const RectF& outer, const RectF& inner) { return RectSelectsRectF(true, outer, inner); }

bool PointInTriangle(int32_t px, int32_t py, int32_t ax, int32_t ay, int32_t bx, int32_t by, int32_t cx, int32_t cy) {
    // Barycentric coordinates from the dot products, in double so that no pixel value overflows.
    const double ex = double(cx) - ax, ey = double(cy) - ay;
    const double fx = double(bx) - ax, fy = double(by) - ay;
    const double gx = double(px) - ax, gy = double(py) - ay;
    const double ee = ex * ex + ey * ey, ef = ex * fx + ey * fy, eg = ex * gx + ey * gy;
    const double ff = fx * fx + fy * fy, fg = fx * gx + fy * gy;
    // This is the squared length of the cross product of the two sides, so it is zero when the
    // corners lie on one line.
    const double den = ee * ff - ef * ef;
    if (den == 0 || !std::isfinite(den)) return false;
    // u is the weight of corner C and v that of B. For A (0, 0), B (4, 0), C (0, 4) and P (1, 1),
    // den is 256 and both are 64 / 256 = 0.25, so P is inside; P (2, 2) gives a sum of 1 and is
    // not.
    const double u = (ff * eg - ef * fg) / den;
    const double v = (ee * fg - ef * eg) / den;
    return u > 0 && v > 0 && u + v < 1;
}

bool clickontextmark(int32_t x, int32_t y, const TTextMarkInt& q) {
    const int32_t left = std::min({q.x1, q.x2, q.x3, q.x4}), right = std::max({q.x1, q.x2, q.x3, q.x4});
    const int32_t top = std::min({q.y1, q.y2, q.y3, q.y4}), bottom = std::max({q.y1, q.y2, q.y3, q.y4});
    if (!PointInRect(x, y, left, top, right, bottom)) return false;
    return PointInTriangle(x, y, q.x1, q.y1, q.x2, q.y2, q.x3, q.y3) ||
           PointInTriangle(x, y, q.x3, q.y3, q.x4, q.y4, q.x1, q.y1);
}

}  // namespace halvora
