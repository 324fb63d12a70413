/*
 * Evaluates a cubic curve at evenly spaced parameters and pushes the box edges out past the
 * samples; a box passed through several calls ends up around all their segments.
 */
#include "render/bezier_bounds.h"

namespace halvora {

namespace {

float Bezier(long double t, float a, float b, float c, float d) {
    const long double u = 1.0L - t;
    return static_cast<float>(u * u * u * a + 3.0L * t * u * u * b + 3.0L * t * t * u * c + t * t * t * d);
}

void AddPoint(BezierBox& box, float x, float y, float margin) {
    if (x - margin < box.minx) box.minx = x - margin;
    if (x + margin > box.maxx) box.maxx = x + margin;
    if (y - margin < box.miny) box.miny = y - margin;
    if (y + margin > box.maxy) box.maxy = y + margin;
}

}  // namespace

void AddBezierToBounds(BezierBox& box, float p0x, float p0y, float p1x, float p1y, float p2x, float p2y, float p3x,
                       float p3y, float margin) {
    for (int i = 0; i <= 10; ++i) {
        // Dividing afresh, not adding up tenths, makes the last t exactly 1, so the segment's end
        // point is hit.
        const long double t = i / 10.0L;
        AddPoint(box, Bezier(t, p0x, p1x, p2x, p3x), Bezier(t, p0y, p1y, p2y, p3y), margin);
    }
}

}  // namespace halvora
