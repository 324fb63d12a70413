// Latin ligature characters (U+FB00 to U+FB06) as the letters they stand for: fonts draw "ffi"
// as one glyph, readers search and copy the three letters.
#pragma once

#include <string>
#include <string_view>

namespace halvora {

// The text with every Latin ligature replaced by its letters; other characters as they are.
std::u16string ExpandLigatures(std::u16string_view text);

// Whether the text holds a Latin ligature, so that callers copy only when needed.
bool HasLigature(std::u16string_view text);

}  // namespace halvora
