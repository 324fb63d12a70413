// Text turned into the body of a PDF string: what stands between the brackets of a literal or
// hexadecimal string. Callers write the brackets themselves. A literal string's escapes are
// EscapeLiteralA and EscapeLiteralW (pdf/file/pdf_string.h).
#pragma once

#include <string>
#include <string_view>

namespace halvora {

// "\376\377", then per UTF-16 unit the octal escapes of its high and its low byte.
std::u16string EncodePDFStringUTF16Octal(std::u16string_view text);
std::u16string EncodePDFStringUTF16OctalW(std::u16string_view text);
// The same after dropping every line feed (carriage returns stay).
std::u16string EncodePDFStringUTF16OctalNoLF(std::u16string_view text);
// The characters 254 and 255, then per unit its high and its low byte, nothing escaped.
std::u16string EncodePDFStringUTF16Bytes(std::u16string_view text);
// Four upper-case hexadecimal digits per UTF-16 unit, no byte-order mark, no separators.
std::u16string EncodePDFStringHex(std::u16string_view text);

}  // namespace halvora
