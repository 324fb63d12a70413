// The Group 4 fax decoder (CCITTFaxDecode with K < 0).
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace halvora {

// Decodes T.6 rows into `output`: each row ceil(Columns / 8) bytes, pixels most significant bit
// first, 1 = black; output.size() is the byte count. Returns one more than the number of rows
// decoded. Decoding stops after Rows rows or where the data ends (a row cut short is not
// kept); an EOL in place of a mode code restarts the row, so the end-of-block pair changes
// nothing. Storage stops at the decoders' pixel limit.
int32_t DecodeFaxGroup4(std::span<const uint8_t> data, std::vector<uint8_t>& output, int32_t columns, int32_t rows,
                        bool encoded_byte_align);

}  // namespace halvora
