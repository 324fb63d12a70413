// Conversions between the three forms in which the pre-pass carries PDF strings: the body of a
// literal string with its escapes, hexadecimal text, and raw bytes. Byte strings are std::string
// with one char per byte; none of these touches the pre-pass buffer. Escaping a literal body is
// the reader's and writer's one routine (pdf/file/pdf_string.h).
#pragma once

#include <string>
#include <string_view>

namespace halvora {

// "(...)" -> its body: the outer parentheses go, and a backslash followed by CR or LF goes
// together with the whole run of CR and LF after it. Anything not starting with "(" (or shorter
// than two characters) comes back unchanged.
std::string StripLiteralParens(std::string_view token);

// A literal body -> bytes: \n \r \t \b \f \\ \( \), one to three octal digits (low eight bits
// kept), and a backslash before any other character gives that character alone.
std::string UnescapeLiteral(std::string_view body);
// The same rules; kept as its own name because the security handler decodes its byte fields
// (/O, /U, /ID) through it.
std::string UnescapeLiteralBytes(std::string_view body);

// Two upper-case hexadecimal digits per byte.
std::string BytesToHex(std::string_view bytes);
// One byte per pair of hexadecimal digits (either case); every other character is skipped, also
// between the two digits of a pair; an odd final digit is completed with 0.
std::string HexToChars(std::string_view text);

// When rawToken starts with "<": text without its first character, decoded like HexToChars,
// with a zero byte written as the four characters "\000". Otherwise text unchanged.
std::string HexToCharsNulEscaped(std::string_view rawToken, std::string_view text);
// Like HexToCharsNulEscaped, and a backslash byte becomes two backslashes, so that the result can
// go through UnescapeLiteralBytes.
std::string HexToCharsBackslashEscaped(std::string_view rawToken, std::string_view text);

// One UTF-16 unit per byte, and back (the low byte of each unit).
std::u16string BytesToChars(std::string_view bytes);
std::string CharsToBytes(std::u16string_view chars);

}  // namespace halvora
