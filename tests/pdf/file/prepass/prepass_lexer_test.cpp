// The pre-pass lexer: tokens, comments, strings, the end of stream keywords, raw words and the
// byte-level moves of the buffer.
#include "pdf/file/prepass/prepass_buffer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace halvora {
namespace {

std::vector<uint8_t> Block(std::string_view text) { return std::vector<uint8_t>(text.begin(), text.end()); }

// Every token up to the end of the block, empty tokens included.
std::vector<std::string> AllTokens(std::string_view text, bool withComments) {
    auto block = Block(text);
    PrepassBuffer b;
    b.Install(block);
    std::vector<std::string> tokens;
    for (int guard = 0; !b.AtEnd() && guard < 1000; ++guard) {
        tokens.push_back(withComments ? b.PrepassReadToken() : b.PrepassReadTokenText());
    }
    return tokens;
}

struct TokenCase {
    const char* input;
    std::vector<std::string> tokens;  // PrepassReadToken
};

TEST(PrepassLexer, TokensOfBothReaders) {
    const TokenCase cases[] = {
        {"/Type/Page", {"/Type", "/Page"}},
        {"[1 2]", {"[", "1", "2", "]"}},
        {"<< /A 1 >>", {"<<", "/A", "1", ">>"}},
        {"<</A<41>>>", {"<<", "/A", "<41>", ">>"}},
        {"(a (b) c)", {"(a (b) c)"}},
        {"(a \\) b)", {"(a \\) b)"}},
        {"(x\\(y)z", {"(x\\(y)", "z"}},
        {"<48 65>", {"<4865>"}},
        {"<48\r\n65> 1", {"<4865>", "1"}},
        {"abc(d)", {"abc", "(d)"}},
        {"12 0 R/Next", {"12", "0", "R", "/Next"}},
        {"a)b", {"a", "b"}},
        {"//x", {"/", "/x"}},
        {">stream\nX", {">stream", "X"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AllTokens(c.input, true), c.tokens) << c.input;
        EXPECT_EQ(AllTokens(c.input, false), c.tokens) << c.input;
    }
}

TEST(PrepassLexer, CommentsOnlyForTheTokenReader) {
    EXPECT_EQ(AllTokens("obj%note\n1", true), (std::vector<std::string>{"obj", "1"}));
    EXPECT_EQ(AllTokens("%head\r\n%more\n/Key", true), (std::vector<std::string>{"/Key"}));
    EXPECT_EQ(AllTokens("obj%note\n1", false), (std::vector<std::string>{"obj%note", "1"}));
    // A "%" inside a string is no comment.
    EXPECT_EQ(AllTokens("(50%) x", true), (std::vector<std::string>{"(50%)", "x"}));
}

TEST(PrepassLexer, NulInsideALiteralBecomesAnOctalEscape) {
    EXPECT_EQ(AllTokens(std::string_view("(a\0b)", 5), true), (std::vector<std::string>{"(a\\000b)"}));
}

TEST(PrepassLexer, WhiteSpaceAtThePositionGivesOneEmptyToken) {
    EXPECT_EQ(AllTokens("  \n x", true), (std::vector<std::string>{"", "x"}));
}

TEST(PrepassLexer, LastByteThenEmpty) {
    auto block = Block("1 2");
    PrepassBuffer b;
    b.Install(block);
    EXPECT_EQ(b.PrepassReadToken(), "1");
    EXPECT_EQ(b.PrepassReadToken(), "2");
    EXPECT_EQ(b.PrepassReadToken(), "");
    EXPECT_EQ(b.PrepassReadChar(), PrepassBuffer::kEndMarker);
}

TEST(PrepassLexer, StreamKeywordLeavesThePositionOnTheData) {
    const std::pair<const char*, int> cases[] = {
        {"stream\r\nDATA", 8}, {"stream\nDATA", 7}, {"stream\rDATA", 7}, {"stream  \r\nDATA", 10},
        {"stream\n\nDATA", 7},  // only one end of line: the second LF is data
        {"stream\r\r\nDATA", 7},
    };
    for (const auto& [text, pos] : cases) {
        auto block = Block(text);
        PrepassBuffer b;
        b.Install(block);
        EXPECT_EQ(b.PrepassReadToken(), "stream") << text;
        EXPECT_EQ(b.PrepassGetPos(), pos) << text;
    }
}

TEST(PrepassLexer, ReadIntOnlyForIntegers) {
    const std::pair<const char*, int32_t> cases[] = {{"42", 42},   {"-7", -7},        {"+3", 3}, {"1.5", 0},
                                                     {"/N", 0},    {"99999999999", 0}, {"", 0},  {"+-1", 0},
                                                     {"0012", 12}, {"2147483647", 2147483647}};
    for (const auto& [text, value] : cases) {
        auto block = Block(text);
        PrepassBuffer b;
        b.Install(block);
        EXPECT_EQ(b.PrepassReadInt(), value) << text;
    }
}

TEST(PrepassLexer, RawWordsKeepParenthesesAndSlashes) {
    auto block = Block("1 0 obj<</A(x)>> xref[a");
    PrepassBuffer b;
    b.Install(block);
    std::vector<std::string> words;
    while (!b.AtEnd()) words.push_back(b.PrepassReadRawWord());
    EXPECT_EQ(words, (std::vector<std::string>{"1", "0", "obj", "", "/A(x)>>", "xref", "a"}));
}

TEST(PrepassBuffer, BackWord) {
    struct Case {
        const char* text;
        int from;
        int expected;
    };
    const Case cases[] = {
        {"startxref\n1234\n%%EOF\n", 21, 15},  // from the end to "%%EOF"
        {"startxref\n1234\n%%EOF\n", 15, 10},  // to "1234", after the LF before it
        {"a b", 3, 1},                         // onto the blank before "b"
        {"abc", 3, 0},                         // stops at position 0
        {"   ", 3, 0},
    };
    for (const auto& c : cases) {
        auto block = Block(c.text);
        PrepassBuffer b;
        b.Install(block);
        b.PrepassSetPos(c.from);
        b.PrepassBackWord();
        EXPECT_EQ(b.PrepassGetPos(), c.expected) << c.text << " from " << c.from;
    }
}

TEST(PrepassBuffer, MatchTextMovesEitherWayAndStopsAtTheEnd) {
    auto block = Block("%%EOF");
    PrepassBuffer b;
    b.Install(block);
    EXPECT_TRUE(b.PrepassMatchText("%%"));
    EXPECT_EQ(b.PrepassGetPos(), 2);
    EXPECT_FALSE(b.PrepassMatchText("XY"));
    EXPECT_EQ(b.PrepassGetPos(), 4);
    EXPECT_FALSE(b.PrepassMatchText("F-long"));
    EXPECT_EQ(b.PrepassGetPos(), 5);
}

TEST(PrepassBuffer, ReadsNeverPassTheEnd) {
    auto block = Block("abc");
    PrepassBuffer b;
    b.Install(block);
    b.PrepassSetPos(1);
    EXPECT_EQ(b.PrepassReadBytes(100), (std::vector<uint8_t>{'b', 'c'}));
    EXPECT_TRUE(b.PrepassReadBytes(5).empty());
    b.PrepassSetPos(-5);
    EXPECT_EQ(b.PrepassGetPos(), 0);
    b.PrepassSetPos(1000);
    EXPECT_EQ(b.PrepassGetPos(), 3);
    EXPECT_EQ(b.PrepassReadChars(4), "");
    b.PrepassSetPos(1);
    EXPECT_EQ(b.PrepassReadChars(9), "bc");
}

TEST(PrepassBuffer, BlockScopePutsTheFileBack) {
    PrepassBuffer b;
    b.LoadFile(Block("1 2 3"));
    b.PrepassReadToken();
    auto other = Block("<< >>");
    {
        PrepassBlockScope scope(b, other);
        EXPECT_EQ(b.PrepassReadToken(), "<<");
    }
    EXPECT_EQ(b.PrepassReadToken(), "2");
}

}  // namespace
}  // namespace halvora
