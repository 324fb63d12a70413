// Device samples coded without passing through a bitmap: grey, RGB or CMYK bytes as JPEG or
// JPEG 2000 in their own colour space (a CMYK picture is never turned into RGB on the way).
#pragma once

#include "platform/dib/dib_library.h"

#include <cstdint>
#include <span>
#include <vector>

namespace halvora {

// samples: 1 grey, 3 RGB or 4 CMYK bytes per pixel, rows top-down; coded at the settings'
// quality. False and empty output when they cannot be coded.
bool EncodeDeviceSamples(std::span<const uint8_t> samples, int32_t width, int32_t height, int32_t components,
                         DibFileType type, const DibSettings& settings, std::vector<uint8_t>& out);

}  // namespace halvora
