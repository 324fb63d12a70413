// TIFF predictor 2: each component adds the restored component of the pixel to its left.
#include "pdf/file/filters/tiff_predictor.h"

namespace halvora {

namespace {

uint32_t GetField(const uint8_t* row, size_t bit, int bits) {
    uint32_t v = 0;
    for (int i = 0; i < bits; ++i, ++bit) v = v << 1 | (row[bit / 8] >> (7 - bit % 8) & 1u);
    return v;
}

void PutField(uint8_t* row, size_t bit, int bits, uint32_t v) {
    for (int i = bits - 1; i >= 0; --i, ++bit) {
        const auto mask = static_cast<uint8_t>(0x80u >> (bit % 8));
        if (v >> i & 1u) {
            row[bit / 8] |= mask;
        } else {
            row[bit / 8] &= static_cast<uint8_t>(~mask);
        }
    }
}

void UndoRowBytes(uint8_t* row, size_t count, size_t colors) {
    for (size_t i = colors; i < count; ++i) row[i] = static_cast<uint8_t>(row[i] + row[i - colors]);
}

void UndoRowWords(uint8_t* row, size_t count, size_t colors) {
    for (size_t i = colors; i < count; ++i) {
        uint8_t* sample = row + 2 * i;
        const uint8_t* left = sample - 2 * colors;
        const auto sum = static_cast<uint16_t>((sample[0] << 8 | sample[1]) + (left[0] << 8 | left[1]));
        sample[0] = static_cast<uint8_t>(sum >> 8);
        sample[1] = static_cast<uint8_t>(sum);
    }
}

void UndoRowFields(uint8_t* row, size_t columns, size_t colors, int bits) {
    const uint32_t mask = (uint32_t{1} << bits) - 1;
    const size_t fields = columns * colors;
    for (size_t f = colors; f < fields; ++f) {
        const size_t bit = f * static_cast<size_t>(bits);
        const uint32_t left = GetField(row, bit - colors * static_cast<size_t>(bits), bits);
        PutField(row, bit, bits, (GetField(row, bit, bits) + left) & mask);
    }
}

}  // namespace

void UndoTiffPredictor(std::span<uint8_t> data, size_t row_bytes, size_t columns, size_t colors, int bits) {
    const size_t rows = data.size() / row_bytes;
    for (size_t r = 0; r < rows; ++r) {
        uint8_t* row = data.data() + r * row_bytes;
        if (bits == 8) {
            UndoRowBytes(row, columns * colors, colors);
        } else if (bits == 16) {
            UndoRowWords(row, columns * colors, colors);
        } else {
            UndoRowFields(row, columns, colors, bits);
        }
    }
}

}  // namespace halvora
