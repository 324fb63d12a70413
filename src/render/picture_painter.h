// Pictures and form XObjects: a picture's bitmap with its image mask, soft mask or colour key
// drawn through its placement; a form's content interpreted into its own list and painted; a
// picture that cannot be decoded shows a red cross.
#pragma once

#include "model/page_object.h"
#include "platform/dib/dib.h"

#include <QImage>

#include <array>
#include <optional>

namespace halvora {

struct ListContext;
struct TBild;

// A colour-key range: samples (palette indexes for pictures of up to 8 bits, else red, green
// and blue) from low to high inclusive are not drawn.
struct ColourKey {
    std::array<int, 3> low{}, high{};
    bool indexed = false;
};

// The key of a picture record's /Mask array: 2 values name palette entries, 6 an RGB range, 8 a
// CMYK range (through the converter); none when the values do not fit the picture.
std::optional<ColourKey> PictureColourKey(const TBild& b, const dib& d);

// The picture as a 32-bit image, top row first; pixels in the key range become transparent.
QImage DibToImage(const dib& d, const std::optional<ColourKey>& key = std::nullopt);
// A one-bit image mask: samples 0 in colour and samples 1 clear, the reverse when inverted.
QImage MaskToImage(const dib& d, QRgb colour, bool inverted);
// Gives image the alpha of the mask picture's largest channel (inverted: 255 minus it).
QImage WithSoftMask(QImage image, const dib& mask, bool inverted);

void PaintPictureRecord(ListContext& c, ttext& t);

}  // namespace halvora
