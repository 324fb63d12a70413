// Our Group 4 fax encoder (T.6): a bi-level picture to the code stream that a /CCITTFaxDecode
// stream or inline image with K -1 carries, ended by the end-of-facsimile-block mark.
#pragma once

#include "pdf/file/bilevel/bilevel_bitmap.h"

#include <cstdint>
#include <vector>

namespace halvora {

// Codes every row of bitmap (1 = black, as BlackIs1 false decodes it) against the row above it,
// the first against an all-white row, then the end-of-block mark; the last byte is filled with
// 0 bits. T.6 leaves the encoder no choice, so the bytes are those of any other T.6 encoder that
// pads the same way. An empty bitmap gives the mark alone.
std::vector<uint8_t> EncodeFaxGroup4(const BilevelBitmap& bitmap);

}  // namespace halvora
