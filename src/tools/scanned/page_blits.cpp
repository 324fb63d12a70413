/*
 * Paints pictures onto a 24-bit buffer and turns pictures by quarters. DrawPage lays the
 * background down first, then puts each object over it in two StretchBlit passes, its mask with
 * And and its pixels with Xor. StretchBlit clips to the target and maps every visible target pixel
 * back to one source pixel, whose colour SourceColour reads at the source's own depth. A failed
 * allocation ends in an empty picture or a false result, not in an exception.
 */
#include "tools/scanned/page_blits.h"

#include "platform/dib/dib_depth.h"
#include "platform/dib/dib_library.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

namespace halvora {

namespace {

// The colour of source column x of a stored row, as blue, green, red.
void SourceColour(const dib& src, const uint8_t* row, int32_t x, int32_t bits, uint8_t out[3]) {
    if (bits == 24) {
        std::memcpy(out, row + 3 * x, 3);
        return;
    }
    // The packed depths fill a byte from its high end. At 4 bits an even column is the high half;
    // at 1 bit column 10 is in byte 1, shifted down by 5.
    uint32_t index = 0;
    if (bits == 8) index = row[x];
    else if (bits == 4) index = (x % 2 == 0) ? (row[x / 2] >> 4) : (row[x / 2] & 0x0F);
    else if (bits == 1) index = (row[x / 8] >> (7 - x % 8)) & 1;
    const RGBQUAD& q = src.pmi->bmiColors[index];
    out[0] = q.rgbBlue;
    out[1] = q.rgbGreen;
    out[2] = q.rgbRed;
}

dib Turned(const dib& d, bool left) {
    dib r;
    if (d.poi == nullptr) return r;
    const int32_t w = DibWidth(d), h = DibHeight(d), bits = DibBitCount(d);
    const int32_t colours = bits <= 8 ? (1 << bits) : 0;
    try {
        // A quarter turn swaps the sides, so r is h wide and w high. In a picture 3 wide and 2
        // high, left sends the top-left pixel to column 0, row 2, and right sends it to column 1,
        // row 0.
        newdib(r, h, w, bits, colours ? d.pmi->bmiColors.data() : nullptr, colours);
        if (r.poi == nullptr) return r;
        for (int32_t i = 0; i < colours; ++i) r.pal.pal[static_cast<size_t>(i)] = d.pal.pal[static_cast<size_t>(i)];
        if (bits == 24) {
            for (int32_t row = 0; row < h; ++row) {
                const uint8_t* s = d.TopRow(row);
                for (int32_t c = 0; c < w; ++c) {
                    const int32_t nc = left ? row : h - 1 - row, nr = left ? w - 1 - c : c;
                    std::memcpy(r.TopRow(nr) + 3 * nc, s + 3 * c, 3);
                }
            }
        } else {
            // Below 8 bits several pixels share a byte, so they are moved one at a time as palette
            // indices.
            for (int32_t row = 0; row < h; ++row) {
                for (int32_t c = 0; c < w; ++c) {
                    setpixel(r, left ? row : h - 1 - row, left ? w - 1 - c : c, getpixel(d, c, row));
                }
            }
        }
    } catch (const std::bad_alloc&) {
        r.Release();
    }
    return r;
}

}  // namespace

void StretchBlit(dib& dst, int32_t dx, int32_t dy, int32_t dw, int32_t dh, const dib& src, BlitOp op) {
    if (dst.poi == nullptr || src.poi == nullptr || DibBitCount(dst) != 24 || dw <= 0 || dh <= 0) return;
    const int32_t bits = DibBitCount(src);
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24) return;
    const int32_t sw = DibWidth(src), sh = DibHeight(src), W = DibWidth(dst), H = DibHeight(dst);
    // The sums are taken in 64 bits so that dx + dw cannot overflow; x1 and y1 are one past the
    // last visible pixel.
    const int32_t x0 = std::max(dx, 0), x1 = std::min<int64_t>(int64_t{dx} + dw, W);
    const int32_t y0 = std::max(dy, 0), y1 = std::min<int64_t>(int64_t{dy} + dh, H);
    if (x0 >= x1 || y0 >= y1) return;
    // Source columns of the visible target columns, computed once.
    std::vector<int32_t> columns(static_cast<size_t>(x1 - x0));
    // Columns count from dx, not from the clipped x0, so a picture cut off at the left keeps its
    // scale: with dx = -10, sw = 100 and dw = 200, target column 0 reads source column 5. As x -
    // dx stays below dw, the result stays below sw.
    for (int32_t x = x0; x < x1; ++x)
        columns[static_cast<size_t>(x - x0)] = static_cast<int32_t>(int64_t{x - dx} * sw / dw);
    for (int32_t y = y0; y < y1; ++y) {
        const auto sy = static_cast<int32_t>(int64_t{y - dy} * sh / dh);
        const uint8_t* s = src.TopRow(sy);
        uint8_t* d = dst.TopRow(y);
        for (int32_t x = x0; x < x1; ++x) {
            uint8_t c[3];
            SourceColour(src, s, columns[static_cast<size_t>(x - x0)], bits, c);
            uint8_t* p = d + 3 * x;
            for (int i = 0; i < 3; ++i) {
                if (op == BlitOp::Copy) p[i] = c[i];
                else if (op == BlitOp::And) p[i] &= c[i];
                else p[i] ^= c[i];
            }
        }
    }
}

