// The 256 colours of the AutoCAD Color Index, which DXF entities and layers refer to by number,
// and the choice of the index nearest to an RGB colour.
#pragma once

#include <array>
#include <cstdint>

namespace halvora {

struct TPaletteEntry {
    uint8_t red = 0, green = 0, blue = 0;
};

// Built on first use and kept for the whole run.
const std::array<TPaletteEntry, 256>& ACIPalette();

// The index of the entry with the smallest sum of squared differences of red, green and blue to
// `color` (red in the low byte); the lowest index wins a tie.
int NearestACIIndex(uint32_t color);

}  // namespace halvora
