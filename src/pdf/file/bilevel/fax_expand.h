// The mixed one- and two-dimensional fax decoder (CCITTFaxDecode with K > 0, lines led by EOL
// codes and a tag bit).
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace halvora {

// Decodes up to Rows lines into `output`: Rows rows of `row_bytes` = ((Columns + 31) div 32) x 4
// bytes, bottom-up as in a DIB (line 0 in the last row), pixels most significant bit first.
// With white_is_one a white pixel is 1 and black 0, otherwise the reverse; rows not decoded
// stay 0. Columns and Rows must lie in 1..65,535 (and within the decoders' pixel limit);
// otherwise output is empty and row_bytes 0. The data is read as if followed by zero bytes.
void ExpandFaxStream(std::span<const uint8_t> data, int32_t columns, int32_t rows, bool white_is_one,
                     std::vector<uint8_t>& output, int32_t& row_bytes);

}  // namespace halvora
