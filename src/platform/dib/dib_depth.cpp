// Depth and size conversions of pictures.
#include "platform/dib/dib_depth.h"

#include "platform/dib/dib_library.h"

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

void DibDepthDownTo(dib& d, int32_t bits) {
    if (!HasPixels(d) || bits != 1 || DibBitCount(d) == 1) return;
    const int32_t w = DibWidth(d), h = DibHeight(d);
    dib reduced;
    newdib(reduced, w, h, 1);
    if (reduced.poi == nullptr) return;
    // Errors of the current and the next row, with one guard cell at each end.
    std::vector<int32_t> cur(static_cast<size_t>(w) + 2, 0), next(static_cast<size_t>(w) + 2, 0);
    for (int32_t y = 0; y < h; ++y) {
        const uint8_t* src = d.TopRow(y);
        uint8_t* dst = reduced.TopRow(y);
        std::fill(next.begin(), next.end(), 0);
        for (int32_t x = 0; x < w; ++x) {
            const DibRgb c = ColourInRow(d, src, x, DibBitCount(d));
            const int32_t grey = (c.r * 299 + c.g * 587 + c.b * 114) / 1000;
            const int32_t v = grey + cur[static_cast<size_t>(x) + 1] / 16;
            const int32_t out = v >= 128 ? 255 : 0;
            if (out) dst[x >> 3] = static_cast<uint8_t>(dst[x >> 3] | (0x80 >> (x & 7)));
            const int32_t e = v - out;
            cur[static_cast<size_t>(x) + 2] += e * 7;
            next[static_cast<size_t>(x)] += e * 3;
            next[static_cast<size_t>(x) + 1] += e * 5;
            next[static_cast<size_t>(x) + 2] += e;
        }
        std::swap(cur, next);
    }
    d = std::move(reduced);
}

void ResizeDIB(dib& d, int32_t width, int32_t height, bool interpolate) {
    if (!HasPixels(d) || width < 1 || height < 1) return;
    const int32_t w = DibWidth(d), h = DibHeight(d), old = DibBitCount(d);
    if (width == w && height == h) return;
    const bool keepIndices = old == 1 || !interpolate;
    const int32_t bits = keepIndices && old <= 8 ? old : 24;
    dib resized;
    newdib(resized, width, height, bits);
    if (resized.poi == nullptr) return;
    if (bits <= 8) CopyPalette(d, resized, 1 << bits);
    for (int32_t y = 0; y < height; ++y) {
        uint8_t* dst = resized.TopRow(y);
        // Pixel centres of the result mapped onto the source.
        const double sy = std::clamp((y + 0.5) * h / height - 0.5, 0.0, static_cast<double>(h - 1));
        const int32_t y0 = static_cast<int32_t>(sy), y1 = std::min(y0 + 1, h - 1);
        const double fy = sy - y0;
        for (int32_t x = 0; x < width; ++x) {
            const double sx = std::clamp((x + 0.5) * w / width - 0.5, 0.0, static_cast<double>(w - 1));
            const int32_t x0 = static_cast<int32_t>(sx), x1 = std::min(x0 + 1, w - 1);
            if (keepIndices) {
                const int32_t nx = std::min(static_cast<int32_t>(static_cast<int64_t>(x) * w / width), w - 1);
                const int32_t ny = std::min(static_cast<int32_t>(static_cast<int64_t>(y) * h / height), h - 1);
                const uint8_t* srow = d.TopRow(ny);
                if (bits == 24)
                    PutRgb(dst, x, ColourInRow(d, srow, nx, old));
                else if (bits == 1)
                    dst[x >> 3] = static_cast<uint8_t>(dst[x >> 3] | IndexAt(srow, nx, 1) << (7 - (x & 7)));
                else
                    PutIndex(dst, x, bits, IndexAt(srow, nx, old));
                continue;
            }
            const double fx = sx - x0;
            const DibRgb a = ColourInRow(d, d.TopRow(y0), x0, old), b = ColourInRow(d, d.TopRow(y0), x1, old);
            const DibRgb c = ColourInRow(d, d.TopRow(y1), x0, old), e = ColourInRow(d, d.TopRow(y1), x1, old);
            auto mix = [&](uint8_t p, uint8_t q, uint8_t r, uint8_t s) {
                const double top = p + (q - p) * fx, bottom = r + (s - r) * fx;
                return static_cast<uint8_t>(std::lround(top + (bottom - top) * fy));
            };
            PutRgb(dst, x, {mix(a.r, b.r, c.r, e.r), mix(a.g, b.g, c.g, e.g), mix(a.b, b.b, c.b, e.b)});
        }
    }
    d = std::move(resized);
}

}  // namespace halvora
