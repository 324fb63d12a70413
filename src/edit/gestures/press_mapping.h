// Where a press on the page view lands on the page: the rotation code of the view and the page,
// the press in page pixels of the unrotated page, the conversions between page pixels and page
// points, and the hit zones of the text-flow limit lines.
#pragma once

#include <cstdint>

namespace halvora {

// Rotation codes of the view: 0 upright, 2 turned by +90 degrees, 3 by 180, 1 by 270.
// The view's code combined with a page's /Rotate (degrees; other values leave it as it is).
int32_t CombineRotation(int32_t viewrotation, int32_t pagerotate);
// The page shows turned by a quarter: horizontal and vertical swap on the screen.
inline bool QuarterTurned(int32_t r) { return r == 1 || r == 2; }

struct PixelPoint {
    int32_t x = 0;
    int32_t y = 0;
    friend bool operator==(const PixelPoint&, const PixelPoint&) = default;
};

// A press at (x, y) from the top-left corner of the page as shown, to page pixels of the unrotated
// page (origin top-left, y down); width and height are the unrotated page's size in page pixels.
PixelPoint UnrotatePress(int32_t r, int32_t width, int32_t height, int32_t x, int32_t y);

// The page's scale in the view: zoom percent and screen dots per inch, and the unrotated page's
// height in page pixels.
struct PixelScale {
    double zoom = 100;
    int32_t dpi = 96;
    int32_t height = 0;
    // Page points per page pixel.
    double k() const { return 100.0 / zoom * 72.0 / dpi; }
};

// A page pixel as page points from the lower-left corner of the page box (no box origin added).
double PixelToPointX(const PixelScale& s, double x);
double PixelToPointY(const PixelScale& s, double y);
// Page points from the lower-left corner back to page pixels, rounded half to even.
int32_t PointToPixelX(const PixelScale& s, double x);
int32_t PointToPixelY(const PixelScale& s, double y);

// The text-flow limit lines of direct text editing (page points from the left or top).
struct FlowLimits {
    float maxflowx = 0;
    float maxflowy = 0;
    float maxflowx2 = 0;
    float maxflowy2 = 0;
};
enum class FlowLimitHit : uint8_t { None, X, Y, X2, Y2 };
// The limit line under a press in page pixels, tested X, Y, X2, Y2: the right limit's zone lies
// left of its line (v - 2 .. v), the others right of or below theirs (v .. v + 2).
FlowLimitHit FlowLimitAt(const FlowLimits& limits, double zoom, int32_t dpi, int32_t x, int32_t y);

}  // namespace halvora
