// Comparisons of pictures whose pixels may be placed a pixel apart: M, the share of pixels of
// either picture with no pixel of the other within one pixel and within 40 levels per channel.
#pragma once

#include "png_image.h"

namespace halvora::integration {

// M of two pictures of the same size, as a fraction (0 to 1); 1 when the sizes differ.
double NeighbourMismatch(const RgbImage& a, const RgbImage& b, int levels = 40);

// Pixels that differ at all; the size difference counts whole.
int64_t PixelsThatDiffer(const RgbImage& a, const RgbImage& b);

// The largest difference of a channel over the common area.
int LargestDifference(const RgbImage& a, const RgbImage& b);

// The picture scaled to w x h by nearest pixel.
RgbImage ScaledTo(const RgbImage& image, int w, int h);

}  // namespace halvora::integration
