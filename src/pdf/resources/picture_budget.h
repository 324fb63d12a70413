// Whether a picture of the file can be decoded within the memory a picture may take: its
// samples and its bitmap, and for Flate data no more samples than the stream could make. A
// picture past it is not decoded; the painters show a grey box in its place.
#pragma once

#include <cstdint>

namespace halvora {

bool PictureOverBudget(int32_t width, int32_t height, int32_t components, int32_t bpp, int32_t filter, int64_t coded);

}  // namespace halvora
