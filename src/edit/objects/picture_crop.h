// The crop-picture window's arithmetic: the picture shown at a zoom in per cent, the crop
// rectangle's guide lines on it, and clicks that set the rectangle's corners in picture pixels.
#pragma once

#include "model/page_object.h"

#include <cstdint>

namespace halvora {

// Positions on the shown picture: its size and the guide lines of the crop rectangle.
struct CropPictureView {
    int32_t width = 0, height = 0;
    int32_t left = 0, right = 0, top = 0, bottom = 0;
};

struct PictureCrop {
    TRect crop;           // in picture pixels
    int32_t cropmode = 0; // 0: the next click sets the top-left corner, 1: the bottom-right one

    // A click at (x, y) on the shown picture at zoom per cent (at least 1).
    void Click(int32_t x, int32_t y, int32_t zoom);
    CropPictureView View(int32_t picturewidth, int32_t pictureheight, int32_t zoom) const;
};

}  // namespace halvora
