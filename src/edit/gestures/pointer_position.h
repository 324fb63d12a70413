// The pointer's position on the page as the status bar shows it: its distance from the page's
// top-left corner in the interface's length unit.
#pragma once

#include "foundation/length_units.h"

#include <cstdint>
#include <string>

namespace halvora {

// Page pixels (x, y) at zoom percent and dpi: "(31.75 mm, 12.70 mm)" with two decimals, or
// "(1.2500 inch, 0.5000 inch)" with four.
std::u16string PointerPositionText(int32_t x, int32_t y, double zoom, int32_t dpi, LengthUnit unit);

}  // namespace halvora
