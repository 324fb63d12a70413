// Our own JBIG2 decoder: a JBIG2 stream (with or without a file header) and its global segments
// in memory to one page bitmap in memory.
#pragma once

#include "pdf/file/bilevel/bilevel_bitmap.h"

#include <cstdint>
#include <optional>
#include <span>

namespace halvora {

// What one decoding may spend. The defaults suit real pages; tests and fuzzing may lower them.
struct Jbig2Limits {
    uint64_t max_bitmap_pixels = kMaxBilevelPixels;  // any one bitmap (page, region, symbol)
    uint64_t pixel_budget = uint64_t{1} << 30;       // all bitmaps made, added up (128 MiB)
    uint64_t work_budget = uint64_t{1} << 33;        // pixels drawn by symbols and patterns
};

// Decodes the segments of `globals` and then those of `file` with one set of dictionaries, and
// returns the page numbered page_number (counting composed pages from 1 in stream order) as a
// bitmap with 1 = black. pages_composed receives the number of pages composed. A page is
// composed at each end-of-page segment, and at the end of the data when none was. nullopt when
// that page was not composed. Damaged data yields what could be decoded; no input can make the
// decoder read out of bounds, allocate past its limits or run without end. When `damaged` is
// given it tells whether any segment was dropped, the data ended inside one, or the page was not
// composed.
std::optional<BilevelBitmap> DecodeJbig2File(std::span<const uint8_t> file, std::span<const uint8_t> globals,
                                             int32_t page_number, int32_t& pages_composed,
                                             const Jbig2Limits& limits = {}, bool* damaged = nullptr);

}  // namespace halvora
