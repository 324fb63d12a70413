// The SANE scanning library driven in this process (the scanning helper program runs it; the
// program itself scans through the helper, see scanner_child.h), and the frames it reads turned
// into pictures.
#pragma once

#include "platform/scanner.h"

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace halvora {

// One frame as the scanner sent it: gray (channels 1) or RGB (3) samples of depth 1, 8 or 16 bits,
// bytesPerLine bytes a line.
struct ScanFrame {
    int32_t pixelsPerLine = 0;
    int32_t bytesPerLine = 0;
    int32_t channels = 0;
    int32_t depth = 0;
    std::vector<uint8_t> data;
};

#if HALVORA_HAVE_SANE
// The scanners the library finds.
std::vector<ScannerDevice> SaneDevices();

// Scans from `device` (the first scanner when empty) with the settings: each frame to onFrame as
// soon as it is read, progress in percent of the current frame to onProgress. False with a
// message in error when the scan failed.
bool SaneScanFrames(const std::string& device, const ScanSettings& settings,
                    const std::function<void(ScanFrame&&)>& onFrame, const std::function<void(int)>& onProgress,
                    std::string& error);
#endif

// The picture of one scanned frame (16-bit samples in the machine's byte order, 1-bit samples
// with 1 for black). False when the sizes do not fit the data.
bool ScanToDib(std::span<const uint8_t> data, int32_t pixelsPerLine, int32_t bytesPerLine, int32_t channels,
               int32_t depth, dib& picture);

}  // namespace halvora
