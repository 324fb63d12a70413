// A JPEG 2000 picture together with its own opacity channel.
#pragma once

#include "platform/dib/dib.h"

#include <cstdint>
#include <span>
#include <vector>

namespace halvora {

// Decodes the colours into d as the JPEG 2000 reader does (CMYK back as 32 bits when asked for)
// and the opacity channel into alpha: 8 bits a pixel, rows top-down, empty when the picture has
// none. False, with d empty, when the picture does not decode.
bool ReadJp2WithOpacity(std::span<const uint8_t> in, dib& d, bool cmyk_back, std::vector<uint8_t>& alpha);

}  // namespace halvora
