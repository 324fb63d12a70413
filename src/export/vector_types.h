// The results of the vectoriser's line recognition: polylines in picture pixels (pixel corners
// for outlines, pixel positions for mid lines; y grows downwards), shared by recognition, the DXF
// writer and the window.
#pragma once

#include "foundation/point.h"

#include <cstdint>
#include <vector>

namespace halvora {

using VecPolyline = std::vector<TPoint>;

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
