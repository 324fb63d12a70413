// The RunLengthDecode filter: literal runs and repeated bytes, ended by the byte 128.
#pragma once

#include "pdf/file/filters/filter_result.h"

#include <cstdint>
#include <vector>

namespace halvora {

// Replaces sbuf with the decoded bytes. A run cut off by the end of the data keeps the bytes
// that are there. Returns TooLarge, with sbuf emptied, only when the output would pass
// max_output.
FilterResult RunLengthdecode(std::vector<uint8_t>& sbuf, size_t max_output = kDefaultFilterOutputLimit);

}  // namespace halvora
