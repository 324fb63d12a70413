// The editor's standard 16- and 256-colour palettes and the ordered dither onto the 256 colours.
#pragma once

#include <array>
#include <cstdint>

namespace halvora {

// Colours as 0xRRGGBB.
extern const std::array<uint32_t, 16> kStandardPalette16;
extern const std::array<uint32_t, 256> kStandardPalette256;
// Thresholds 0..50 by (column mod 8, stored row mod 8).
extern const std::array<std::array<uint8_t, 8>, 8> kOrderedDitherTable;
// The standard palette's index of cube colour (51 r, 51 g, 51 b) at position r + 6 g + 36 b; the
// four cube colours the palette lacks go to pure blue or pure green.
const std::array<uint8_t, 216>& CubeTranslation();

}  // namespace halvora
