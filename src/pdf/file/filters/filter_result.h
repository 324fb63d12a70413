// What a stream filter reports, and the output limit every expanding filter honours so that a
// small hostile stream cannot inflate into gigabytes.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace halvora {

enum class FilterResult {
    Decoded,     // the buffer now holds the decoded bytes
    NotDecoded,  // the data could not be decoded; the buffer is as it was
    TooLarge,    // the output would pass the limit (or memory ran out); the buffer is now empty
};

// Decoded lengths travel on as signed 32-bit lengths, so no output may reach 2 GiB.
inline constexpr size_t kFilterOutputCeiling = 0x7FFFFFFF;
// Large enough for an A0 page scanned at 300 dpi in RGB, small enough to stop a bomb early.
inline constexpr size_t kDefaultFilterOutputLimit = size_t{512} << 20;

inline size_t ClampFilterOutputLimit(size_t limit) { return std::min(limit, kFilterOutputCeiling); }

// Empties the caller's buffer for a result that passed the limit, so no partial bomb output
// lingers in memory.
inline FilterResult DiscardTooLarge(std::vector<uint8_t>& sbuf) {
    std::vector<uint8_t>().swap(sbuf);
    return FilterResult::TooLarge;
}

}  // namespace halvora
