// Shapes drawn pixel by pixel through setpixel, which leaves out what lies outside the picture.
#include "platform/dib/dib_draw.h"

#include "platform/dib/dib_library.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace halvora {

namespace {

// Columns and rows of the picture that the span a..b covers, so huge corners cost nothing.
void ClipSpan(int32_t& a, int32_t& b, int32_t size) {
    if (a > b) std::swap(a, b);
    a = std::max(a, 0);
    b = std::min(b, size - 1);
}

void Row(dib& d, int32_t xa, int32_t xb, int32_t y, uint32_t value) {
    if (y < 0 || y >= DibHeight(d)) return;
    ClipSpan(xa, xb, DibWidth(d));
    for (int32_t x = xa; x <= xb; ++x) setpixel(d, x, y, value);
}

// The half-width of the inscribed ellipse's row at offset dy from its centre, in pixels from the
// centre column; negative when the row misses the ellipse. Radii grow by half a pixel so that the
// ellipse reaches the rectangle's outermost pixels.
double HalfWidth(double rx, double ry, double dy) {
    const double a = rx + 0.5, b = ry + 0.5;
    const double t = 1.0 - (dy * dy) / (b * b);
    return t < 0 ? -1.0 : a * std::sqrt(t);
}

struct EllipseBox {
    int64_t x1, y1, x2, y2;
    double cx, cy, rx, ry;
};

EllipseBox Box(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    EllipseBox e{std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2), 0, 0, 0, 0};
    e.cx = (static_cast<double>(e.x1) + static_cast<double>(e.x2)) / 2;
    e.cy = (static_cast<double>(e.y1) + static_cast<double>(e.y2)) / 2;
    e.rx = (static_cast<double>(e.x2) - static_cast<double>(e.x1)) / 2;
    e.ry = (static_cast<double>(e.y2) - static_cast<double>(e.y1)) / 2;
    return e;
}

// The inclusive column span of the ellipse's row y; false when the row misses it.
bool EllipseRow(const EllipseBox& e, int64_t y, int64_t& xa, int64_t& xb) {
    const double hw = HalfWidth(e.rx, e.ry, static_cast<double>(y) - e.cy);
    if (hw < 0) return false;
    xa = std::max<int64_t>(e.x1, static_cast<int64_t>(std::ceil(e.cx - hw - 1e-9)));
    xb = std::min<int64_t>(e.x2, static_cast<int64_t>(std::floor(e.cx + hw + 1e-9)));
    return xa <= xb;
}

}  // namespace

void line(dib& d, int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t value) {
    if (d.poi == nullptr) return;
    int64_t x = x1, y = y1;
    const int64_t dx = std::llabs(static_cast<int64_t>(x2) - x1), dy = -std::llabs(static_cast<int64_t>(y2) - y1);
    const int sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
    int64_t err = dx + dy;
    const int32_t w = DibWidth(d), h = DibHeight(d);
    for (;;) {
        if (x >= 0 && y >= 0 && x < w && y < h) setpixel(d, static_cast<int32_t>(x), static_cast<int32_t>(y), value);
        if (x == x2 && y == y2) break;
        const int64_t e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
}

void rechteck(dib& d, int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t value) {
    if (d.poi == nullptr) return;
    Row(d, x1, x2, y1, value);
    Row(d, x1, x2, y2, value);
    int32_t ya = y1, yb = y2;
    ClipSpan(ya, yb, DibHeight(d));
    for (int32_t y = ya; y <= yb; ++y) {
        setpixel(d, x1, y, value);
        setpixel(d, x2, y, value);
    }
}

void recht_filled(dib& d, int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t value) {
    if (d.poi == nullptr) return;
    ClipSpan(y1, y2, DibHeight(d));
    for (int32_t y = y1; y <= y2; ++y) Row(d, x1, x2, y, value);
}

void FilledEllipse(dib& d, int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t value) {
    if (d.poi == nullptr) return;
    const EllipseBox e = Box(x1, y1, x2, y2);
    const int64_t ya = std::max<int64_t>(e.y1, 0), yb = std::min<int64_t>(e.y2, DibHeight(d) - 1);
    for (int64_t y = ya; y <= yb; ++y) {
        int64_t xa = 0, xb = 0;
        if (!EllipseRow(e, y, xa, xb)) continue;
        xa = std::max<int64_t>(xa, -1);
        xb = std::min<int64_t>(xb, DibWidth(d));
        Row(d, static_cast<int32_t>(xa), static_cast<int32_t>(xb), static_cast<int32_t>(y), value);
    }
}

void ellipse(dib& d, int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t value) {
    if (d.poi == nullptr) return;
    // The outline: the pixels of the filled ellipse that the rows above and below do not both cover.
    const EllipseBox e = Box(x1, y1, x2, y2);
    const int64_t ya = std::max<int64_t>(e.y1, 0), yb = std::min<int64_t>(e.y2, DibHeight(d) - 1);
    const int64_t w = DibWidth(d);
    auto clampX = [&](int64_t x) { return static_cast<int32_t>(std::clamp<int64_t>(x, -1, w)); };
    for (int64_t y = ya; y <= yb; ++y) {
        int64_t xa = 0, xb = 0, ua = 0, ub = 0, la = 0, lb = 0;
        if (!EllipseRow(e, y, xa, xb)) continue;
        const auto yy = static_cast<int32_t>(y);
        const bool up = y > e.y1 && EllipseRow(e, y - 1, ua, ub);
        const bool down = y < e.y2 && EllipseRow(e, y + 1, la, lb);
        if (!up || !down) {
            Row(d, clampX(xa), clampX(xb), yy, value);
            continue;
        }
        const int64_t ia = std::max(ua, la), ib = std::min(ub, lb);
        Row(d, clampX(xa), clampX(std::min(xb, std::max(xa, ia - 1))), yy, value);
        Row(d, clampX(std::max(xa, std::min(xb, ib + 1))), clampX(xb), yy, value);
    }
}

double power(double base, double exponent) {
    if (base < 0 && exponent != std::floor(exponent)) return 0.0;
    return std::pow(base, exponent);
}

}  // namespace halvora
