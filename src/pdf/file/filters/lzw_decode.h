// The LZWDecode filter: variable-width codes of 9 to 12 bits, most significant bit first.
#pragma once

#include "pdf/file/filters/filter_result.h"

#include <cstdint>
#include <vector>

namespace halvora {

// Replaces buf with the decoded bytes. early_change is /EarlyChange: 1 widens the codes one
// entry before the table reaches the next power of two, 0 when it reaches it. Malformed codes
// decode to whatever they yield. Returns TooLarge, with buf emptied, only when the output would
// pass max_output.
FilterResult LzwDecodeBuffer(std::vector<uint8_t>& buf, int32_t early_change,
                             size_t max_output = kDefaultFilterOutputLimit);

}  // namespace halvora
