// Conversion between the character codes of a font and Unicode: codes to Unicode for showing,
// copying, searching and exporting text, and Unicode back to codes (optionally as the body of a
// PDF literal string) for text written into page content. Strings hold one unit per code; code 0
// travels as U+FFFF. The "#" escaped form writes control characters as "#" and three octal
// digits and "#" as "##", so that any text can pass through a text field.
#pragma once

#include "pdf/content/char_code.h"
#include "model/page_object.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace halvora {

class DocumentState;
struct TPDFFont;

// The codes in Unicode through font fontnr (made the current font); unchanged when fontnr is no
// valid font number. With escapes the result is "#" escaped.
std::u16string MakeUpStr2tt2W(DocumentState& doc, int32_t fontnr, std::u16string_view codes, bool escapes);
// The codes of text record t through its font (a two-byte font: its shown text where no map
// covers a code).
std::u16string MakeUpStr2tt2W(DocumentState& doc, const ttext& t, bool escapes);
// The Unicode text of record t as MakeUpStr2tt2W gives it, and where the text of each of its codes
// starts (left empty when the codes and the text do not pair one to one).
std::u16string RecordUnicode(DocumentState& doc, const ttext& t, std::vector<size_t>& starts);
// The text of record t as text extraction reads it (exports, copying, searching): its Unicode text
// with a blank wherever a move, not a space glyph, parts two words. Not for editing: the blanks
// have no codes.
std::u16string ExtractedText(DocumentState& doc, const ttext& t);
// The same text cut at those moves: each piece with the advance along the base line (text space,
// as the run's matrix scales it) at which its first code starts. One piece when nothing parts the
// words or the codes and the text do not pair.
struct ExtractedPiece {
    double advance = 0;
    std::u16string text;
};
std::vector<ExtractedPiece> ExtractedPieces(DocumentState& doc, const ttext& t);
// As MakeUpStr2tt2W after reading s as codes: mode 2 (from a hex string) takes each unit as a
// code, any other mode decodes s's backslash escapes first (the body of a literal string).
std::u16string MakeUpStr2tt2(DocumentState& doc, int32_t fontnr, std::u16string_view s, int32_t mode, bool escapes);

// Unicode text (with escapes: "#" escaped) to the codes of font fontnr (-1: the text itself);
// with forfile escaped as the body of a literal string, one unit per byte.
std::u16string DeMakeUpStrtt2tt2(DocumentState& doc, std::u16string_view text, bool forfile, int32_t fontnr,
                                 bool escapes);

// Unicode text as the bytes of a Windows code page (932, 936, 949, 950, 1251, 1252), one unit per
// byte; with code page 0 through the current font's ToUnicode map when it has one.
std::u16string InterpretinCodePage(DocumentState& doc, std::u16string_view text, int32_t codepage);

// The two directions for one font record (nullptr: no mapping); CodesToUnicode is in
// pdf/content/char_code.h.
std::u16string UnicodeToCodes(const TPDFFont* font, std::u16string_view text);

// The "#" escaped form and back (an escape cut off at the end gives nothing).
std::u16string RauteEncode(std::u16string_view text);
std::u16string RauteDecode(std::u16string_view text);
// The body of a literal string, one unit per code (U+FFFF as code 0): "\", "(" and ")" escaped,
// units below 32 as "\" and three octal digits.
std::u16string LiteralStringBody(std::u16string_view codes);

}  // namespace halvora
