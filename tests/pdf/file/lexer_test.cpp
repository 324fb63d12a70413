// Tests of the file buffer's lexer: token boundaries, strings, comments, stream starts, the end of
// the buffer, backward steps and content-stream operands.
#include "model/file_buffer.h"
#include "model/token_view.h"

#include <gtest/gtest.h>

#include <climits>
#include <utility>
#include <string>
#include <string_view>
#include <vector>

using namespace std::string_literals;

namespace halvora {
namespace {

FileBuffer BufferOf(std::string_view text) {
    FileBuffer fb;
    fb.Load(std::vector<uint8_t>(text.begin(), text.end()));
    return fb;
}

// Every token up to the end of the buffer, empty ones included.
std::vector<std::string> AllTokens(std::string_view text) {
    FileBuffer fb = BufferOf(text);
    std::vector<std::string> tokens;
    for (int guard = 0; fb.fpos <= fb.flen && guard < 1000; ++guard) tokens.push_back(fb.ReadToken());
    return tokens;
}

std::vector<std::string> AllOperands(std::string_view text) {
    FileBuffer fb = BufferOf(text);
    std::vector<std::string> operands;
    for (int guard = 0; fb.fpos < fb.flen && guard < 1000; ++guard) operands.push_back(fb.ReadContentOperand());
    return operands;
}

using Tokens = std::vector<std::string>;

struct TokenCase {
    std::string input;
    Tokens expected;
};

TEST(LexReadToken, SplitsInputIntoTokens) {
    const std::vector<TokenCase> cases = {
        {"1 0 obj%comment\n<<", {"1", "0", "obj", "<<"}},
        {"<</A 1>>", {"<<", "/A", "1", ">>"}},
        {"<<>>", {"<<", ">>"}},
        {"<< /A 1 >>", {"<<", "/A", "1", ">>"}},
        {"/Name#20x", {"/Name#20x"}},
        {"123 -1.5 obj true", {"123", "-1.5", "obj", "true"}},
        {"/Type/Page/Parent 3 0 R/Kids[4 0 R]",
         {"/Type", "/Page", "/Parent", "3", "0", "R", "/Kids", "[", "4", "0", "R", "]"}},
        {"[[1]]", {"[", "[", "1", "]", "]"}},
        {"% note\n7", {"7"}},
        {"x%c1\r\n%c2\ry", {"x", "y"}},
        {"12%c\n13", {"12", "13"}},
        {"a>>b", {"a", ">>", "b"}},
        {">>>", {">>", ">"}},
        {"b)>>", {"b)", ">>"}},
        {"/A(x)/B<41>/C[", {"/A", "(x)", "/B", "<41>", "/C", "["}},
        {"<</S/JavaScript>>endobj", {"<<", "/S", "/JavaScript", ">>", "endobj"}},
        {"\t\f7", {"", "7"}},
        // Plain tokens that end in a comment, run into "<<" or hold a backslash or braces.
        {"/A%c\n/B", {"/A", "/B"}},
        {"<<%c\n/A", {"<<", "/A"}},
        {"<<a b", {"<<a", "b"}},
        {"//A /", {"/", "/A", "/"}},
        {"a\\b c\\", {"a\\b", "c\\"}},
        {"{1 add} 2", {"{1", "add}", "2"}},
        {"1 0 R\t/Next", {"1", "0", "R", "/Next"}},
        {"<</Length 3>>stream\nabc", {"<<", "/Length", "3", ">>", "stream", "abc"}},
    };
    for (const auto& c : cases) EXPECT_EQ(AllTokens(c.input), c.expected) << c.input;
}

TEST(LexReadToken, KeepsLiteralStringsAsWritten) {
    const std::vector<TokenCase> cases = {
        {"(a (b) \\) c)", {"(a (b) \\) c)"}},
        // The escaped backslash does not escape the parenthesis; ')' outside a string is ordinary.
        {"(a\\\\)b)", {"(a\\\\)", "b)"}},
        {"(a\\)b)", {"(a\\)b)"}},
        {"(a\\\\\\)b)", {"(a\\\\\\)b)"}},
        {"(\\()x", {"(\\()", "x"}},
        {"(a%b)", {"(a%b)"}},
        {"(line\r\nbreak)", {"(line\r\nbreak)"}},
        {"(x\0y)"s, {"(x\\000y)"}},
        {"(\\\0)"s, {"(\\\\000)"}},
        {"(a)(b)", {"(a)", "(b)"}},
        {"x(a)", {"x", "(a)"}},
    };
    for (const auto& c : cases) EXPECT_EQ(AllTokens(c.input), c.expected) << c.input;
}

TEST(LexReadToken, DropsWhiteSpaceInsideHexStrings) {
    const std::vector<TokenCase> cases = {
        {"<48 65 6C>", {"<48656C>"}},
        {"<48\r\n65\n6C\t>", {"<48656C>"}},
        {"<>", {"<>"}},
        {"<414>", {"<414>"}},
        {"<41%42>", {"<4142>"}},
        {"<41/[(42>", {"<4142>"}},
        {"<41>>>", {"<41>", ">>"}},
        {"<</A <4 1\n>>>", {"<<", "/A", "<41>", ">>"}},
    };
    for (const auto& c : cases) EXPECT_EQ(AllTokens(c.input), c.expected) << c.input;
}

TEST(LexReadToken, LastTokenEndsAtTheEndOfTheBuffer) {
    for (const std::string input : {"endobj", "<</A 1>> trailer", "12 ", "12 \r\n"}) {
        FileBuffer fb = BufferOf(input);
        std::string last;
        while (fb.fpos <= fb.flen) last = fb.ReadToken();
        EXPECT_FALSE(last.empty()) << input;
        EXPECT_EQ(fb.fpos, fb.flen + 1) << input;
        // Further reads return nothing and leave the position alone.
        EXPECT_EQ(fb.ReadToken(), "") << input;
        EXPECT_EQ(fb.fpos, fb.flen + 1) << input;
    }
}

TEST(LexReadToken, UnterminatedStringsStopAtTheEnd) {
    for (const std::string input : {"(never closed", "(a(b)", "<41 42", "[(x"}) {
        FileBuffer fb = BufferOf(input);
        int reads = 0;
        while (fb.fpos <= fb.flen && reads < 10) {
            fb.ReadToken();
            ++reads;
        }
        EXPECT_LT(reads, 10) << input;
        EXPECT_GT(fb.fpos, fb.flen) << input;
    }
    FileBuffer fb = BufferOf("<41 4");
    EXPECT_EQ(fb.ReadToken(), "<414");
}

TEST(LexReadToken, ConsumesWhiteSpaceAfterTheToken) {
    FileBuffer fb = BufferOf("obj \r\n\t <<");
    EXPECT_EQ(fb.ReadToken(), "obj");
    EXPECT_EQ(fb.fpos, 8);
    FileBuffer atWhite = BufferOf("  7");
    EXPECT_EQ(atWhite.ReadToken(), "");
    EXPECT_EQ(atWhite.fpos, 2);
    EXPECT_EQ(atWhite.ReadToken(), "7");
}

TEST(LexReadToken, StepsBackOntoTheDelimiterThatEndedTheToken) {
    FileBuffer fb = BufferOf("R]");
    EXPECT_EQ(fb.ReadToken(), "R");
    EXPECT_EQ(fb.fpos, 1);
    FileBuffer name = BufferOf("/A/B");
    EXPECT_EQ(name.ReadToken(), "/A");
    EXPECT_EQ(name.fpos, 2);
}

TEST(LexReadToken, StandsOnTheFirstStreamByte) {
    const std::vector<std::string> endings = {"\r\n", "\n", "\r", "  \r\n", " \n"};
    for (const auto& ending : endings) {
        const std::string input = "<</Length 4>>stream" + ending + "WXYZ";
        FileBuffer fb = BufferOf(input);
        std::string t;
        while (t != "stream" && fb.fpos <= fb.flen) t = fb.ReadToken();
        ASSERT_EQ(t, "stream");
        EXPECT_EQ(fb.fpos, static_cast<int32_t>(input.size()) - 4) << "ending of " << ending.size() << " bytes";
    }
}

TEST(LexReadToken, StreamAtTheEndOfTheBuffer) {
    FileBuffer fb = BufferOf("stream");
    EXPECT_EQ(fb.ReadToken(), "stream");
    EXPECT_GT(fb.fpos, fb.flen);
}

TEST(LexReadToken, LeavesBinaryBytesUnchanged) {
    const std::string input = "/N\xe4me (\x80\xff\x01)";
    EXPECT_EQ(AllTokens(input), (Tokens{"/N\xe4me", "(\x80\xff\x01)"}));
}

TEST(LexReadToken, EmptyAndForeignBuffers) {
    FileBuffer empty;
    EXPECT_EQ(empty.ReadToken(), "");
    EXPECT_GT(empty.fpos, empty.flen);

    FileBuffer fb = BufferOf("1 0 obj");
    EXPECT_EQ(fb.ReadToken(), "1");
    const std::string content = "BT /F1 12 Tf";
    fb.SaveAndPoint(reinterpret_cast<const uint8_t*>(content.data()), static_cast<int32_t>(content.size()));
    EXPECT_EQ(fb.ReadToken(), "BT");
    EXPECT_EQ(fb.ReadToken(), "/F1");
    fb.Restore();
    EXPECT_EQ(fb.ReadToken(), "0");
    EXPECT_EQ(fb.ReadToken(), "obj");
}

TEST(LexReadToken, PositionsOutsideTheBufferReadNothing) {
    FileBuffer fb = BufferOf("abc");
    fb.SetLexPos(INT32_MAX);
    EXPECT_EQ(fb.ReadToken(), "");
    EXPECT_EQ(fb.ReadLexChar(), FileBuffer::kEndMarker);
    EXPECT_EQ(fb.fpos, INT32_MAX);
    EXPECT_EQ(fb.ReadRawWord(), "");
    EXPECT_EQ(fb.ReadContentOperand(), "");
    EXPECT_FALSE(fb.MatchLexString("abc"));
    EXPECT_EQ(fb.fpos, INT32_MAX);

    fb.SetLexPos(-2);
    EXPECT_EQ(fb.ReadToken(), "");
    EXPECT_EQ(fb.fpos, 0);
    EXPECT_EQ(fb.ReadToken(), "abc");
}

// Readers that take tokens as views, or pass over simple ones at once, and readers that call
// ReadToken share one lexer position: from any position all three must read the same token and
// leave the lexer at the same place.
TEST(LexReadTokenView, AgreesWithReadTokenFromEveryPosition) {
    const std::vector<std::string> inputs = {
        "1 0 obj%comment\n<</Type/Page/Parent 3 0 R/Kids[4 0 R]>>",
        "<< /A 1 >>a>>b >>> b)>> x)>",
        "/A(x)/B<41>/C[ <<a b //A / a\\b c\\ {1 add} 2",
        "x%c1\r\n%c2\ry 12%c\n13 /A%c\n/B <<%c\n/A",
        "(a (b) \\) c) (a\\\\)b) (a%b) (x\0y) <48 65\r\n6C> <41>>> <41/[(42>"s,
        "<</Length 4>>stream\r\nWXYZ endstream stream  \nq stream",
        "\t\f7 1 0 R\t/Next [1 [2 /X] /Y] ] ] /N\xe4me 612 792 ]",
        "ends in a name /Last",
        "ends in a string (open",
        "",
    };
    int simple = 0;
    int plainCount = 0;  // simple or not
    for (const std::string& input : inputs) {
        const auto length = static_cast<int32_t>(input.size());
        for (int32_t start = 0; start <= length + 1; ++start) {
            FileBuffer byToken = BufferOf(input);
            FileBuffer byView = BufferOf(input);
            byToken.SetLexPos(start);
            byView.SetLexPos(start);
            const std::string token = byToken.ReadToken();
            std::string scratch;
            EXPECT_EQ(ReadTokenView(byView, scratch), token) << input << " at " << start;
            EXPECT_EQ(byView.fpos, byToken.fpos) << input << " at " << start;

            byView.SetLexPos(start);
            SimpleToken s;
            const bool isSimple = PeekSimpleToken(byView, s);
            SimpleToken plain;
            const bool isPlain = PeekPlainToken(byView, plain);
            // Every simple token is plain as well, and both peeks read it alike.
            if (isSimple) {
                ++simple;
                EXPECT_TRUE(isPlain) << input << " at " << start;
                EXPECT_EQ(plain.end, s.end) << input << " at " << start;
                EXPECT_EQ(plain.next, s.next) << input << " at " << start;
            }
            if (isPlain) ++plainCount;
            if (!isPlain) continue;
            EXPECT_EQ(byView.fpos, start) << input << " at " << start;
            EXPECT_EQ(plain.begin, start) << input << " at " << start;
            EXPECT_EQ(input.substr(static_cast<size_t>(plain.begin), static_cast<size_t>(plain.end - plain.begin)), token)
                << input << " at " << start;
            EXPECT_EQ(plain.next, byToken.fpos) << input << " at " << start;
        }
    }
    EXPECT_GT(simple, 100);
    EXPECT_GT(plainCount, simple);
}

// Which tokens count as simple, and which as plain: everything else is left to ReadToken.
TEST(LexReadTokenView, SimpleTokensAreNamesNumbersKeywordsAndBrackets) {
    struct Case {
        std::string input;
        bool simple;
        bool plain;
    };
    const std::vector<Case> cases = {
        {"612 ", true, true},      {"/Name/", true, true},    {"[ ", true, true},        {"R]", true, true},
        {"1\r\n", true, true},     {"/A[", true, true},       {"] ", true, true},        {"612", false, false},
        {"stream ", false, false}, {"b) ", false, false},     {"a\\b ", false, false},   {"<< ", false, true},
        {">> ", false, true},      {">>", false, true},       {"<</A", false, true},     {"/Page>>", false, true},
        {"/A(x)", false, true},    {"/A<41>", false, true},   {"(x) ", false, false},    {"<41> ", false, false},
        {"12%c\n", false, false},  {"<<%c\n", false, false}, {"<<a", false, false},     {"<<", false, false},
        {"> ", false, false},      {"% c\n1 ", false, false}, {" 1 ", false, false},
    };
    for (const auto& c : cases) {
        FileBuffer fb = BufferOf(c.input);
        SimpleToken s;
        EXPECT_EQ(PeekSimpleToken(fb, s), c.simple) << c.input;
        EXPECT_EQ(PeekPlainToken(fb, s), c.plain) << c.input;
    }
}

struct IntCase {
    std::string input;
    int32_t expected;
};

TEST(LexReadIntToken, ConvertsDecimalIntegersOnly) {
    const std::vector<IntCase> cases = {
        {"42", 42},
        {"-7", -7},
        {"+5", 5},
        {"007", 7},
        {"1.5", 0},
        {"12a", 0},
        {"abc", 0},
        {"-", 0},
        {"", 0},
        {"(12)", 0},
        {"2147483647", INT32_MAX},
        {"-2147483648", INT32_MIN},
        {"2147483648", 0},
        {"-2147483649", 0},
        {"99999999999999999999999", 0},
    };
    for (const auto& c : cases) {
        FileBuffer fb = BufferOf(c.input);
        EXPECT_EQ(fb.ReadIntToken(), c.expected) << c.input;
    }
    FileBuffer fb = BufferOf("3 0 R");
    EXPECT_EQ(fb.ReadIntToken(), 3);
    EXPECT_EQ(fb.ReadIntToken(), 0);
    EXPECT_EQ(fb.ReadToken(), "R");
}

TEST(LexReadRawWord, StopsAfterWhiteSpaceBracketOrAngle) {
    FileBuffer fb = BufferOf("xref\n0 1\nabc[def<<ghi/jk)l");
    EXPECT_EQ(fb.ReadRawWord(), "xref");
    EXPECT_EQ(fb.fpos, 5);
    EXPECT_EQ(fb.ReadRawWord(), "0");
    EXPECT_EQ(fb.ReadRawWord(), "1");
    EXPECT_EQ(fb.ReadRawWord(), "abc");
    EXPECT_EQ(fb.ReadRawWord(), "def");
    EXPECT_EQ(fb.ReadRawWord(), "");
    EXPECT_EQ(fb.ReadRawWord(), "ghi/jk)l");
    EXPECT_GT(fb.fpos, fb.flen);
}

TEST(LexReadRawWord, NoLeadingSkipAndLongBinaryWords) {
    FileBuffer fb = BufferOf("  x");
    EXPECT_EQ(fb.ReadRawWord(), "");
    EXPECT_EQ(fb.fpos, 1);

    std::string big(5000, '\x80');
    big[4000] = 'z';
    FileBuffer longWord = BufferOf(big + " tail");
    EXPECT_EQ(longWord.ReadRawWord(), big);
    EXPECT_EQ(longWord.ReadRawWord(), "tail");
}

struct StepBackCase {
    std::string input;
    int32_t from;
    int32_t expected;
};

TEST(LexStepBackToken, MovesBackOverOneWord) {
    const std::vector<StepBackCase> cases = {
        {"abc def", 7, 3},          // a word after a space: stands on the space
        {"abc\ndef", 7, 4},         // a word after a line end: stands on its first character
        {"abc\r\ndef\r\n\r\n", 12, 5},
        {"abc def  ", 9, 3},
        {"abc", 3, 0},
        {"abc", 0, 0},
        {"   ", 3, 0},
        {"", 0, 0},
        {"ab\ncd", 100, 3},         // beyond the end counts as the end
        {"ab\ncd", INT32_MAX, 3},
        {"ab\ncd", -5, 0},
        {"a\tb\nc", 3, 0},           // only LF, CR and space separate words here
    };
    for (const auto& c : cases) {
        FileBuffer fb = BufferOf(c.input);
        fb.SetLexPos(c.from);
        fb.StepBackToken();
        EXPECT_EQ(fb.fpos, c.expected) << c.input << " from " << c.from;
    }
}

TEST(LexStepBackToken, FindsTheEndMarkerAndStartxref) {
    const std::string file = "trailer\n<<>>\nstartxref\n1234\n%%EOF\r\n\r\n";
    FileBuffer fb = BufferOf(file);
    fb.SetLexPos(fb.flen);
    fb.StepBackToken();
    const int32_t marker = fb.fpos;
    EXPECT_TRUE(fb.MatchLexString("%%EOF"));
    fb.SetLexPos(marker);
    fb.StepBackToken();
    fb.StepBackToken();
    EXPECT_EQ(fb.ReadToken(), "startxref");
    EXPECT_EQ(fb.ReadIntToken(), 1234);
}

TEST(LexReadContentOperand, ReadsOperandsAndOperators) {
    const std::vector<TokenCase> cases = {
        {"[(a)(b)]TJ", {"[(a)(b)]", "TJ"}},
        {"/F1 12 Tf", {"/F1", "12", "Tf"}},
        {"/A/B", {"/A", "/B"}},
        {"1 0 0 1 72 720 cm", {"1", "0", "0", "1", "72", "720", "cm"}},
        {"(a(b)c)Tj", {"(a(b)c)", "Tj"}},
        {"(a\\)b)Tj", {"(a\\)b)", "Tj"}},
        {"(a\\\\)b)", {"(a\\\\)", "b)"}},
        {"<48 65\n6c>Tj", {"<48656c>", "Tj"}},
        // Inline dictionaries are read token by token, as in the file syntax.
        {"<<>>", {"<<", ">>"}},
        {"/Span<</ActualText<FEFF0041>>>BDC", {"/Span", "<<", "/ActualText", "<FEFF0041>", ">>", "BDC"}},
        {"<</MCID 0>>BDC", {"<<", "/MCID", "0", ">>", "BDC"}},
        {"<</A(x>>)/B[1 2]/C<</D/E>>>>", {"<<", "/A", "(x>>)", "/B", "[1 2]", "/C", "<<", "/D", "/E", ">>", ">>"}},
        // A show glued to a doubled closing bracket stays one operator.
        {"<41>>Tj", {"<41>", ">Tj"}},
        {"[(x]y)-250<41 42>(a(b)]TJ", {"[(x]y)-250<4142>(a(b)]", "TJ"}},
        {"[1 2]d", {"[1 2]", "d"}},
        // Comments are delimiters: they end an operator and never reach the interpreter.
        {"0 0 10 10 re%c\nf", {"0", "0", "10", "10", "re", "f"}},
        {"%c 12]{}\nQ", {"Q"}},
        {"q % note\r\n%second\rQ %end", {"q", "Q"}},
        {"/F1%c\n12 Tf", {"/F1", "12", "Tf"}},
        {"(a%b)Tj", {"(a%b)", "Tj"}},
        {"12]{}", {"12]{}"}},
        {"q\r\n\tQ", {"q", "Q"}},
        {"12(a)", {"12", "(a)"}},
        {"12<41>", {"12", "<41>"}},
        {"12[1]", {"12", "[1]"}},
        {"(\0)Tj"s, {"(\\000)", "Tj"}},
        {"[(\0)]"s, {"[(\\000)]"}},
        {"[\0]"s, {"[\\000]"}},
        {"))", {"))"}},
    };
    for (const auto& c : cases) EXPECT_EQ(AllOperands(c.input), c.expected) << c.input;
}

TEST(LexReadContentOperand, StopsAtTheEndOfTheBuffer) {
    const std::vector<TokenCase> cases = {
        {"Q", {"Q"}},
        {"(open", {"(open"}},
        {"[(a)(b", {"[(a)(b"}},
        {"<41 4", {"<414"}},
        {"[<41", {"[<41"}},
        {"ET  \n", {"ET"}},
    };
    for (const auto& c : cases) {
        FileBuffer fb = BufferOf(c.input);
        EXPECT_EQ(AllOperands(c.input), c.expected) << c.input;
        for (size_t i = 0; i < c.expected.size(); ++i) fb.ReadContentOperand();
        EXPECT_GE(fb.fpos, fb.flen) << c.input;
        EXPECT_EQ(fb.ReadContentOperand(), "") << c.input;
    }
}

TEST(LexReadContentOperand, WhiteSpaceAtThePositionGivesAnEmptyOperand) {
    FileBuffer fb = BufferOf(" \n BT");
    EXPECT_EQ(fb.ReadContentOperand(), "");
    EXPECT_EQ(fb.fpos, 3);
    EXPECT_EQ(fb.ReadContentOperand(), "BT");
}

TEST(LexRawReads, BytesCharsAndMatchesStayInsideTheBuffer) {
    FileBuffer fb = BufferOf("abcdef");
    uint8_t out[8] = {9, 9, 9, 9, 9, 9, 9, 9};
    fb.SetLexPos(4);
    fb.ReadLexBytes(out, 4);
    EXPECT_EQ(fb.fpos, 8);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out), 4), "ef\0\0"s);
    EXPECT_EQ(out[4], 9);

    fb.SetLexPos(-2);
    fb.ReadLexBytes(out, 4);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out), 4), "\0\0ab"s);

    fb.SetLexPos(1);
    fb.ReadLexBytes(out, 0);
    fb.ReadLexBytes(out, -5);
    EXPECT_EQ(fb.fpos, 1);
    fb.ReadLexBytes(nullptr, 2);
    EXPECT_EQ(fb.fpos, 3);

    fb.SetLexPos(4);
    EXPECT_EQ(fb.ReadLexChars(4), "ef\r\r");
    EXPECT_EQ(fb.fpos, 8);
    EXPECT_EQ(fb.ReadLexChars(-1), "");

    fb.SetLexPos(0);
    EXPECT_FALSE(fb.MatchLexString("abX"));
    EXPECT_EQ(fb.fpos, 3);
    EXPECT_TRUE(fb.MatchLexString("def"));
    EXPECT_FALSE(fb.MatchLexString("x"));
    EXPECT_EQ(fb.fpos, 7);

    fb.SetLexPos(INT32_MAX - 1);
    fb.ReadLexBytes(out, 8);
    EXPECT_EQ(fb.fpos, INT32_MAX);
}

TEST(LexFileBuffer, FreeForgetsTheOwnedFile) {
    FileBuffer fb = BufferOf("1 0 obj");
    fb.SaveAndPoint(nullptr, 5);
    EXPECT_EQ(fb.flen, 0);
    EXPECT_EQ(fb.ReadToken(), "");
    fb.Restore();
    fb.Free();
    EXPECT_EQ(fb.fi, nullptr);
    EXPECT_EQ(fb.flen, 0);
    EXPECT_EQ(fb.ReadToken(), "");
}

}  // namespace
}  // namespace halvora
