// Changing the characters of one text run without a dialog: the run's operand is written anew
// from its codes in the form it had (literal, hex, or a TJ array with its per-glyph numbers), and
// the byte offsets of the page's later records follow, so that typing need not interpret the
// whole page. Also the deletion of characters and of the strings of marked runs.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace halvora {

class DocumentState;
struct ttext;

// The literal-string byte rule: "(", ")" and "\" get a "\" in front, a byte below 32 is written
// as "\" and three octal digits, every other byte as it is.
void AppendLiteralByte(std::string& out, uint8_t b);

// A TJ array operand "[...]" for codes in the string form of smode, with widths[k] the number
// after glyph k and firstmove a number in front of the first glyph.
std::string ShowArrayText(std::u16string_view codes, std::span<const float> widths, float firstmove, uint8_t smode);

// The TJ numbers in front of a run's first glyph, in thousandths of text space (0 unless its
// operand is an array that opens with numbers): a rewrite keeps them so the run keeps its place.
float LeadingMove(const ttext& t);

// Writes run objtoset's operand anew from newtext (one code per glyph, U+FFFF for code 0) with
// nwidths[k] the TJ number after glyph k and firstmove a TJ number before the first glyph. A Tj,
// ' or " operand that needs numbers becomes a TJ array. Unless donotinterpret, marks the document
// modified and moves the offsets of the page's records at or after the run's operator. False
// (after message 53 for undecoded content) when nothing changed.
bool SetNewText(DocumentState& doc, int32_t objtoset, std::u16string_view newtext, std::span<const float> nwidths,
                bool donotinterpret, float firstmove);

// Removes count glyphs from pos of run obj (its three strings and its width lists) and writes it.
bool DelCharacters(DocumentState& doc, int32_t obj, int32_t pos, int32_t count, bool donotinterpretnew);
bool DelOneCharacter(DocumentState& doc, int32_t obj, int32_t pos, bool donotinterpretnew);

// The width of glyph pos of run obj on the page (0 without widths or outside the run).
float Zeichenbreite(const DocumentState& doc, int32_t obj, int32_t pos);
// The Unicode value of the character right of caret position pos (-1 before the first), -1 when
// there is none.
int32_t GetZeichen(DocumentState& doc, int32_t obj, int32_t pos);

// Every string of the runs of the current page marked deletethis becomes "()"; the page is left
// for the caller to interpret. False when the page cannot be edited.
bool DeleteMarkedTexts(DocumentState& doc);

}  // namespace halvora
