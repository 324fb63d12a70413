#include "foundation/circle_geometry.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>

namespace halvora {

namespace {

// Slope of the chord from a to b as a single; the caller has ruled out a.x == b.x.
float Slope(TPoint a, TPoint b) {
    return static_cast<float>(double(int64_t(b.y) - a.y) / double(int64_t(b.x) - a.x));
}

// Rounds half to even; false when the value cannot be an integer coordinate.
bool RoundToCoordinate(float value, int32_t& out) {
    const double rounded = std::nearbyint(double(value));
    if (!std::isfinite(rounded) || rounded < std::numeric_limits<int32_t>::min() ||
        rounded > std::numeric_limits<int32_t>::max()) {
        return false;
    }
    out = static_cast<int32_t>(rounded);
    return true;
}

float Distance(TPoint a, TPoint b) {
    const int64_t dx = int64_t(a.x) - b.x;
    const int64_t dy = int64_t(a.y) - b.y;
    return static_cast<float>(std::sqrt(double(dx * dx + dy * dy)));
}

}  // namespace

void SwapPoints(TPoint& a, TPoint& b) { std::swap(a, b); }

bool CircleCenterFrom3Points(TPoint p1, TPoint p2, TPoint p3, TPoint& centre) {
    TPoint a = p1, b = p2, d = p3;
    if (a.x == b.x || a.y == b.y) SwapPoints(b, d);
    if (b.x == d.x) SwapPoints(a, b);
    if (b.x == a.x || d.x == b.x) return false;
    const float ma = Slope(a, b);
    const float mb = Slope(b, d);
    if ((ma == 0 && mb == 0) || ma == mb) return false;

    const double ax = a.x, ay = a.y, bx = b.x, by = b.y, dx = d.x, dy = d.y;
    const auto cx = static_cast<float>((double(ma) * mb * (ay - dy) + mb * (ax + bx) - ma * (bx + dx)) /
                                       (2.0 * (double(mb) - ma)));
    const float cy = ma != 0 ? static_cast<float>(-(cx - (ax + bx) / 2) / ma + (ay + by) / 2)
                             : static_cast<float>(-(cx - (bx + dx) / 2) / mb + (by + dy) / 2);
    // Nearly collinear points put the centre beyond any coordinate; that is no circle either.
    int32_t x = 0, y = 0;
    if (!RoundToCoordinate(cx, x) || !RoundToCoordinate(cy, y)) return false;
    centre = TPoint{x, y};
    return true;
}

float CircleRadiusFrom3Points(TPoint p1, TPoint p2, TPoint p3) {
    const float a = Distance(p1, p2);
    const float b = Distance(p2, p3);
    const float c = Distance(p3, p1);
    const auto s = static_cast<float>((double(a) + b + c) / 2);
    const double area2 = double(s) * (s - a) * (s - b) * (s - c);
    if (!(area2 > 0)) return 0;
    return static_cast<float>(double(a) * b * c / (4 * std::sqrt(area2)));
}

}  // namespace halvora
