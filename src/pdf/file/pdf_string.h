// Decoding of PDF string and name tokens as the lexer returns them (parentheses, escapes, hex
// digits, #xx) into 16-bit text, and the escaping of text for the body of a literal string. A
// decoded zero byte is stored as U+FFFF so that the text can be handed on zero-terminated without
// being cut.
#pragma once

#include <string>
#include <string_view>

namespace halvora {

inline constexpr char16_t kDecodedZero = 0xFFFF;

// Removes the enclosing parentheses of a literal string and its backslash line continuations.
std::u16string ohneklammerW(std::u16string_view s);
// The same for callers that hold the token's bytes.
std::string UnwrapLiteralString(std::string_view s);

// Resolves backslash escapes (\n \r \t \b \f \( \) \\ and octal escapes).
std::u16string konvertSlash(std::u16string_view s);
std::u16string konvertSlash(std::string_view s);

// Decodes a UTF-16BE text string that begins with the byte-order mark FE FF; others unchanged.
std::u16string konverttoWide(std::u16string_view s);

// Decodes a literal or hex string token completely.
std::u16string InterPretString(std::string_view ss);
std::u16string InterPretString(std::u16string_view ss);

// Digit values; any other character counts as 0.
int HexDigitValue(char16_t c);
int DecDigitValue(char16_t c);

// Decodes #xx and \ddd escapes in a name (used for base-font names).
std::u16string UnescapeName(std::string_view s);

// Bytes -> the body of a literal string, for every writer of PDF strings: backslash and
// parentheses escaped, LF CR TAB BS FF as letter escapes, every other code below 32 as exactly
// three octal digits, the rest unchanged.
std::string EscapeLiteralA(std::string_view bytes);
// The same rule on UTF-16 characters; characters from 32 up (also above 255) stay as they are.
std::u16string EscapeLiteralW(std::u16string_view text);

}  // namespace halvora
