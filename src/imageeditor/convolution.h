// The 5 x 5 convolution of true-colour pictures and its kernel record, which is also the record
// of the user filter file.
#pragma once

#include "imageeditor/image_frame.h"

#include <cstdint>

namespace halvora {

// fxmatrix[dx + 2][dy + 2] weighs the pixel dx columns right and dy rows down. Stored in files as
// 1,136 little-endian bytes: fxdiv, fxbias, the 25 weights first index major, name and
// describtion (257 UTF-16 units each, zero-terminated).
struct filtertype {
    int32_t fxdiv = 1;
    int32_t fxbias = 0;
    int32_t fxmatrix[5][5] = {};
    char16_t name[257] = {};
    char16_t describtion[257] = {};
};
inline constexpr size_t kFilterRecordSize = 1136;

// Filters the frame's picture in place: each channel becomes the weighted sum of its 5 x 5
// neighbourhood (edges repeated) divided by fxdiv (truncated) plus fxbias, clamped to 0..255;
// only selected pixels change while something is selected. Pushes an undo level first; pictures
// of 256 colours or fewer are not filtered. A divisor of 0 is never applied: nothing happens.
void DibFilter(ImageFrame& f, const filtertype& fil);

}  // namespace halvora
