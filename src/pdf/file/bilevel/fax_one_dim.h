// The one-dimensional fax decoder (CCITTFaxDecode with K = 0).
#pragma once

#include "pdf/file/bilevel/bilevel_bitmap.h"

#include <cstdint>
#include <span>

namespace halvora {

// Decodes Columns x Rows pixels of T.4 one-dimensional data. White pixels are 1 and black 0,
// the other way round with `inversion`; pixels the data does not reach stay 0. Lines end by
// pixel count; EOL codes (with any fill zeros before them) are skipped, and six of them in a row
// end decoding. Sizes outside the decoders' limit give an empty bitmap.
BilevelBitmap DecodeFaxOneDim(std::span<const uint8_t> data, int32_t columns, int32_t rows, bool inversion,
                              bool encoded_byte_align);

}  // namespace halvora
