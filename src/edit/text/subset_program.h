// The program side of growing an embedded TrueType subset, shared by simple and CID fonts: the
// glyph of a character copied from the installed font the subset was made from into the
// subset's own tables, and the grown program put in place of the old one.
#pragma once

#include "pdf/content/charstring_writer.h"
#include "pdf/content/truetype_tables.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace halvora {

class DocumentState;
struct TPDFFont;

struct SubsetGlyphCopy {
    TrueTypeTables program;  // the subset's tables with the glyph added
    CopiedGlyph copied;
};

// The subset's tables with ch's glyph of the installed font named psname appended. Nothing when
// the program cannot be read, the font is not installed under that exact name or lacks ch.
std::optional<SubsetGlyphCopy> CopyInstalledGlyph(DocumentState& doc, const TPDFFont& f, const std::string& psname,
                                                  char16_t ch);

// The outline of ch in the installed font named psname, in units of which unitsperem make an em;
// nothing when the font is not installed under that exact name or lacks ch.
std::optional<GlyphOutline> InstalledOutline(DocumentState& doc, const std::string& psname, char16_t ch,
                                             double unitsperem);

// Puts the written program in place of the font's and reopens its face; the font is left as it
// was when the face does not open.
bool ReplaceSubsetProgram(DocumentState& doc, TPDFFont& f, const TrueTypeTables& program);
bool ReplaceSubsetProgram(DocumentState& doc, TPDFFont& f, std::vector<uint8_t> program);

// The width of the copied glyph in thousandths of an em.
float CopiedGlyphWidth(const SubsetGlyphCopy& copy);

// A CID TrueType subset whose codes are its CIDs (Identity-H/V): ch gets a new CID with its
// glyph, width and Unicode text, and the CID's place in the CID-to-glyph map (with /CIDToGIDMap
// /Identity, the CID is the new glyph's index). Returns the CID; nothing, with the font as it
// was, when the font's objects are not its own, it has no ToUnicode map or no CID is free.
std::optional<char16_t> AddGlyphToCidSubset(DocumentState& doc, TPDFFont& f, const std::string& psname, char16_t ch);

// A simple font with a Type 1 or bare CFF program: ch's outline from the installed font, written
// as a charstring under its standard glyph name, at the code the font's encoding gives ch or at
// an unused code named in /Differences (or, for a font using its program's own encoding, added
// to that encoding). Returns the code; nothing, with the font as it was, when the program cannot
// be grown or no code is free.
std::optional<char16_t> AddGlyphToType1Subset(DocumentState& doc, int32_t fontnr, TPDFFont& f, const std::string& psname,
                                              char16_t ch);

// Steps shared by the simple-font growers (in subset_glyphs.cpp).
// Whether code of font fontnr shows ch: a font with a Unicode map must map the code to it, a
// one-byte font needs a code below 256.
bool ShowsAs(DocumentState& doc, int32_t fontnr, char16_t code, char16_t ch);
// Whether code can get a width: a code below the first code moves the table down to start
// there, and the codes of its top end must then be unused.
bool WidthSettable(const TPDFFont& f, uint32_t code);
void SetSimpleWidth(TPDFFont& f, uint32_t code, float width);
// The Unicode text of a code, first in the ToUnicode map so that the way back from Unicode finds
// it before an older code without a glyph.
bool PutUnicodeFirst(TPDFFont& f, uint32_t code, char16_t ch);
// A code that no text uses: no width, no name of /Differences, no Unicode text of ToUnicode and
// no glyph in the program.
bool CodeUnused(TPDFFont& f, int32_t c);
// The standard glyph name of ch, else uniXXXX.
std::string GlyphNameOf(char16_t ch);
// The one-byte code the font's encoding gives ch, when that code shows ch: taking another code
// would leave this one to show the new glyph where ch is asked for.
std::optional<uint32_t> EncodedCode(DocumentState& doc, int32_t fontnr, char16_t ch);
// Gives code of a simple font its width and its Unicode text ch, and, for a code newly named in
// /Differences, the name newname. Returns the code; nothing when the ToUnicode map cannot take it.
std::optional<char16_t> SetSimpleCode(TPDFFont& f, uint32_t code, float width, char16_t ch, const std::string* newname);

}  // namespace halvora
