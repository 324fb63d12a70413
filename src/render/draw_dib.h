// Drawing any part of a picture, scaled, onto a painter: the source rectangle clipped to the
// picture with the destination scaled along, then nearest-neighbour row scalers for 8- and
// 24-bit pictures, a halftone path for screens of 8 bits or less, and a plain scaled draw for
// the rest. Source y counts from the picture's bottom row, as for bottom-up bitmaps.
#pragma once

#include "platform/dib/dib.h"

#include <QPainter>

#include <cstdint>

namespace halvora {

struct DibDrawRect {
    int32_t x = 0, y = 0, dw = 0, dh = 0;  // destination, y down
    int32_t sx = 0, sy = 0, sw = 0, sh = 0;  // source, y up from the bottom row
};

// The rectangles after clipping the source to a W x H picture: right, bottom, top, left, each
// scaled length rounded half to even.
DibDrawRect ClipDibRect(DibDrawRect r, int32_t W, int32_t H);

// Draws; screendepth is the bits per pixel of the output (the halftone path needs 8 or less).
// Nothing when the clipped rectangle is empty.
void DrawDib(QPainter& p, const DibDrawRect& r, const dib& d, bool halftone, int32_t screendepth = 32);

// One destination row of a row scaler: the source columns by nearest neighbour, 0 outside.
QImage StretchDibRow(const dib& d, int32_t sx, int32_t sw, int32_t dw, int32_t toprow);

}  // namespace halvora
