// A scanned page read from PNG straight into a 1-bit picture: inflated in one piece and reduced
// row by row, with none of the general reader's conversions, which are most of the cost of
// reading a 300 dpi page the general way.
#pragma once

#include "platform/dib/dib.h"

#include <cstdint>
#include <span>

namespace halvora {

// Reads an 8-bit grey or RGB PNG without transparency, gamma other than sRGB's or interlacing
// into a 1-bit picture whose entry 0 is black and entry 1 white: a pixel is 0 when the mean of
// its red, green and blue (its grey) lies below level. False, with `out` empty, for every other
// PNG and for a damaged one (every chunk's checksum is checked): the caller then reads the file
// the general way and thresholds the result, which gives the same bits for the kinds read here.
bool ReadPngBelowLevel(std::span<const uint8_t> in, int32_t level, dib& out);

}  // namespace halvora
