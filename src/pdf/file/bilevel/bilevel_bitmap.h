// The packed 1-bit picture that the bi-level decoders hand over, and the size limit every
// decoder applies before it allocates one from sizes read out of a file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace halvora {

// 256 megapixels (32 MiB packed): an A0 page at 300 dpi or an A3 page at 600 dpi fits, while a
// hostile header cannot make a decoder allocate gigabytes.
inline constexpr uint64_t kMaxBilevelPixels = uint64_t{1} << 28;

// True for sizes a decoder may allocate: both sides at least 0, below 2^31, and at most
// kMaxBilevelPixels pixels in all.
bool BilevelSizeAllowed(int64_t width, int64_t height);

// Rows top to bottom, pixels most significant bit first, each row `stride` bytes with the
// unused low bits of its last byte kept at 0. What a 1 bit means is said by the decoder that
// made the bitmap.
struct BilevelBitmap {
    int32_t width = 0;
    int32_t height = 0;
    size_t stride = 0;
    std::vector<uint8_t> bits;

    BilevelBitmap() = default;
    // The size must have passed BilevelSizeAllowed; every pixel starts as `value`.
    BilevelBitmap(int32_t w, int32_t h, int value = 0);

    uint8_t* Row(int32_t y) { return bits.data() + static_cast<size_t>(y) * stride; }
    const uint8_t* Row(int32_t y) const { return bits.data() + static_cast<size_t>(y) * stride; }

    // Pixels outside the bitmap read as 0; writes outside it are ignored.
    int Get(int64_t x, int64_t y) const {
        if (x < 0 || y < 0 || x >= width || y >= height) return 0;
        return Row(static_cast<int32_t>(y))[x >> 3] >> (7 - (x & 7)) & 1;
    }
    void Set(int64_t x, int64_t y, int value) {
        if (x < 0 || y < 0 || x >= width || y >= height) return;
        uint8_t& b = Row(static_cast<int32_t>(y))[x >> 3];
        const uint8_t mask = static_cast<uint8_t>(0x80 >> (x & 7));
        b = value ? (b | mask) : (b & ~mask);
    }
    void Fill(int value);
    // Sets pixels [x0, x1) of row y (already clipped by the caller to the row).
    void FillSpan(int32_t y, int32_t x0, int32_t x1, int value);
    // Clears the padding bits behind the last pixel of every row, so that rows compare by bytes.
    void ClearPadding();
};

}  // namespace halvora
