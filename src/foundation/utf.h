// Conversions between the UTF-16 texts of the user interface and UTF-8 for files and terminals.
#pragma once

#include <string>
#include <string_view>

namespace halvora {

// Unpaired surrogates become U+FFFD.
std::string ToUtf8(std::u16string_view text);
// Invalid sequences become U+FFFD.
std::u16string FromUtf8(std::string_view text);
// One UTF-16 unit per byte (Latin-1), as tokens of the lexer are read.
std::u16string Latin1ToUtf16(std::string_view bytes);
// The low byte of each UTF-16 unit: names and tokens read one unit per byte go back to their bytes.
std::string Utf16ToLatin1(std::u16string_view text);
// Appends code point c to s as UTF-16.
void AppendCodePoint(std::u16string& s, char32_t c);

}  // namespace halvora
