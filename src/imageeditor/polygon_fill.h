// A closed polygon drawn into a picture with one value: its inside by the even-odd rule, found row
// by row, and its outline.
#pragma once

#include "foundation/point.h"
#include "platform/dib/dib.h"

#include <span>

namespace halvora {

void FillPolygonEvenOdd(dib& d, std::span<const TPoint> points, uint32_t value);

}  // namespace halvora
