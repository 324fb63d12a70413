// The glyph of a character code in a font record's FreeType face: the look-up rules for CID
// fonts, symbolic and non-symbolic simple fonts and glyph names, shared by painting and by the
// outline collection of text editing; and where glyph i of a text run stands.
#pragma once

#include <cstddef>
#include <cstdint>

namespace halvora {

struct TPDFFont;
struct ttextobj;

// The text-space x of glyph i's origin: the show's offset plus the advances before it.
double GlyphOffset(const ttextobj& o, size_t i);

// The glyph index of code in the font's face (0 when the face lacks it or none is loaded).
uint32_t GlyphIndexForCode(TPDFFont& font, uint16_t code);

// In-place: the code in i becomes a glyph index of the font's face; with retten the fall-backs
// (glyph name of the base encoding, Mac Roman charmap, code-th entry of the charmap) are tried.
void GetType1GlyphCodeForCharCode(TPDFFont& font, int32_t& i, bool retten);

}  // namespace halvora
