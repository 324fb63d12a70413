// Shapes drawn into pictures with one pixel value: lines, rectangles and ellipses. Corners are
// inclusive and may be given in any order; pixels outside the picture are left out.
#pragma once

#include "platform/dib/dib.h"

#include <cstdint>

namespace halvora {

// A one-pixel line from (x1, y1) to (x2, y2), both ends drawn.
void line(dib& d, int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t value);
// The outline and the filled area of the rectangle with the corners (x1, y1) and (x2, y2).
void rechteck(dib& d, int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t value);
void recht_filled(dib& d, int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t value);
// The ellipse inscribed in that rectangle: its outline, and the area with the outline.
void ellipse(dib& d, int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t value);
void FilledEllipse(dib& d, int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t value);

// base raised to a real exponent; 0 for a negative base with a fractional exponent, where the
// result is no real number.
double power(double base, double exponent);

}  // namespace halvora
