// The edit view's drawing on a 24-bit buffer: the background stretched to the view, each object's
// mask ANDed and its pixels XORed at its view rectangle (the two raster operations that put an
// object's colours onto the page and leave the rest), and the quarter turns of a picture.
#pragma once

#include "tools/scanned/char_objects.h"

#include <cstdint>

namespace halvora {

enum class BlitOp { Copy, And, Xor };

// Stretches src (1, 4, 8 or 24 bits, colours through its palette) onto the 24-bit dst at
// (dx, dy) with size dw x dh, nearest pixel, combining by op; parts outside dst are left out.
void StretchBlit(dib& dst, int32_t dx, int32_t dy, int32_t dw, int32_t dh, const dib& src, BlitOp op);

// Trunc(v * zoom / 100).
int32_t ViewLength(int32_t v, int32_t zoom);

struct ViewRect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
};
// The object's rectangle in view pixels: left Trunc(z x / 100), top Trunc(z y / 100), right
// Trunc((w + x - 1) z / 100), bottom Trunc((h + y - 1) z / 100).
ViewRect ObjectViewRect(const TCharObj& obj, int32_t zoom);

// Draws the page into bit, made anew at width x height: the background (white when hidden)
// stretched to that size, then every object that is not deleted in list order at the zoom.
// With a visible area (view pixels), objects wholly outside it are left out. False when the
// buffer cannot be made.
struct VisibleArea {
    int32_t x = 0, y = 0, width = 0, height = 0;
};
bool DrawPage(dib& bit, int32_t width, int32_t height, const dib& background, bool hideBackground,
              const CharObjs& objects, int32_t zoom, const VisibleArea* visible = nullptr);

// Quarter turns: left moves (c, r) to (r, W - 1 - c), right to (H - 1 - r, c). Same depth and
// colour table; empty when the picture cannot be made.
dib RotateDibLeft(const dib& d);
dib RotateDibRight(const dib& d);

}  // namespace halvora
