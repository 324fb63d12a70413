// The MMR decoder of JBIG2 generic regions, collective symbol bitmaps and gray-scale planes.
#pragma once

#include "pdf/file/bilevel/bilevel_bitmap.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace halvora {

// Decodes exactly Rows rows of MMR data into `output` (packed rows of ceil(Columns / 8) bytes,
// 1 = black). A row that meets the end of the data still counts, so data that ends early still
// yields Rows rows. `consumed` is the number of data bytes used, a partly used last byte
// counted whole, including the end-of-facsimile-block code when one follows the last row.
// Returns one more than the number of rows decoded; sizes outside the decoders' limit decode
// nothing and return 1.
int32_t DecodeMmrBitmap(std::span<const uint8_t> data, std::vector<uint8_t>& output, int32_t columns, int32_t rows,
                        bool byte_align, size_t& consumed);

// The same, as a bitmap of Columns x Rows (1 = black); an empty bitmap for refused sizes.
BilevelBitmap DecodeMmrToBitmap(std::span<const uint8_t> data, int32_t columns, int32_t rows, size_t& consumed);

}  // namespace halvora
