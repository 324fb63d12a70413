// Depth and size conversions of pictures.
#include "platform/dib/dib_depth.h"

#include "platform/dib/dib_dither.h"
#include "platform/dib/dib_library.h"
#include "platform/dib/dib_popularity.h"
#include "platform/dib/dib_resize.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace halvora {

namespace {

uint32_t IndexAt(const uint8_t* row, int32_t x, int32_t bits) {
    switch (bits) {
        case 1: return row[x >> 3] >> (7 - (x & 7)) & 1;
        case 4: return (x & 1) ? row[x >> 1] & 0x0F : row[x >> 1] >> 4;
        default: return row[x];
    }
}

void PutIndex(uint8_t* row, int32_t x, int32_t bits, uint32_t v) {
    switch (bits) {
        case 4:
            row[x >> 1] = (x & 1) ? static_cast<uint8_t>((row[x >> 1] & 0xF0) | (v & 0x0F))
                                  : static_cast<uint8_t>((row[x >> 1] & 0x0F) | (v & 0x0F) << 4);
            break;
        default: row[x] = static_cast<uint8_t>(v); break;
    }
}

DibRgb ColourInRow(const dib& d, const uint8_t* row, int32_t x, int32_t bits) {
    switch (bits) {
        case 1:
        case 4:
        case 8: {
            const RGBQUAD& q = d.pmi->bmiColors[IndexAt(row, x, bits) & 0xFF];
            return {q.rgbRed, q.rgbGreen, q.rgbBlue};
        }
        case 16: {
            const uint32_t v = static_cast<uint32_t>(row[2 * x] | row[2 * x + 1] << 8);
            return {static_cast<uint8_t>((v >> 10 & 31) * 8), static_cast<uint8_t>((v >> 5 & 31) * 8),
                    static_cast<uint8_t>((v & 31) * 8)};
        }
        case 24: return {row[3 * x + 2], row[3 * x + 1], row[3 * x]};
        case 32: return {row[4 * x + 2], row[4 * x + 1], row[4 * x]};
        default: return {};
    }
}

bool HasPixels(const dib& d) { return d.poi != nullptr && d.pmi != nullptr && DibWidth(d) > 0 && DibHeight(d) > 0; }

void CopyPalette(const dib& from, dib& to, int32_t entries) {
    for (int32_t i = 0; i < entries && i < 256; ++i) {
        const RGBQUAD& q = from.pmi->bmiColors[static_cast<size_t>(i)];
        to.SetPaletteEntry(i, q.rgbRed, q.rgbGreen, q.rgbBlue);
    }
}

void PutRgb(uint8_t* row, int32_t x, DibRgb c) {
    row[3 * x] = c.b;
    row[3 * x + 1] = c.g;
    row[3 * x + 2] = c.r;
}

}  // namespace

DibRgb DibColourAt(const dib& d, int32_t x, int32_t y) {
    if (!HasPixels(d) || x < 0 || y < 0 || x >= DibWidth(d) || y >= DibHeight(d)) return {};
    return ColourInRow(d, d.TopRow(y), x, DibBitCount(d));
}

dib MakeDIBCopy(const dib& source) {
    if (!HasPixels(source)) return {};
    try {
        return dib(source);
    } catch (const std::bad_alloc&) {
        return {};
    }
}

void DepthUpTo(dib& d, int32_t bits) {
    if (!HasPixels(d)) return;
    const int32_t old = DibBitCount(d);
    if (old == 24) return;
    if (old > 8) {
        bits = 24;  // 16 and 32 bits only go to true colour
    } else if (bits <= old || (bits != 4 && bits != 8 && bits != 24)) {
        return;
    }
    const int32_t w = DibWidth(d), h = DibHeight(d);
    dib raised;
    newdib(raised, w, h, bits);
    if (raised.poi == nullptr) return;
    if (bits <= 8) {
        // The picture keeps its indices, so its palette entries carry over unchanged.
        for (int32_t i = 0; i < 256; ++i) raised.SetPaletteEntry(i, 0, 0, 0);
        CopyPalette(d, raised, 1 << old);
    }
    for (int32_t y = 0; y < h; ++y) {
        const uint8_t* src = d.TopRow(y);
        uint8_t* dst = raised.TopRow(y);
        for (int32_t x = 0; x < w; ++x) {
            if (bits == 24)
                PutRgb(dst, x, ColourInRow(d, src, x, old));
            else
                PutIndex(dst, x, bits, IndexAt(src, x, old));
        }
    }
    d = std::move(raised);
}

void DIBCheckDepth16(dib& d) {
    if (!HasPixels(d)) return;
    const int32_t bits = DibBitCount(d);
    if (bits == 16 || bits == 32) DepthUpTo(d, 24);
}

void DibDepthDownTo(dib& d, int32_t bits, Progress* progress) {
    if (!HasPixels(d) || bits < 1) return;
    const int32_t old = DibBitCount(d);
    const bool handled = (bits == 1 && (old == 24 || old == 8 || old == 4)) || (bits == 4 && (old == 24 || old == 8)) ||
                         (bits == 8 && old == 24);
    if (!handled) return;
    dib reduced;
    newdib(reduced, DibWidth(d), DibHeight(d), bits);
    if (reduced.poi == nullptr) return;
    if (bits > 1) {
        // The popularity palette: 16 colours on 3 bits per channel, 256 on 4.
        const std::vector<PALETTEENTRY> colours = PopularColours(d, 1 << bits, bits == 4 ? 5 : 4);
        for (size_t i = 0; i < colours.size(); ++i)
            reduced.SetPaletteEntry(static_cast<int>(i), colours[i].peRed, colours[i].peGreen, colours[i].peBlue);
    }
    DitherToPalette(d, reduced, progress);
    d = std::move(reduced);
}

void ScannedDepthUpTo(dib& d) {
    if (!HasPixels(d)) return;
    const int32_t old = DibBitCount(d);
    if (old != 1 && old != 4 && old != 8) return;
    const int32_t w = DibWidth(d), h = DibHeight(d);
    dib raised;
    newdib(raised, w, h, 24);
    if (raised.poi == nullptr) return;
    for (int32_t y = 0; y < h; ++y) {
        const uint8_t* src = d.TopRow(y);
        uint8_t* dst = raised.TopRow(y);
        for (int32_t x = 0; x < w; ++x) {
            if (old == 1) {
                // Bit 0 is black and bit 1 white, whatever the colour table says.
                const uint8_t v = IndexAt(src, x, 1) ? 255 : 0;
                PutRgb(dst, x, {v, v, v});
            } else {
                const PALETTEENTRY& p = d.pal.pal[IndexAt(src, x, old) & 0xFF];
                PutRgb(dst, x, {p.peRed, p.peGreen, p.peBlue});
            }
        }
    }
    d = std::move(raised);
}

void ResizeDIB(dib& d, int32_t width, int32_t height, bool interpolate) {
    if (!HasPixels(d)) return;
    const int32_t bits = DibBitCount(d);
    if (bits == 16 || bits == 32) DepthUpTo(d, 24);
    dib resized = ResizePicture(d, width, height, interpolate, {.oneBitRowsFromTop = false, .zeroToOne = true});
    if (resized.poi != nullptr) d = std::move(resized);
}

}  // namespace halvora
