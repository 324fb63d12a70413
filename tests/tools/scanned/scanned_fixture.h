// Small pages for the scanned-page editor's tests: paper of one colour with ink pixels.
#pragma once

#include "platform/dib/dib.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

namespace halvora::scanned_test {

// A 24-bit page of paper (red, green, blue) with the given pixels in ink (16, 16, 16).
inline dib Page(int w, int h, std::array<uint8_t, 3> paper, const std::vector<std::pair<int, int>>& ink) {
    dib d;
    d.Allocate(w, h, 24);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = d.TopRow(y) + 3 * x;
            p[0] = paper[2];
            p[1] = paper[1];
            p[2] = paper[0];
        }
    for (auto [x, y] : ink) std::memset(d.TopRow(y) + 3 * x, 16, 3);
    return d;
}

// Pixel (x, y from the top) of a 24-bit picture as 0xRRGGBB.
inline uint32_t Pixel(const dib& d, int x, int y) {
    const uint8_t* p = d.TopRow(y) + 3 * x;
    return uint32_t{p[2]} << 16 | uint32_t{p[1]} << 8 | p[0];
}

inline bool SamePixels(const dib& a, const dib& b) {
    if (a.poi == nullptr || b.poi == nullptr || DibWidth(a) != DibWidth(b) || DibHeight(a) != DibHeight(b) ||
        DibBitCount(a) != DibBitCount(b))
        return false;
    for (int y = 0; y < DibHeight(a); ++y)
        if (std::memcmp(a.TopRow(y), b.TopRow(y), static_cast<size_t>(DibWidth(a)) * DibBitCount(a) / 8) != 0)
            return false;
    return true;
}

}  // namespace halvora::scanned_test
