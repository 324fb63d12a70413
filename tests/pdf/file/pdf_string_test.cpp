// Tests of the decoding of PDF string and name tokens into 16-bit text, and of the escaping of
// literal string bodies.
#include "pdf/file/pdf_string.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

using namespace std::string_literals;

namespace halvora {
namespace {

// The input is a whole token with its delimiters, held as raw bytes; the expected text is in
// UTF-16 units, so one unit may exceed a byte.
struct DecodeCase {
    std::string input;
    std::u16string expected;
};

// Makes failure messages readable: bytes outside 32 to 126 come out in hex, so a byte FE followed
// by A prints as <FE>A.
std::string Printable(const std::string& s) {
    std::string out;
    for (const char c : s) {
        // Where char is signed, FE would be negative and print as FFFFFFFE, so the byte is widened
        // without its sign.
        const auto b = static_cast<unsigned char>(c);
        if (b >= 32 && b < 127) {
            out += c;
        } else {
            char hex[8];
            snprintf(hex, sizeof hex, "<%02X>", b);
            out += hex;
        }
    }
    return out;
}

// An octal escape takes at most three digits, so \1012 is \101 (65, "A") followed by a plain "2".
// Its value is not cut to a byte: \777 gives 511, U+01FF. Code 0 comes out as U+FFFF. A missing
// closing bracket is tolerated, and a lone "(" stays as text.
TEST(PdfStringInterPretString, DecodesLiteralStrings) {
    const std::vector<DecodeCase> cases = {
        {"(Hello\\nWorld)", u"Hello\nWorld"},
        {"(\\101\\102C)", u"ABC"},
        {"(\\1012)", u"A2"},
        {"(\\7x)", u"\u0007x"},
        {"(\\0)", u"\uFFFF"},
        {"(\\000\\0001)", u"\uFFFF\uFFFF1"},
        {"(\\777)", u"\u01FF"},
        {"(\\53\\5)", u"+\u0005"},
        {"(\\12\\\\)", u"\n\\"},
        {"(\\r\\t\\b\\f\\(\\)\\\\)", u"\r\t\b\f()\\"},
        {"(\\q\\ )", u"q "},
        {"(a\\))", u"a)"},
        {"(a\\\\)", u"a\\"},
        {"(a (b) c)", u"a (b) c"},
        // A backslash before an end of line continues the line; an escaped backslash does not.
        {"(line\\\nnext)", u"linenext"},
        {"(line\\\r\nnext)", u"linenext"},
        {"(egesta\\\rs.\\rNulla)", u"egestas.\rNulla"},
        {"(two\\\n\nlines)", u"two\nlines"},
        {"(a\\\\\nb)", u"a\\\nb"},
        {"()", u""},
        {"(", u"("},
        {"(abc", u"abc"},
        {"(\x80\xff)", u"\u0080\u00ff"},
        {"(trailing\\", u"trailing"},
        {"plain", u"plain"},
    };
    for (const auto& c : cases) EXPECT_EQ(InterPretString(c.input), c.expected) << Printable(c.input);
}

// An odd last digit is padded with 0: 414 reads as 41 40, "A@". After the mark FEFF, bytes pair up
// high byte first.
TEST(PdfStringInterPretString, DecodesHexStrings) {
    const std::vector<DecodeCase> cases = {
        {"<48656C6C6F>", u"Hello"},
        {"<48656c6c6f>", u"Hello"},
        {"<414>", u"A\u0040"},
        {"<4100>", u"A\uFFFF"},
        {"<4G>", u"@"},  // a non-digit counts as 0
        {"<>", u""},
        {"<FEFF>", u""},
        {"<FEFF00480069>", u"Hi"},
        {"<FEFF004800>", u"H"},  // a trailing odd byte is dropped
        {"<FEFF6C34>", u"\u6C34"},
        {"<FEFFD83DDE00>", u"\xD83D\xDE00"},  // surrogates pass through as two characters
        {"<FEFF0000>", u"\uFFFF"},
        {"<FFFE0041>", u"\u00FF\u00FE\uFFFF\u0041"},  // no byte-order mark: bytes as they are
    };
    for (const auto& c : cases) EXPECT_EQ(InterPretString(c.input), c.expected) << c.input;
}

// Escapes are resolved before the byte-order mark is looked for, so \376\377 counts as FE FF. An
// escaped bracket can likewise supply the low byte of a pair: 00 28 is "(".
TEST(PdfStringInterPretString, DecodesUtf16LiteralStrings) {
    const std::vector<DecodeCase> cases = {
        {"(\\376\\377\\000A)", u"A"},
        {"(\xfe\xff\\000H\\000i)", u"Hi"},
        {"(\xfe\xff\x6c\x34)", u"\u6C34"},
        {"(\xfe\xff\\000\\000)", u"\uFFFF"},
        {"(\xfe\xff)", u""},
        {"(\xfe\xff\\000\\()", u"("},
    };
    for (const auto& c : cases) EXPECT_EQ(InterPretString(c.input), c.expected) << Printable(c.input);
    EXPECT_EQ(InterPretString(u"<FEFF0041>"), u"A");
}

// The stages are checked one by one. Unwrapping drops line continuations only when the text opens
// with a bracket, and leaves other escapes such as \n for the next stage. Here a whole run of line
// ends after the backslash goes.
TEST(PdfStringSteps, UnwrapAndConvertAlone) {
    EXPECT_EQ(ohneklammerW(u"(abc\\\r\ndef)"), u"abcdef");
    EXPECT_EQ(ohneklammerW(u"(abc\\\n\n\rdef)"), u"abcdef");
    EXPECT_EQ(ohneklammerW(u"(a\\nb)"), u"a\\nb");
    EXPECT_EQ(ohneklammerW(u"abc"), u"abc");
    EXPECT_EQ(ohneklammerW(u"abc\\\ndef"), u"abc\\\ndef");
    EXPECT_EQ(ohneklammerW(u"(x"), u"x");
    EXPECT_EQ(ohneklammerW(u"("), u"(");
    EXPECT_EQ(UnwrapLiteralString("(abc\\\r\ndef)"), "abcdef");
    EXPECT_EQ(UnwrapLiteralString("(\xfe\xff)"), "\xfe\xff");

    EXPECT_EQ(konvertSlash(u"\\101\\"), u"A");
    EXPECT_EQ(konvertSlash("\\0010"), u"\u00010");
    EXPECT_EQ(konvertSlash("a\\\\101"), u"a\\101");

    // Each input unit stands for one byte, with U+FFFF standing for a zero byte. Without FE FF in
    // front, the text is returned unchanged. Of a high unit only the low eight bits count: 01FF
    // with 0041 gives FF41.
    EXPECT_EQ(konverttoWide(u"\u00FE"), u"\u00FE");
    EXPECT_EQ(konverttoWide(u"\u00FF\u00FE\u0041"), u"\u00FF\u00FE\u0041");
    EXPECT_EQ(konverttoWide(u"\u00FE\u00FF\uFFFF\u0041"), u"A");
    EXPECT_EQ(konverttoWide(u"\u00FE\u00FF\u0041\uFFFF"), u"\u4100");
    EXPECT_EQ(konverttoWide(u"\u00FE\u00FF\u01FF\u0041"), u"\uFF41");
}

TEST(PdfStringDigits, ValuesOfDigits) {
    const std::u16string hexDigits = u"0123456789abcdefABCDEF";
    const std::vector<int> hexValues = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 10, 11, 12, 13, 14, 15};
    for (size_t i = 0; i < hexDigits.size(); ++i) EXPECT_EQ(HexDigitValue(hexDigits[i]), hexValues[i]);
    // These are mostly the neighbours of the digit ranges, where an off-by-one comparison would
    // show; the loop also visits the literal's terminating null.
    for (const char16_t c : u"gG/:@`\uFF10\u0000 ") EXPECT_EQ(HexDigitValue(c), 0);
    for (char16_t c = '0'; c <= '9'; ++c) EXPECT_EQ(DecDigitValue(c), c - '0');
    for (const char16_t c : u"aA/: \u0660") EXPECT_EQ(DecDigitValue(c), 0);
}

// In names a backslash takes three decimal digits, not octal: \066 is 66, "B". An escape cut short
// by the end of the name is dropped, and a zero code stays U+0000, unlike in strings.
TEST(PdfStringUnescapeName, DecodesHashAndBackslashEscapes) {
    const std::vector<DecodeCase> cases = {
        {"Arial#20Bold", u"Arial Bold"},
        {"A\\066B", u"ABB"},
        {"#41#42", u"AB"},
        {"#e4", u"\u00E4"},
        {"A#zz", u"A\u0000"s},
        {"A\\x9yB", u"AZB"},  // non-digits count as 0: 090
        {"A\\999", u"A\u03E7"},
        {"Name#4", u"Name"},
        {"Name#", u"Name"},
        {"Name\\06", u"Name"},
        {"/Times-Roman", u"/Times-Roman"},
        {"", u""},
    };
    for (const auto& c : cases) EXPECT_EQ(UnescapeName(c.input), c.expected) << c.input;
}

// One rule for every writer of literal strings: the byte form and the UTF-16 form agree on every
// code below 256, and the UTF-16 form keeps characters above 255.
TEST(PdfStringEscapeLiteral, EscapesBracketsBackslashAndControlCodes) {
    // The s suffix keeps the embedded null, which a plain literal would end at. Codes from 7F up
    // pass unescaped.
    const std::pair<std::string, std::string> cases[] = {
        {"a(b)c\\", "a\\(b\\)c\\\\"},
        {"\n\r\t\b\f", "\\n\\r\\t\\b\\f"},
        {"\x01\x0B\x1B\x1F"s + "\0"s, "\\001\\013\\033\\037\\000"},
        {"\xE9 \x7F\x80\xFF", "\xE9 \x7F\x80\xFF"},
        {"", ""},
    };
    for (const auto& [in, out] : cases) {
        EXPECT_EQ(EscapeLiteralA(in), out) << Printable(in);
        std::u16string wide;
        // Going through unsigned char keeps E9 as U+00E9; sign extension would make it U+FFE9.
        for (const char c : in) wide += static_cast<char16_t>(static_cast<unsigned char>(c));
        std::u16string expected;
        for (const char c : out) expected += static_cast<char16_t>(static_cast<unsigned char>(c));
        EXPECT_EQ(EscapeLiteralW(wide), expected) << Printable(in);
    }
    EXPECT_EQ(EscapeLiteralW(u"\u20AC(\n\x01\u00E9"), u"\u20AC\\(\\n\\001\u00E9");
}

}  // namespace
}  // namespace halvora
