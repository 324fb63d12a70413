// The SANE scanner (compiled where the build found libsane).
#pragma once

#include "platform/scanner.h"

#include <cstdint>
#include <span>

namespace halvora {

#if HALVORA_HAVE_SANE
std::unique_ptr<Scanner> MakeSaneScanner();
#endif

// The picture of one scanned frame: gray (channels 1) or RGB (3) samples of depth 1, 8 or 16
// bits (16-bit samples in the machine's byte order, 1-bit samples with 1 for black), bytesPerLine
// bytes a line. False when the sizes do not fit the data.
bool ScanToDib(std::span<const uint8_t> data, int32_t pixelsPerLine, int32_t bytesPerLine, int32_t channels,
               int32_t depth, dib& picture);

}  // namespace halvora
