// The byte classes of the lexer: which characters are white space, which end a name, number or
// keyword, and the table that answers all of it with one look-up per character, for the lexer and
// for readers that walk a dictionary's plain tokens themselves.
#pragma once

#include <array>
#include <cstdint>

namespace halvora::token_bytes {

constexpr uint8_t kLF = 10;
constexpr uint8_t kCR = 13;

constexpr bool IsWhite(uint8_t c) { return c == 0 || c == 9 || c == kLF || c == 12 || c == kCR || c == ' '; }

// Where a name, number or keyword ends: white space or a delimiter; ')' and '{' belong to it.
constexpr bool EndsPlainToken(uint8_t c) {
    return IsWhite(c) || c == '%' || c == '[' || c == ']' || c == '/' || c == '(' || c == '<' || c == '>';
}

// A character that the content operand reader appends without a second look: not white, and none
// of the characters that end or open a token ("(", "<", "[", "%", "/") or pair up (">").
constexpr bool ExtendsContentToken(uint8_t c) {
    return !IsWhite(c) && c != '(' && c != '<' && c != '[' && c != '%' && c != '/' && c != '>';
}

// The classes of the plain-token scans by byte: white space, a character that ends a plain token
// (white space too), a backslash, a character that extends a content operand, a character of a
// simple token.
constexpr uint8_t kWhiteClass = 1, kEndClass = 2, kBackslashClass = 4, kContentRunClass = 8, kSimpleClass = 16;
inline constexpr std::array<uint8_t, 256> kPlainClasses = [] {
    std::array<uint8_t, 256> classes{};
    for (int c = 0; c < 256; ++c) {
        const auto byte = static_cast<uint8_t>(c);
        if (IsWhite(byte)) classes[byte] |= kWhiteClass;
        if (EndsPlainToken(byte)) classes[byte] |= kEndClass;
        if (byte == '\\') classes[byte] |= kBackslashClass;
        if (ExtendsContentToken(byte)) classes[byte] |= kContentRunClass;
        // A character of a simple token: one that neither ends a plain token nor escapes, and no
        // ')', which may close a string that broke a dictionary's end.
        if (!EndsPlainToken(byte) && byte != '\\' && byte != ')') classes[byte] |= kSimpleClass;
    }
    return classes;
}();

}  // namespace halvora::token_bytes
