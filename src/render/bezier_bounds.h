// The bounds of a cubic Bezier segment from eleven samples (t = 0, 0.1, ... 1), each widened by a
// margin: close enough for selection rectangles and hit areas, without solving for extremes.
#pragma once

namespace halvora {

struct BezierBox {
    float minx = 1e9f, miny = 1e9f, maxx = -1e9f, maxy = -1e9f;
};

void AddBezierToBounds(BezierBox& box, float p0x, float p0y, float p1x, float p1y, float p2x, float p2y, float p3x,
                       float p3y, float margin);

}  // namespace halvora
