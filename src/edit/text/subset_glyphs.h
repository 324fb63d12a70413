// Characters an embedded TrueType subset lacks, added to it: the glyph is copied from the
// installed font the subset was made from (found by the PostScript name behind the subset
// prefix) into the program, under a free code of the font with its width and Unicode text, so
// that the page draws, measures and extracts the character as typed. The save writes the grown
// program, widths and ToUnicode map.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace halvora {

class DocumentState;
struct TPDFFont;

// The installed font's PostScript name a font record names behind its subset prefix
// ("/ABCDEF+LiberationSerif" -> "LiberationSerif"); empty for a font that is no subset.
std::string SubsetFontName(const TPDFFont& font);

// Adds ch to font fontnr and returns the code that now shows it. Nothing, with the font left as
// it was, when the font is no embedded simple symbolic TrueType program with a descriptor of its
// own, the installed font is absent or lacks the character, or no code is free.
std::optional<char16_t> AddGlyphToSubset(DocumentState& doc, int32_t fontnr, char16_t ch);

// Whether font fontnr has a code whose Unicode text is ch (a font with a Unicode map must map the
// code to it, a one-byte font needs a code below 256). An invalid font number counts as showing.
bool FontShows(DocumentState& doc, int32_t fontnr, char16_t ch);
// The code of font fontnr that shows ch and that the font's own program draws (an embedded
// subset often lacks the glyph; a font without a program of its own is drawn by a reader's full
// substitute). With grow, a subset lacking the glyph gets it (AddGlyphToSubset). Nothing when the
// font cannot draw ch.
std::optional<char16_t> DrawingCode(DocumentState& doc, int32_t fontnr, char16_t ch, bool grow);

}  // namespace halvora
