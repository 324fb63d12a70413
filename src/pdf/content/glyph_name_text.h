// The Unicode text a glyph name stands for, beyond the names of the glyph list: programs name
// glyphs uni0041, u1D400, f_f_i (a ligature of three) or one.oldstyle (a variant of "one").
#pragma once

#include <string>
#include <string_view>

namespace halvora {

// The text of a glyph name: a suffix after the first period is dropped, the rest split at
// underscores, and each part read as a glyph-list name, as uniXXXX (groups of four hexadecimal
// digits) or as uXXXX to uXXXXXX. Empty when a part says nothing (.notdef, g123).
std::u16string GlyphNameText(std::string_view name);

}  // namespace halvora
