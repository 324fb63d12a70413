// The PNG predictors (row tags 0 to 4: None, Sub, Up, Average, Paeth), undone in place.
#pragma once

#include <cstdint>
#include <span>

namespace halvora {

// Rows of row_bytes + 1 bytes, each led by its tag; left_distance is the distance in bytes to
// the same byte of the pixel on the left. Afterwards the rows, without their tags, lie at
// r * row_bytes; a partial row at the end is left alone.
void UndoPngPredictor(std::span<uint8_t> data, size_t row_bytes, size_t left_distance);

}  // namespace halvora
