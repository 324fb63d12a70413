// Combining one bitmap onto another with the JBIG2 combination operators.
#pragma once

#include "pdf/file/bilevel/bilevel_bitmap.h"

#include <cstdint>

namespace halvora {

enum Jbig2Combination : int { kCombineOr = 0, kCombineAnd = 1, kCombineXor = 2, kCombineXnor = 3, kCombineReplace = 4 };

// Combines src onto dst with its top-left pixel at (x, y); the parts outside dst are dropped.
// Operators beyond REPLACE act as OR.
void Jbig2Compose(BilevelBitmap& dst, const BilevelBitmap& src, int64_t x, int64_t y, int op);

// What Jbig2Compose of src onto dst costs at most, in pixels: the rows it combines, each
// charged its whole bytes and one more, so that thin bitmaps are not drawn for free.
inline uint64_t Jbig2ComposeWork(const BilevelBitmap& dst, const BilevelBitmap& src) {
    const uint64_t rows = static_cast<uint64_t>(src.height < dst.height ? src.height : dst.height);
    const uint64_t bytes = (src.stride < dst.stride ? src.stride : dst.stride) + 1;
    return rows * bytes * 8 + 1;
}

}  // namespace halvora
