// Conversions of a picture's depth and size that the writers and the picture tools make in place:
// raising a palette picture to more bits, reducing a picture to one bit by error diffusion, and
// resampling it to another size.
#pragma once

#include "platform/dib/dib.h"
#include "platform/services.h"

#include <cstdint>

namespace halvora {

// A deep copy with the same size, depth, palette and pixels; empty (poi null) when the source has
// no pixels or memory is short.
dib MakeDIBCopy(const dib& source);

// Raises a 1-, 4- or 8-bit picture to bits (4, 8 or 24), a 16- or 32-bit one to 24; the colours
// stay as the palette showed them (a raised palette picture keeps its entries, unused ones 0).
// A 24-bit picture, a target not above the depth, or a picture that cannot be made stays as it is.
void DepthUpTo(dib& d, int32_t bits);

// A 16- or 32-bit picture becomes a 24-bit one of the same colours (16 bits as 5-5-5 with the top
// bit ignored, each component times 8; 32 bits by their first three bytes); other depths and
// pictures without pixels stay as they are.
void DIBCheckDepth16(dib& d);

// Reduces a picture in place by serpentine error diffusion (DitherToPalette): to 1 bit (black,
// white) from 24, 8 or 4 bits, to 4 bits from 24 or 8 with the 16 most frequent colours (3 bits
// per channel), to 8 bits from 24 with the 256 most frequent (4 bits per channel). Other pairs,
// and a picture that cannot be made, leave it as it is.
void DibDepthDownTo(dib& d, int32_t bits, Progress* progress = nullptr);

// The scanned-page editor's raising to 24 bits: 1-bit pixels become black for 0 and white for 1
// whatever the colour table says, 4- and 8-bit ones their palette colour. Other depths, and a
// picture that cannot be made, stay as they are.
void ScannedDepthUpTo(dib& d);

// Replaces the picture by ResizePicture's result with sizes below 1 taken as 1 and rows of every
// depth in storage order; 16- and 32-bit pictures become 24-bit first. A picture without pixels,
// or a result that cannot be made, changes nothing.
void ResizeDIB(dib& d, int32_t width, int32_t height, bool interpolate);

// The colour (red, green, blue) pixel (x, y from the top) shows, through the palette for
// pictures of up to 8 bits.
struct DibRgb {
    uint8_t r = 0, g = 0, b = 0;
};
DibRgb DibColourAt(const dib& d, int32_t x, int32_t y);

}  // namespace halvora
