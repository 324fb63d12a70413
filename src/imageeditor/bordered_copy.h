// The work picture of the neighbourhood filters: a 24-bit picture copied two pixels in from each
// edge of a picture two pixels larger on every side, its border repeating the edge pixels.
#pragma once

#include "imageeditor/image_frame.h"

namespace halvora {

// Empty when it cannot be made. The progress bar runs per row of the copy.
dib BorderedCopy(ImageFrame& f);

// Pixel (x, y) of the picture (from the top) in the work picture: its blue byte.
inline const uint8_t* WorkPixel(const dib& work, int32_t x, int32_t y) { return work.TopRow(y + 2) + 3 * (x + 2); }

}  // namespace halvora
