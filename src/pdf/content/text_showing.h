// The work of one show (Tj, TJ, ' and "): the operand is cut into string pieces and number runs,
// each decoded with the selected font into codes, charset codes and display text with one
// spacing and adjustment entry per display character. Shared by the files of text showing.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace halvora {

struct TInterpState;
struct TPDFFont;

struct TShowWork {
    std::u16string codes;    // one element per character code; 0 as U+FFFF
    std::u16string charset;  // the codes through the font's code table
    std::u16string display;  // the Unicode text
    std::vector<float> spacing;     // word spacing after each display character, less TJ numbers
    std::vector<float> adjustment;  // the last TJ number after each display character
    std::vector<uint32_t> cids;     // the CID of each code, where an encoding CMap gives them
    bool hexopen = false;
    bool isarray = false;  // TJ: number runs adjust the spacing
};

// Step 3 of a show: all pieces of the operand text.
void DecodeShowOperand(TInterpState& st, TShowWork& w, std::string_view operand);

// The byte codes of a CJK code page (932, 936, 949, 950) to UTF-16; each element's low byte is
// one byte. Empty when the conversion is not available.
std::u16string ConvertCodePageText(std::u16string_view codes, int32_t codepage);

}  // namespace halvora
