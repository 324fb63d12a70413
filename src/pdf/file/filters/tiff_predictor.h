// TIFF predictor 2 (horizontal differencing), undone in place.
#pragma once

#include <cstdint>
#include <span>

namespace halvora {

// Rows of row_bytes bytes without tags; every component of every pixel after the first adds
// the restored component to its left, modulo 2^bits. Components are bit fields of 1 to 16 bits,
// most significant bit first (16-bit samples big-endian).
void UndoTiffPredictor(std::span<uint8_t> data, size_t row_bytes, size_t columns, size_t colors, int bits);

}  // namespace halvora
