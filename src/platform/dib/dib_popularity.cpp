// Popularity palettes: 16-bit counters per colour cell, sorted by the counting's own quicksort.
#include "platform/dib/dib_popularity.h"

#include "platform/dib/dib_library.h"

#include <utility>

namespace halvora {

void SortColorCounts(std::span<uint16_t> counts, std::span<uint16_t> index, int32_t lo, int32_t hi) {
    // The smaller part recurses and the larger one loops, which keeps the stack shallow; the parts
    // are disjoint, so the result is the same as recursing on both in order.
    while (lo < hi) {
        const uint16_t pivot = counts[static_cast<size_t>((lo + hi) / 2)];
        int32_t i = lo, j = hi;
        do {
            while (counts[static_cast<size_t>(i)] < pivot) ++i;
            while (pivot < counts[static_cast<size_t>(j)]) --j;
            if (i <= j) {
                std::swap(counts[static_cast<size_t>(i)], counts[static_cast<size_t>(j)]);
                std::swap(index[static_cast<size_t>(i)], index[static_cast<size_t>(j)]);
                ++i;
                --j;
            }
        } while (i <= j);
        if (j - lo < hi - i) {
            if (lo < j) SortColorCounts(counts, index, lo, j);
            lo = i;
        } else {
            if (i < hi) SortColorCounts(counts, index, i, hi);
            hi = j;
        }
    }
}

std::vector<uint16_t> CountColoursByCell(const dib& d, int32_t shift) {
    std::vector<uint16_t> counts(32768, 0);
    const int32_t bits = DibBitCount(d);
    if (d.poi == nullptr || (bits != 24 && bits != 8)) return counts;
    const int32_t w = DibWidth(d), h = DibHeight(d);
    for (int32_t y = 0; y < h; ++y) {
        const uint8_t* row = d.TopRow(y);
        for (int32_t x = 0; x < w; ++x) {
            uint32_t r, g, b;
            if (bits == 24) {
                b = row[3 * x];
                g = row[3 * x + 1];
                r = row[3 * x + 2];
            } else {
                const RGBQUAD& q = d.pmi->bmiColors[row[x]];
                r = q.rgbRed;
                g = q.rgbGreen;
                b = q.rgbBlue;
            }
            const size_t cell = (r >> shift) * 1024 + (g >> shift) * 32 + (b >> shift);
            if (counts[cell] == 65535)
                for (uint16_t& c : counts) c = static_cast<uint16_t>(c >> 1);
            ++counts[cell];
        }
    }
    return counts;
}

std::vector<PALETTEENTRY> PopularColours(const dib& d, int32_t n, int32_t shift) {
    std::vector<uint16_t> counts = CountColoursByCell(d, shift);
    std::vector<uint16_t> index(32768);
    for (size_t k = 0; k < index.size(); ++k) index[k] = static_cast<uint16_t>(k);
    SortColorCounts(counts, index, 0, 32767);
    std::vector<PALETTEENTRY> out;
    for (int32_t k = 0; k < n && k < 32768; ++k) {
        const uint32_t v = index[static_cast<size_t>(32767 - k)];
        out.push_back(PALETTEENTRY{static_cast<uint8_t>((v >> 10 & 31) << shift), static_cast<uint8_t>((v >> 5 & 31) << shift),
                                   static_cast<uint8_t>((v & 31) << shift), 0});
    }
    return out;
}

}  // namespace halvora
