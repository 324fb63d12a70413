// Allocation, filling and size checks of the packed 1-bit pictures.
#include "pdf/file/bilevel/bilevel_bitmap.h"

#include <algorithm>
#include <cstring>

namespace halvora {

bool BilevelSizeAllowed(int64_t width, int64_t height) {
    if (width < 0 || height < 0 || width > INT32_MAX || height > INT32_MAX) return false;
    return static_cast<uint64_t>(width) * static_cast<uint64_t>(height) <= kMaxBilevelPixels;
}

BilevelBitmap::BilevelBitmap(int32_t w, int32_t h, int value)
    : width(w), height(h), stride((static_cast<size_t>(w) + 7) / 8) {
    bits.assign(stride * static_cast<size_t>(h), value ? 0xFF : 0x00);
    if (value) ClearPadding();
}

void BilevelBitmap::Fill(int value) {
    std::fill(bits.begin(), bits.end(), value ? 0xFF : 0x00);
    if (value) ClearPadding();
}

void BilevelBitmap::FillSpan(int32_t y, int32_t x0, int32_t x1, int value) {
    if (x0 >= x1) return;
    uint8_t* row = Row(y);
    const int32_t first = x0 >> 3, last = (x1 - 1) >> 3;
    const uint8_t head = static_cast<uint8_t>(0xFF >> (x0 & 7));
    const uint8_t tail = static_cast<uint8_t>(0xFF << (7 - ((x1 - 1) & 7)));
    auto apply = [&](uint8_t& b, uint8_t mask) { b = value ? (b | mask) : (b & ~mask); };
    if (first == last) {
        apply(row[first], head & tail);
        return;
    }
    apply(row[first], head);
    if (last > first + 1) std::memset(row + first + 1, value ? 0xFF : 0x00, static_cast<size_t>(last - first - 1));
    apply(row[last], tail);
}

void BilevelBitmap::ClearPadding() {
    if (width % 8 == 0 || stride == 0) return;
    const uint8_t keep = static_cast<uint8_t>(0xFF << (8 - width % 8));
    for (int32_t y = 0; y < height; ++y) Row(y)[stride - 1] &= keep;
}

}  // namespace halvora
