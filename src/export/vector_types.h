// The results of the vectoriser's line recognition: polylines in picture pixels (points on pixel
// boundaries for outlines, pixel positions for mid lines; y grows downwards), shared by
// recognition, the DXF writer and the window.
#pragma once

#include "foundation/point.h"

#include <cstdint>
#include <span>
#include <vector>

namespace halvora {

// A point of a result. Outline vertices may lie halfway along a pixel side, so coordinates are
// not whole numbers.
struct VecPoint {
    double x = 0;
    double y = 0;
    friend bool operator==(const VecPoint&, const VecPoint&) = default;
};

using VecPolyline = std::vector<VecPoint>;

inline VecPoint ToVecPoint(TPoint p) { return {static_cast<double>(p.x), static_cast<double>(p.y)}; }

inline VecPolyline ToVecPolyline(std::span<const TPoint> points) {
    VecPolyline line;
    line.reserve(points.size());
    for (const TPoint p : points) line.push_back(ToVecPoint(p));
    return line;
}

// What recognition asks of the window while it runs: the caption (a numbered text), the cancel
// request, polled at the points where stopping leaves consistent results, and each polyline as
// it is found (linked or traced, before straightening), so the view can show the work.
class RecognitionSink {
public:
    virtual ~RecognitionSink() = default;
    virtual void caption(int message) { (void)message; }
    virtual bool cancelled() { return false; }
    virtual void found(const VecPolyline& line) { (void)line; }
};

}  // namespace halvora
