// The small geometric tests the page view's mouse handlers ask on every event: points in boxes,
// rectangles selecting rectangles, points in triangles and quadrilaterals (the signed distance
// from a line is PointLineDistance of hit_geometry.h). They allocate nothing; the floating-point
// ones answer false for values that are not finite.
#pragma once

#include "model/page_object.h"

#include <cstdint>

namespace halvora {

// x1 <= x <= x2 and y1 <= y <= y2 (corners in order).
bool PointInRect(int32_t x, int32_t y, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
// The same with the corners in either order.
bool PointInBoxInt(int32_t px, int32_t py, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
// For a box given as left, top and right, bottom with left <= right and top <= bottom.
bool PointInBoxF(double px, double py, double left, double top, double right, double bottom);
// Within 3 pixels of the point on both axes.
bool NearPoint(int32_t cx, int32_t cy, int32_t px, int32_t py);

// A selection rectangle against an object's rectangle, each given by two corners in any order:
// with surround the object must lie inside the selection, else they must overlap (touching
// counts).
bool RectSelectsRect(bool surround, const TRect& selection, const TRect& object);
struct RectF {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};
bool RectSelectsRectF(bool surround, const RectF& selection, const RectF& object);
// Whether inner lies inside outer (corners in any order).
bool RectInsideRectF(const RectF& outer, const RectF& inner);

// P strictly inside the triangle A B C; false for a degenerate triangle.
bool PointInTriangle(int32_t px, int32_t py, int32_t ax, int32_t ay, int32_t bx, int32_t by, int32_t cx, int32_t cy);
// A click on a text mark: inside the bounding box of its corners and strictly inside one of the
// triangles (1, 2, 3) and (3, 4, 1). A click exactly on an edge is outside.
bool clickontextmark(int32_t x, int32_t y, const TTextMarkInt& q);

}  // namespace halvora
