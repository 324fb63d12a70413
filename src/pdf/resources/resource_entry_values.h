// Small readers shared by the graphics-resource readers: where an entry's value object lies and
// tolerant number conversion.
#pragma once

#include "model/parsed_object_stack.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace halvora {

class DocumentState;


// A number token as a finite real; false when it does not convert.
bool TokenToReal(std::string_view token, float& value);

// Converts up to out.size() tokens starting at token `first`; stops at the first token that does
// not convert or at the end of the entry. Returns how many values were stored.
size_t ReadEntryNumbers(const TDirEntry& e, size_t first, std::span<float> out);

}  // namespace halvora
