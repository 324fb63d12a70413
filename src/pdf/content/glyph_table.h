// The glyph tables: codes of the four single-byte PDF encodings, glyph names and Unicode values,
// and the look-ups between them that decoding, /Differences and the base-14 metrics use.
// Encoding indexes: 0 Standard, 1 MacRoman, 2 WinAnsi, 3 PDFDoc, 4 Unicode.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace halvora {

inline constexpr int kCharsetRows = 230;
inline constexpr int kUnicodeColumn = 4;

// The Latin character set as text rows: "AE 225 341 174 256 198 306 198 306" (name, then decimal
// and octal code for each encoding in index order, "# #" when not encoded there).
extern const std::array<std::string_view, kCharsetRows> LatinCharsetTable;

// The tables built from the rows: names in row order (231, the last empty) and for each row its
// code in encodings 0..3 (0 = not encoded) and its Unicode value in column 4 (0 = unknown).
struct GlyphTables {
    std::array<std::string, kCharsetRows + 1> CharsetGlyphNames;
    std::array<std::array<uint16_t, kCharsetRows + 1>, 5> CharsetCodeTable{};
};

// Builds the tables once (thread-safe); later calls return the same tables.
const GlyphTables& InitGlyphTables();
// Nothing to do: the tables live until the program ends. Kept for the start-up/shutdown pairing.
void FreeGlyphTables();

// The text before the first blank; line loses it and the blank (all of it when there is none).
std::string CutFirstWord(std::string& line);

// The code of the first row whose code in encoding from is code, given in encoding to; the code
// unchanged when no row matches or the row has no code there. Code 0 never matches.
uint16_t TranslateCharCode(uint16_t code, int32_t from, int32_t to);

// Whether a row of the character-set table has code in encoding (0 never is).
bool CodeIsEncoded(uint16_t code, int32_t encoding);

// The glyph name of the first row with code in encoding; otherwise the code as one character.
std::u16string CharCodeToGlyphName(uint16_t code, int32_t encoding);

// The code in encoding of the first row named exactly name; 0 when none or not encoded there.
uint16_t GlyphNameToCharCode(std::string_view name, int32_t encoding);

// The Unicode value of a glyph name of the glyph list; 0 when it is not there.
uint16_t GlyphNameToUnicode(std::string_view name);

// The alphabetically first glyph name with that Unicode value; empty when none.
std::string UnicodeToGlyphName(uint16_t value);

// The row of the character-set table named exactly name (-1 when none).
int32_t CharsetRowOfGlyphName(std::string_view name);

}  // namespace halvora
