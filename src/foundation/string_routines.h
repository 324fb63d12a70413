// Small text conversions shared by the whole program: decimal separators, zero padding and the
// low-byte reduction of UTF-16 texts.
#pragma once

#include <string>
#include <string_view>

namespace halvora {

// Puts "0" in front until the text has at least four characters ("7" -> "0007").
std::string PadToFourDigits(std::string_view text);
// Every "," becomes ".".
std::string CommaToPoint(std::string_view text);
// "," and "." change places in one pass ("1.234,5" -> "1,234.5").
std::string SwapCommaPoint(std::string_view text);
// One byte per UTF-16 unit: its low eight bits, with no code-page conversion.
std::string WideToByteString(std::u16string_view text);

}  // namespace halvora
