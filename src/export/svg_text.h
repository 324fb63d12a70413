// The text pieces of SVG output: escaped text and attribute values, colours and numbers.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace halvora {

// Text content: the code units 32 to 127 except "&", "<" and ">" stay as they are; every other
// character becomes a hexadecimal character reference of at least four upper-case digits
// ("&#x003C;", "&#x00E9;", a surrogate pair as one "&#x1F600;"). Code units XML cannot carry
// (controls other than tab, line feed and carriage return, unpaired surrogates, FFFE, FFFF)
// are left out, so the file stays well-formed.
std::string EscapeSVGText(std::u16string_view text);

// An attribute value between double quotes: as EscapeSVGText, and the quote too.
std::string EscapeSVGAttribute(std::u16string_view text);

// rgb(r,g,b) of a colour with red in the low byte.
std::string SvgRgb(uint32_t colour);

// A coordinate or length: the program's number text.
std::string SvgNumber(float value);

}  // namespace halvora
