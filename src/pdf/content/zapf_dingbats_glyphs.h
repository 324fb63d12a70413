// The built-in encoding of the ZapfDingbats font, which a ZapfDingbats font record starts with.
#pragma once

#include <array>

namespace halvora {

struct TZapfDingbatsGlyph {
    char16_t unicode;
    const char* glyphname;
    const char* octalcode;  // three octal digits
};

extern const std::array<TZapfDingbatsGlyph, 188> ZapfDingbatsGlyphTable;

}  // namespace halvora
