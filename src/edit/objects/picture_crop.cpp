/*
 * Maps between the zoomed view and picture pixels: Click divides the zoom out and stores a corner,
 * View multiplies it back in to place the guides, and the two share the stored rectangle.
 */
#include "edit/objects/picture_crop.h"

#include <algorithm>

namespace halvora {

namespace {

// Truncating scale by zoom / 100 (or its inverse), in 64 bits so large pictures cannot overflow.
int32_t Scaled(int32_t v, int64_t mul, int64_t div) { return static_cast<int32_t>(v * mul / div); }

}  // namespace

void PictureCrop::Click(int32_t x, int32_t y, int32_t zoom) {
    zoom = std::max(zoom, 1);
    // At zoom 50 a click at 120 stores 240; a zoom of 0 would divide by zero without the clamp
    // above.
    const int32_t px = Scaled(x, 100, zoom), py = Scaled(y, 100, zoom);
    if (cropmode == 0) {
        crop.left = px;
        crop.top = py;
        cropmode = 1;
    } else {
        crop.right = px;
        crop.bottom = py;
        cropmode = 0;
    }
}

CropPictureView PictureCrop::View(int32_t picturewidth, int32_t pictureheight, int32_t zoom) const {
    zoom = std::max(zoom, 1);
    CropPictureView v;
    v.width = Scaled(picturewidth, zoom, 100);
    v.height = Scaled(pictureheight, zoom, 100);
    v.left = Scaled(crop.left, zoom, 100);
    v.right = Scaled(crop.right, zoom, 100);
    v.top = Scaled(crop.top, zoom, 100);
    v.bottom = Scaled(crop.bottom, zoom, 100);
    return v;
}

}  // namespace halvora