int32_t ViewLength(int32_t v, int32_t zoom) { return static_cast<int32_t>(int64_t{v} * zoom / 100); }

// Right and bottom name the last pixel, not one past it: x = 10 with width 5 at zoom 100 gives
// left 10 and right 14.
ViewRect ObjectViewRect(const TCharObj& obj, int32_t zoom) {
    return ViewRect{ViewLength(obj.x, zoom), ViewLength(obj.y, zoom), ViewLength(obj.width() + obj.x - 1, zoom),
                    ViewLength(obj.height() + obj.y - 1, zoom)};
}

bool DrawPage(dib& bit, int32_t width, int32_t height, const dib& background, bool hideBackground,
              const CharObjs& objects, int32_t zoom, const VisibleArea* visible) {
    if (DibWidth(bit) != width || DibHeight(bit) != height || DibBitCount(bit) != 24 || bit.poi == nullptr) {
        try {
            if (!bit.Allocate(width, height, 24)) return false;
        } catch (const std::bad_alloc&) {
            return false;
        }
    }
    if (hideBackground || background.poi == nullptr) {
        for (int32_t y = 0; y < height; ++y) std::memset(bit.TopRow(y), 0xFF, static_cast<size_t>(width) * 3);
    } else {
        StretchBlit(bit, 0, 0, width, height, background, BlitOp::Copy);
    }
    for (const TCharObj& obj : objects) {
        if (obj.deleted || !obj.dichar || !obj.dicharmask) continue;
        const ViewRect r = ObjectViewRect(obj, zoom);
        if (visible && (r.right <= visible->x || r.left >= visible->x + visible->width || r.bottom <= visible->y ||
                        r.top >= visible->y + visible->height))
            continue;
        const int32_t w = ViewLength(obj.width(), zoom), h = ViewLength(obj.height(), zoom);
        // And must come before Xor. Where the mask is 0 it blackens the page, so the Xor leaves
        // exactly the object's colour; where the mask is 255 the page is kept, and the object's 0
        // pixels leave it as it is.
        StretchBlit(bit, r.left, r.top, w, h, *obj.dicharmask, BlitOp::And);
        StretchBlit(bit, r.left, r.top, w, h, *obj.dichar, BlitOp::Xor);
    }
    return true;
}

dib RotateDibLeft(const dib& d) { return Turned(d, true); }
dib RotateDibRight(const dib& d) { return Turned(d, false); }

}  // namespace halvora
