// The string codecs of the pre-pass: literal bodies, hexadecimal text and bytes.
#include "pdf/file/prepass/prepass_string_codecs.h"

#include "pdf/file/pdf_string.h"

#include <gtest/gtest.h>

namespace halvora {
namespace {

using namespace std::string_literals;

TEST(PrepassCodecs, StripLiteralParens) {
    const std::pair<std::string, std::string> cases[] = {
        {"(abc)", "abc"},
        {"(a\\\nb)", "ab"},
        {"(a\\\r\n\r\nb)", "ab"},     // the whole run of line ends after the backslash
        {"(a\\\\\nb)", "a\\\\\nb"},  // an escaped backslash before a line end stays with it
        {"()", ""},
        {"(", "("},
        {"abc", "abc"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(StripLiteralParens(in), out) << in;
}

TEST(PrepassCodecs, UnescapeLiteral) {
    const std::pair<std::string, std::string> cases[] = {
        {"\\101\\12x", "A\nx"},
        {"\\0", "\0"s},
        {"\\n\\r\\t\\b\\f", "\n\r\t\b\f"},
        {"\\\\\\(\\)", "\\()"},
        {"\\q", "q"},
        {"\\1012", "A2"},  // at most three octal digits
        {"\\777", "\xFF"},   // only the low eight bits
        {"\\8", "8"},
        {"end\\", "end"},
    };
    for (const auto& [in, out] : cases) {
        EXPECT_EQ(UnescapeLiteral(in), out) << in;
        EXPECT_EQ(UnescapeLiteralBytes(in), out) << in;
    }
}

TEST(PrepassCodecs, EscapeAndUnescapeRoundTripEveryByte) {
    std::string all;
    for (int i = 0; i < 256; ++i) all += static_cast<char>(i);
    EXPECT_EQ(UnescapeLiteral(EscapeLiteralA(all)), all);
    EXPECT_EQ(HexToChars(BytesToHex(all)), all);
}

TEST(PrepassCodecs, Hex) {
    EXPECT_EQ(BytesToHex("\x00\xAB\x7F"s), "00AB7F");
    EXPECT_EQ(HexToChars("48 65>"), "He");
    EXPECT_EQ(HexToChars("417"), "Ap");
    EXPECT_EQ(HexToChars("4\n1aB"), "A\xAB");
    EXPECT_EQ(HexToChars(""), "");
}

TEST(PrepassCodecs, HexWithEscapedSpecialBytes) {
    EXPECT_EQ(HexToCharsNulEscaped("<00415C>", "<00415C>"), "\\000A\\");
    EXPECT_EQ(HexToCharsBackslashEscaped("<00415C>", "<00415C>"), "\\000A\\\\");
    EXPECT_EQ(HexToCharsNulEscaped("(abc)", "abc"), "abc");
    // Through UnescapeLiteralBytes the escaped forms give back the bytes.
    EXPECT_EQ(UnescapeLiteralBytes(HexToCharsBackslashEscaped("<005C41>", "<005C41>")), "\0\\A"s);
}

TEST(PrepassCodecs, CharsAndBytes) {
    EXPECT_EQ(BytesToChars("\xE9\x41"), u"\u00E9A");
    EXPECT_EQ(CharsToBytes(u"\u20ACA"), "\xAC\x41");
}

}  // namespace
}  // namespace halvora
