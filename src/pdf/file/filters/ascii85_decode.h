// The ASCII85Decode filter: groups of five base-85 digits become four bytes.
#pragma once

#include "pdf/file/filters/filter_result.h"

#include <cstdint>
#include <vector>

namespace halvora {

// Replaces sbuf with the decoded bytes. The data ends at the first "~>" (without one, the last
// byte is taken as a stray end marker); malformed text decodes to whatever it yields. Returns
// TooLarge, with sbuf emptied, only when the output would pass max_output.
FilterResult Ascii85decode(std::vector<uint8_t>& sbuf, size_t max_output = kDefaultFilterOutputLimit);

}  // namespace halvora
