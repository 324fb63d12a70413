// Byte-wise combination: each destination byte takes the eight source bits that land on it,
// shifted into place, and only the bits inside the source's clipped span change.
#include "pdf/file/bilevel/jbig2_compose.h"

#include <algorithm>

namespace halvora {

namespace {

// Eight source bits starting at bit position p of the row (p may lie before the row).
inline uint8_t SourceByte(const uint8_t* row, size_t stride, int64_t p) {
    const int64_t byte = p >> 3;  // floor
    const int shift = static_cast<int>(p & 7);
    auto at = [&](int64_t i) -> uint32_t { return i >= 0 && i < static_cast<int64_t>(stride) ? row[i] : 0; };
    return static_cast<uint8_t>((at(byte) << 8 | at(byte + 1)) >> (8 - shift));
}

inline uint8_t Apply(uint8_t d, uint8_t s, int op) {
    switch (op) {
        case kCombineAnd: return d & s;
        case kCombineXor: return d ^ s;
        case kCombineXnor: return static_cast<uint8_t>(~(d ^ s));
        case kCombineReplace: return s;
        default: return d | s;
    }
}

}  // namespace

void Jbig2Compose(BilevelBitmap& dst, const BilevelBitmap& src, int64_t x, int64_t y, int op) {
    const int64_t x0 = std::max<int64_t>(x, 0), x1 = std::min<int64_t>(x + src.width, dst.width);
    const int64_t y0 = std::max<int64_t>(y, 0), y1 = std::min<int64_t>(y + src.height, dst.height);
    if (x0 >= x1 || y0 >= y1) return;
    const int64_t first_byte = x0 >> 3, last_byte = (x1 - 1) >> 3;
    for (int64_t dy = y0; dy < y1; ++dy) {
        uint8_t* d = dst.Row(static_cast<int32_t>(dy));
        const uint8_t* s = src.Row(static_cast<int32_t>(dy - y));
        for (int64_t b = first_byte; b <= last_byte; ++b) {
            const int64_t lo = std::max<int64_t>(b * 8, x0), hi = std::min<int64_t>(b * 8 + 8, x1);
            const uint8_t mask = static_cast<uint8_t>((0xFF >> (lo - b * 8)) & (0xFF << (b * 8 + 8 - hi)));
            const uint8_t sv = SourceByte(s, src.stride, b * 8 - x);
            d[b] = static_cast<uint8_t>((d[b] & ~mask) | (Apply(d[b], sv, op) & mask));
        }
    }
}

}  // namespace halvora
