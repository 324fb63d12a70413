#include "render/bitmap_part.h"

namespace halvora {

bool TBitmapPart::Allocate(int32_t w, int32_t h, int32_t pw, int32_t ph, int32_t sx, int32_t sy) {
    image = QImage();
    logicalwidth = w;
    logicalheight = h;
    startx = sx;
    starty = sy;
    if (w <= 0 || h <= 0 || pw <= 0 || ph <= 0) return false;
    // Beyond what one QImage may address; callers paint such pages in bands.
    if (int64_t{pw} * ph > (int64_t{1} << 28)) return false;
    image = QImage(pw, ph, kWorkFormat);
    return !image.isNull();
}

}  // namespace halvora
