// The FlateDecode filter: a strict zlib inflate first, then the tolerant fallback that keeps
// what a truncated or damaged stream still yields.
#pragma once

#include "pdf/file/filters/filter_result.h"

#include <cstdint>
#include <vector>

namespace halvora {

// Replaces sbuf with the inflated bytes. When the strict inflate fails, FlateDecodeTolerant
// runs on the unchanged input. Decoded when sbuf now holds inflated bytes.
FilterResult FlateDecode(std::vector<uint8_t>& sbuf, size_t max_output = kDefaultFilterOutputLimit);

// The fallback: a tolerant inflate of the whole buffer, then of the buffer less its last byte
// (which rescues a stream whose checksum is damaged). The first attempt with a non-empty
// output replaces the buffer (Decoded). When neither yields bytes the buffer stays as it was
// (NotDecoded); output past max_output or exhausted memory empties it (TooLarge).
FilterResult FlateDecodeTolerant(std::vector<uint8_t>& buf, size_t max_output = kDefaultFilterOutputLimit);

}  // namespace halvora
