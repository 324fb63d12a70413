// A work bitmap that may hold only part of a larger logical picture: the physical image covers
// the logical pixels from (startx, starty) on. Painters draw in logical pixels through
// StartTransform(), so a band of a huge page is drawn exactly as the whole page would be.
#pragma once

#include <QImage>
#include <QTransform>

#include <cstdint>

namespace halvora {

struct TBitmapPart {
    QImage image;  // 32 bits per pixel, bytes blue, green, red, fourth
    int32_t startx = 0, starty = 0;
    int32_t logicalwidth = 0, logicalheight = 0;

    // Physical size pw x ph at (sx, sy) of a logical w x h picture. False (and no image) when a
    // size is not positive or the image cannot be had.
    bool Allocate(int32_t w, int32_t h, int32_t pw, int32_t ph, int32_t sx, int32_t sy);
    // The whole logical picture.
    bool Allocate(int32_t w, int32_t h) { return Allocate(w, h, w, h, 0, 0); }

    int32_t width() const { return image.width(); }
    int32_t height() const { return image.height(); }
    QTransform StartTransform() const { return QTransform::fromTranslate(-startx, -starty); }
};

// The format of work bitmaps: premultiplied 32-bit, the format the raster engine draws fastest.
inline constexpr QImage::Format kWorkFormat = QImage::Format_ARGB32_Premultiplied;

}  // namespace halvora
