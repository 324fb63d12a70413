// Character codes of the current font record (doc.fontrecords.afont) to Unicode and back, and
// the recomputation of a text object's glyph widths. Strings hold one element per code; the
// code 0 travels as U+FFFF.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace halvora {

class DocumentState;
struct TPDFFont;
struct ttextobj;

// Each code through the font's code table, else through the character-set table from encoding
// `cod` (0 Standard, 1 MacRoman, 2 WinAnsi, 3 PDFDoc, 4 Unicode) to Unicode. Codes above 255
// pass unchanged. transformforDisplayToUnicode has no effect.
std::u16string getstrincharset0(const TPDFFont* font, std::u16string_view s, int32_t cod,
                                bool transformforDisplayToUnicode = true);
std::u16string getstrincharset0(DocumentState& doc, std::u16string_view s, int32_t cod,
                                bool transformforDisplayToUnicode = true);

// getstrincharset0 with the record's base encoding; WinAnsi without a current record.
std::u16string GetTextFromNtextW(DocumentState& doc, std::u16string_view ss);
std::u16string GetTextFromNtext(DocumentState& doc, std::u16string_view ss);
std::u16string GetTextFromNtextW(const TPDFFont* font, std::u16string_view ss);

// Codes to Unicode through the record's ToUnicode ranges (the last range holding a code
// applies); a two-unit target gives two elements. Unchanged without ranges.
std::u16string ProcessToUnicode(const TPDFFont* font, std::u16string_view ss);
std::u16string ProcessToUnicode(DocumentState& doc, std::u16string_view ss);
// Unicode back to codes through the ranges with one-unit targets.
std::u16string ProcessFROMUnicode(const TPDFFont* font, std::u16string_view ss);
std::u16string ProcessFROMUnicode(DocumentState& doc, std::u16string_view ss);

// The Unicode text of a shown text object: each code through the font's ToUnicode map where a
// range covers it, else the text of its CID (a font with an Identity CMap), else the text shown
// for it. Without a font the shown text. starts, when given, receives where the text of each code
// begins; it is left empty when the codes and the shown text do not pair one to one.
std::u16string ShownTextUnicode(const TPDFFont* font, const ttextobj& o, std::vector<size_t>* starts = nullptr);

// Codes to Unicode through the font's ToUnicode ranges, else the text of its CIDs (an Identity
// CMap without a map), else its code texts (a glyph of several letters: f_t gives "ft"), its code
// table (a blank for a code its encoding leaves without a glyph) or the glyph name of its base
// encoding; codes above 255, and a two-byte font's codes its map leaves out, pass unchanged.
// Without a font the codes themselves. starts, when given, receives where the text of each code
// begins.
std::u16string CodesToUnicode(const TPDFFont* font, std::u16string_view codes, std::vector<size_t>* starts = nullptr);

// Rewrites wids and adds of the current page object (doc.atext) from its codes and font;
// nothing when its fontnr is no valid font number.
void RenderTextWids(DocumentState& doc);

}  // namespace halvora
