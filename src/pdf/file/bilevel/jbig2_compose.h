// Combining one bitmap onto another with the JBIG2 combination operators.
#pragma once

#include "pdf/file/bilevel/bilevel_bitmap.h"

#include <cstdint>

namespace halvora {

enum Jbig2Combination : int { kCombineOr = 0, kCombineAnd = 1, kCombineXor = 2, kCombineXnor = 3, kCombineReplace = 4 };

// Combines src onto dst with its top-left pixel at (x, y); the parts outside dst are dropped.
// Operators beyond REPLACE act as OR.
void Jbig2Compose(BilevelBitmap& dst, const BilevelBitmap& src, int64_t x, int64_t y, int op);

}  // namespace halvora
