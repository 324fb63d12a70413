// Windows metafiles played into pictures through libwmf.
#pragma once

#include "platform/dib/dib.h"

#include <cstdint>
#include <span>

namespace halvora::word {

// Plays the metafile (with or without its placeable header) into a 24-bit picture of width x
// height pixels on white; false, and no picture, when libwmf cannot read or play it.
bool MetafileToDib(std::span<const uint8_t> metafile, int32_t width, int32_t height, dib& out);

}  // namespace halvora::word
