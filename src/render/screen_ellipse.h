// The picture library's screen drawing call: an ellipse outline on a painter (the rubber band of
// the shape tools), drawn with the painter's current pen and no fill.
#pragma once

#include <QPainter>

#include <cstdint>

namespace halvora {

// The outline of the ellipse in the box x1, y1 .. x2, y2 (corners in any order; the right and
// bottom edges exclusive, as a GDI box). Nothing for a box less than two pixels wide or high.
void ScreenEllipse(QPainter& p, int32_t x1, int32_t y1, int32_t x2, int32_t y2);

}  // namespace halvora
