// The PNG predictors, undone row by row in place and then packed without their tag bytes.
#include "pdf/file/filters/png_predictor.h"

#include <cstdlib>
#include <cstring>

namespace halvora {

namespace {

enum PngTag : uint8_t { kNone = 0, kSub = 1, kUp = 2, kAverage = 3, kPaeth = 4 };

uint8_t Paeth(int left, int above, int upper_left) {
    const int p = left + above - upper_left;
    const int pa = std::abs(p - left);
    const int pb = std::abs(p - above);
    const int pc = std::abs(p - upper_left);
    if (pa <= pb && pa <= pc) return static_cast<uint8_t>(left);
    if (pb <= pc) return static_cast<uint8_t>(above);
    return static_cast<uint8_t>(upper_left);
}

// row points at the first data byte; above is the restored row before it, or null for the
// first row (which then counts as zeros).
void UndoRow(uint8_t tag, uint8_t* row, const uint8_t* above, size_t row_bytes, size_t left_distance) {
    for (size_t i = 0; i < row_bytes; ++i) {
        const int left = i >= left_distance ? row[i - left_distance] : 0;
        const int up = above ? above[i] : 0;
        const int upper_left = above && i >= left_distance ? above[i - left_distance] : 0;
        int add = 0;
        switch (tag) {
        case kSub: add = left; break;
        case kUp: add = up; break;
        case kAverage: add = (left + up) / 2; break;
        case kPaeth: add = Paeth(left, up, upper_left); break;
        default: return;  // None, and tags above 4, leave the row as it is
        }
        row[i] = static_cast<uint8_t>(row[i] + add);
    }
}

}  // namespace

void UndoPngPredictor(std::span<uint8_t> data, size_t row_bytes, size_t left_distance) {
    const size_t stride = row_bytes + 1;
    const size_t rows = data.size() / stride;
    uint8_t* base = data.data();
    for (size_t r = 0; r < rows; ++r) {
        uint8_t* row = base + r * stride + 1;
        const uint8_t* above = r > 0 ? row - stride : nullptr;
        UndoRow(row[-1], row, above, row_bytes, left_distance);
    }
    // Rows move towards the front, so each destination lies at or before its source.
    for (size_t r = 0; r < rows; ++r) std::memmove(base + r * row_bytes, base + r * stride + 1, row_bytes);
}

}  // namespace halvora
