// The program side of growing an embedded TrueType subset, shared by simple and CID fonts: the
// glyph of a character copied from the installed font the subset was made from into the
// subset's own tables, and the grown program put in place of the old one.
#pragma once

#include "pdf/content/truetype_tables.h"

#include <optional>
#include <string>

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

// Puts the written program in place of the font's and reopens its face; the font is left as it
// was when the face does not open.
bool ReplaceSubsetProgram(DocumentState& doc, TPDFFont& f, const TrueTypeTables& program);

// The width of the copied glyph in thousandths of an em.
float CopiedGlyphWidth(const SubsetGlyphCopy& copy);

// A CID TrueType subset whose codes are its CIDs (Identity-H/V): ch gets a new CID with its
// glyph, width and Unicode text, and the CID's place in the CID-to-glyph map (with /CIDToGIDMap
// /Identity, the CID is the new glyph's index). Returns the CID; nothing, with the font as it
// was, when the font's objects are not its own, it has no ToUnicode map or no CID is free.
std::optional<char16_t> AddGlyphToCidSubset(DocumentState& doc, TPDFFont& f, const std::string& psname, char16_t ch);

}  // namespace halvora
