// Conversions of a picture's depth and size that the writers and the picture tools make in place:
// raising a palette picture to more bits, reducing a picture to one bit by error diffusion, and
// resampling it to another size.
#pragma once

#include "platform/dib/dib.h"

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

// Reduces a picture to one bit (the only target) with Floyd-Steinberg error diffusion on its
// grey value; the result's palette is entry 0 black, entry 1 white. A 1-bit picture keeps its
// pixels and palette.
void DibDepthDownTo(dib& d, int32_t bits);

// Resamples to width x height, bilinear when interpolate is set, else nearest pixel. Palette
// pictures are interpolated in true colour and so come back with 24 bits, 1-bit pictures
// nearest-pixel with their palette. Sizes below 1, or a picture without pixels, change nothing.
void ResizeDIB(dib& d, int32_t width, int32_t height, bool interpolate);

// The colour (red, green, blue) pixel (x, y from the top) shows, through the palette for
// pictures of up to 8 bits.
struct DibRgb {
    uint8_t r = 0, g = 0, b = 0;
};
DibRgb DibColourAt(const dib& d, int32_t x, int32_t y);

}  // namespace halvora
