// The Adobe Glyph List: glyph names with their Unicode values, sorted by name, for the look-ups
// between glyph names and Unicode.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace halvora {

struct TGlyphUnicodePair {
    std::string_view name;
    uint16_t unicode;
};

// 4,281 pairs in ascending byte order of the names; a name with several values has its first.
extern const std::array<TGlyphUnicodePair, 4281> GlyphUnicodeList;

}  // namespace halvora
