// The vectoriser's working picture: every input becomes a 1-bit picture whose palette index 0
// is drawing (dark) and index 1 paper (light), split at a threshold in per cent.
#pragma once

#include "platform/dib/dib.h"

#include <cstdint>
#include <vector>

namespace halvora {

// The grey level below which a pixel is drawing: Trunc(percent * 255 / 100).
int32_t ThresholdLevel(int32_t percent);

// Reduces the picture to 1 bit in place. 16-, 24- and 32-bit pixels are drawing when the mean of
// red, green and blue lies below the threshold, 4- and 8-bit pixels when the luminance of their
// palette entry (30/59/11) does. A 1-bit picture whose entry 0 is the lighter one is inverted
// so that index 0 is dark. False, with the picture unchanged, when no memory is left for it.
bool VectoriserDepthDown(dib& picture, int32_t thresholdPercent);

// One byte per pixel, rows from the top: 1 for drawing, 0 for paper (of a 1-bit picture).
std::vector<uint8_t> InkMask(const dib& picture);

// The zoom in per cent at which the picture fills a view of clientWidth pixels (10 ... 1000).
int32_t ZoomToFit(int32_t clientWidth, int32_t pictureWidth);

}  // namespace halvora
