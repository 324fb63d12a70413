// The memory one picture read from a file may take once decoded. Sizes in a file are only
// claims (a few hundred bytes can claim gigabytes): readers check them against this budget, and
// compressed data against what it could expand to, before anything is allocated.
#pragma once

#include <cstdint>

namespace halvora {

inline constexpr uint64_t kPictureMemoryBudget = uint64_t{512} << 20;

// width x height x bytes_per_pixel is within the budget (no overflow for 32-bit sizes).
inline bool DecodedPictureFits(uint64_t width, uint64_t height, uint64_t bytes_per_pixel) {
    if (width > 0xFFFFFFFFu || height > 0xFFFFFFFFu || bytes_per_pixel > 16) return false;
    const uint64_t pixels = width * height;
    return pixels <= kPictureMemoryBudget && pixels * bytes_per_pixel <= kPictureMemoryBudget;
}

// The most bytes `coded` bytes of Deflate data can expand to: 1032 to 1, plus room for headers.
inline uint64_t MostInflatedFrom(uint64_t coded) {
    return coded > (UINT64_MAX - 4096) / 1032 ? UINT64_MAX : coded * 1032 + 4096;
}

}  // namespace halvora
