// Flood fill: the area is found first (marked in the work picture, with its bounding box), then
// painted, so gradients know their extent and no pixel is visited twice.
#include "platform/dib/dib_fill.h"

#include "platform/dib/dib_library.h"
#include "platform/dib/dib_palette.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <vector>

namespace halvora {

namespace {

struct Area {
    int32_t left, top, right, bottom;
};

bool Within(PixelColour a, PixelColour b, int32_t tolerance) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

bool Marked(const dib& work, int32_t x, int32_t y) { return getpixel(work, x, y) != 0; }

Area MarkArea(const dib& d, int32_t x0, int32_t y0, int32_t tolerance, const dib& mask, bool limit, dib& work) {
    const int32_t w = DibWidth(d), h = DibHeight(d);
    const PixelColour seed = ColourOfValue(d, getpixel(d, x0, y0));
    auto fits = [&](int32_t x, int32_t y) {
        if (Marked(work, x, y)) return false;
        if (limit && getpixel(mask, x, y) != 1) return false;
        return Within(ColourOfValue(d, getpixel(d, x, y)), seed, tolerance);
    };
    Area a{x0, y0, x0, y0};
    std::vector<std::pair<int32_t, int32_t>> stack;
    if (fits(x0, y0)) stack.emplace_back(x0, y0);
    // Scan-line fill: each popped seed fills its whole run and pushes the runs above and below.
    while (!stack.empty()) {
        auto [sx, sy] = stack.back();
        stack.pop_back();
        if (!fits(sx, sy)) continue;
        int32_t xa = sx, xb = sx;
        while (xa > 0 && fits(xa - 1, sy)) --xa;
        while (xb < w - 1 && fits(xb + 1, sy)) ++xb;
        for (int32_t x = xa; x <= xb; ++x) setpixel(work, x, sy, 1);
        a.left = std::min(a.left, xa);
        a.right = std::max(a.right, xb);
        a.top = std::min(a.top, sy);
        a.bottom = std::max(a.bottom, sy);
        for (int32_t ny : {sy - 1, sy + 1}) {
            if (ny < 0 || ny >= h) continue;
            bool inRun = false;
            for (int32_t x = xa; x <= xb; ++x) {
                const bool f = fits(x, ny);
                if (f && !inRun) stack.emplace_back(x, ny);
                inRun = f;
            }
        }
    }
    return a;
}

// Start and end corner (0 left/top, 1 right/bottom, 0.5 middle) of each direction.
struct Axis {
    double fx, fy, tx, ty;
};
Axis AxisOf(int32_t direction) {
    switch (direction) {
        case kNwSe: return {0, 0, 1, 1};
        case kNS: return {0.5, 0, 0.5, 1};
        case kNeSw: return {1, 0, 0, 1};
        case kEW: return {1, 0.5, 0, 0.5};
        case kSeNw: return {1, 1, 0, 0};
        case kSN: return {0.5, 1, 0.5, 0};
        case kSwNe: return {0, 1, 1, 0};
        default: return {0, 0.5, 1, 0.5};
    }
}

// Position 0..1 of (x, y) in the gradient over the area.
double GradientAt(int32_t style, int32_t direction, const Area& a, int32_t x, int32_t y) {
    const double w = std::max(1, a.right - a.left), h = std::max(1, a.bottom - a.top);
    const Axis ax = AxisOf(direction);
    const double px = (x - a.left) / w, py = (y - a.top) / h;
    double t = 0;
    switch (style) {
        case kFillLinear: {
            const double dx = ax.tx - ax.fx, dy = ax.ty - ax.fy;
            t = ((px - ax.fx) * dx + (py - ax.fy) * dy) / (dx * dx + dy * dy);
            break;
        }
        case kFillRectangular: {
            const double rx = std::max(ax.fx, 1 - ax.fx), ry = std::max(ax.fy, 1 - ax.fy);
            t = std::max(std::abs(px - ax.fx) / rx, std::abs(py - ax.fy) / ry);
            break;
        }
        case kFillSunWheel: {
            const double start = std::atan2(ax.fy - 0.5, ax.fx - 0.5);
            double angle = std::atan2(py - 0.5, px - 0.5) - start;
            while (angle < 0) angle += 2 * std::numbers::pi;
            t = angle / (2 * std::numbers::pi);
            break;
        }
        default: {
            const double dx = ax.tx - ax.fx, dy = ax.ty - ax.fy;
            t = std::hypot(px - ax.fx, py - ax.fy) / std::hypot(dx, dy);
            break;
        }
    }
    return std::clamp(t, 0.0, 1.0);
}

}  // namespace

void filldib(dib& d, int32_t x, int32_t y, uint32_t colour1, uint32_t colour2, int32_t tolerance, const dib& mask,
             bool limit, dib& work, int32_t style, int32_t direction, const dib* sample) {
    const int32_t w = DibWidth(d), h = DibHeight(d);
    if (d.poi == nullptr || work.poi == nullptr || x < 0 || y < 0 || x >= w || y >= h) return;
    if (DibWidth(work) < w || DibHeight(work) < h || DibBitCount(work) != 1) return;
    if (limit && mask.poi == nullptr) return;
    if (style == kFillSample && (sample == nullptr || sample->poi == nullptr)) return;
    std::fill(work.poi, work.poi + static_cast<size_t>(work.bytew) * DibHeight(work), uint8_t{0});
    const Area a = MarkArea(d, x, y, tolerance, mask, limit, work);
    const bool paletted = DibBitCount(d) <= 8;
    const PixelColour c1 = ColourOfValue(d, colour1), c2 = ColourOfValue(d, colour2);
    std::vector<PALETTEENTRY> palette = paletted ? PaletteOf(d) : std::vector<PALETTEENTRY>{};
    for (int32_t py = a.top; py <= a.bottom; ++py) {
        for (int32_t px = a.left; px <= a.right; ++px) {
            if (!Marked(work, px, py)) continue;
            uint32_t value = colour1;
            if (style == kFillSample) {
                value = getpixel(*sample, px % DibWidth(*sample), py % DibHeight(*sample));
            } else if (style >= kFillLinear && style <= kFillRay) {
                const double t = GradientAt(style, direction, a, px, py);
                auto mix = [t](uint8_t p, uint8_t q) { return static_cast<uint8_t>(std::lround(p + (q - p) * t)); };
                const PixelColour c{mix(c1.r, c2.r), mix(c1.g, c2.g), mix(c1.b, c2.b)};
                value = paletted ? static_cast<uint32_t>(NearestPaletteIndex(palette, c.r, c.g, c.b)) : RgbValue(c);
            }
            setpixel(d, px, py, value);
        }
    }
}

}  // namespace halvora
