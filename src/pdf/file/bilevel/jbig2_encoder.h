// Our lossless JBIG2 encoder: one generic region coded with the MQ coder (template 0, typical
// prediction), as the embedded page stream a /JBIG2Decode stream carries.
#pragma once

#include "pdf/file/bilevel/bilevel_bitmap.h"

#include <cstdint>
#include <vector>

namespace halvora {

struct Jbig2Encoded {
    std::vector<uint8_t> page;     // page information and the region, without a file header
    std::vector<uint8_t> globals;  // the shared segments: none for a generic region
};

// Codes bitmap (1 = black) losslessly; an empty bitmap gives empty data.
Jbig2Encoded EncodeJbig2Generic(const BilevelBitmap& bitmap);

// The arithmetic data of a template-0 generic region with the nominal adaptive pixels, with or
// without typical prediction, ended by the marker.
std::vector<uint8_t> EncodeGenericRegionTemplate0(const BilevelBitmap& bitmap, bool tpgdon);

}  // namespace halvora
