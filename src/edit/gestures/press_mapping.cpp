/*
 * Converts presses between the turned view, the pixels of the unrotated page and page points, and
 * finds the text-flow limit line under a press. A press is first brought back to the unrotated
 * page, since the scale conversions and limit zones work in its pixels.
 */
#include "edit/gestures/press_mapping.h"

#include "edit/gestures/pixel_rounding.h"

#include <array>
#include <cmath>

namespace halvora {

int32_t CombineRotation(int32_t viewrotation, int32_t pagerotate) {
    // Also keeps the table index below within 0 to 3.
    if (viewrotation < 0 || viewrotation > 3) return viewrotation;
    const auto r = static_cast<size_t>(viewrotation);
    // Brings negative angles into range, so -90 becomes 270. View code 2 on a page turned by 90
    // gives code 3, a half turn.
    switch (((pagerotate % 360) + 360) % 360) {
        case 90: return std::array<int32_t, 4>{2, 0, 3, 1}[r];
        case 180: return std::array<int32_t, 4>{3, 2, 1, 0}[r];
        case 270: return std::array<int32_t, 4>{1, 3, 0, 2}[r];
        default: return viewrotation;
    }
}

PixelPoint UnrotatePress(int32_t r, int32_t width, int32_t height, int32_t x, int32_t y) {
    switch (r) {
        case 1: return {width - 1 - y, x};
        case 2: return {y, height - 1 - x};
        case 3: return {width - 1 - x, height - 1 - y};
        default: return {x, y};
    }
}

double PixelToPointX(const PixelScale& s, double x) { return x * s.k(); }
// The last pixel row, height - 1, is y = 0 in points.
double PixelToPointY(const PixelScale& s, double y) { return (s.height - 1 - y) * s.k(); }

int32_t PointToPixelX(const PixelScale& s, double x) { return RoundPixelOr(x / s.k(), 0); }
int32_t PointToPixelY(const PixelScale& s, double y) { return s.height - 1 - RoundPixelOr(y / s.k(), 0); }

FlowLimitHit FlowLimitAt(const FlowLimits& limits, double zoom, int32_t dpi, int32_t x, int32_t y) {
    // A limit of 72 points at zoom 100 and 96 dpi is pixel 96: X is hit from 96 to 98, X2 from 94
    // to 96. A limit without a usable pixel is skipped.
    const auto at = [&](float limit) { return RoundPixel(zoom * limit / 100.0 * dpi / 72.0); };
    if (const auto v = at(limits.maxflowx); v && *v <= x && x <= *v + 2) return FlowLimitHit::X;
    if (const auto v = at(limits.maxflowy); v && *v <= y && y <= *v + 2) return FlowLimitHit::Y;
    if (const auto v = at(limits.maxflowx2); v && *v - 2 <= x && x <= *v) return FlowLimitHit::X2;
    if (const auto v = at(limits.maxflowy2); v && *v <= y && y <= *v + 2) return FlowLimitHit::Y2;
    return FlowLimitHit::None;
}

}  // namespace halvora
