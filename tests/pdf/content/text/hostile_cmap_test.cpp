// Encoding CMaps and ToUnicode maps written to hurt: streams that point back at themselves, lie
// about their length, overflow their numbers or never close a block. Reading ends, the font keeps
// what could be read, and the text shown with it is decoded without a crash.
#include "foundation/utf.h"
#include "pdf/content/char_code.h"
#include "pdf/content/to_unicode.h"
#include "text_fixture.h"

#include <algorithm>
#include <string>

namespace halvora::testing {
namespace {

std::vector<std::string> StatusLines(const HeadlessServices& hs) {
    std::vector<std::string> out;
    for (const auto& line : hs.progress.statusLines()) out.push_back(ToUtf8(line));
    return out;
}

std::vector<TToUnicodeRange> Parse(const std::string& cmap) {
    TToUnicodeRange* cursor = nullptr;
    TDynaArray<TToUnicodeRange> ranges{&cursor};
    ParseToUnicodeCMap(std::span(reinterpret_cast<const uint8_t*>(cmap.data()), cmap.size()), ranges);
    std::vector<TToUnicodeRange> out;
    for (const TToUnicodeRange& r : ranges) out.push_back(r);
    return out;
}

TEST(HostileToUnicode, BrokenBlocksEndWithTheData) {
    struct Case {
        std::string cmap;
        size_t ranges;
    };
    const std::vector<Case> cases{
        {"1 beginbfchar <0001> <0041>", 1},                     // block never closed
        {"1 beginbfchar <0001>", 0},                            // source without target
        {"1 beginbfrange <0001> <0002> [<0041> <0042>", 2},     // array never closed: its targets count
        {"1 beginbfrange <0001> <0002> <0041", 1},              // token cut by the end of the data
        {"beginbfrange beginbfchar <0005> <0045> endbfrange", 1},  // blocks that do not pair
        {"endbfchar endbfrange <0001> <0041>", 0},              // pairs outside any block
        {"<", 0},
        {"1 beginbfchar <", 0},
        {std::string(4096, '['), 0},
    };
    for (const Case& c : cases) EXPECT_EQ(Parse(c.cmap).size(), c.ranges) << c.cmap;
}

TEST(HostileToUnicode, OverlongAndWrappingNumbersStayInTheirFields) {
    // Forty digits keep only the last eight; a source code keeps its low 16 bits.
    const auto ranges = Parse("2 beginbfrange <123456789ABCDEF0123456789ABCDEF012345678> <FFFF> <10041>\n"
                              "<FFFE> <0002> <FFFFFFFF> endbfrange");
    ASSERT_EQ(ranges.size(), 2u);
    EXPECT_EQ(ranges[0].fromcode, 0x5678);
    EXPECT_EQ(ranges[0].tocode, 0xFFFF);
    EXPECT_EQ(ranges[0].target, 0x10041u);
    EXPECT_EQ(ranges[1].fromcode, 0xFFFE);
    EXPECT_EQ(ranges[1].tocode, 2);  // an empty range: it never applies
    TPDFFont font;
    for (const TToUnicodeRange& r : ranges) *font.unicoderanges.Add() = r;
    // Codes through and past the wrapping ranges: 16-bit arithmetic, nothing read out of place.
    const std::u16string out = ProcessToUnicode(&font, u"\xFFFF\x5678\x0001");
    // The first unit of a two-unit target stays as written; only the second runs through the range.
    EXPECT_EQ(out, std::u16string({0x0001, char16_t(0xFFFF - 0x5678 + 0x0041), 0x0001, 0x0041, 0x0001}));
    // The empty range does not take the code 1.
}

// A map of very many overlapping ranges over a long string: the last range in list order still
// wins for every code, and the work stays near linear (a walk of the list per code would take
// minutes here under the sanitizers).
TEST(HostileToUnicode, ManyRangesOverLongTextKeepListOrder) {
    TPDFFont font;
    for (uint32_t i = 0; i < 200000; ++i) {
        TToUnicodeRange* r = font.unicoderanges.Add();
        r->fromcode = static_cast<uint16_t>(i % 0x8000);
        r->tocode = static_cast<uint16_t>(i % 0x8000 + 0x100);
        r->target = i < 0x8000 ? 0x4E00 : 0x41;
    }
    std::u16string text;
    for (uint32_t i = 0; i < 100000; ++i) text += static_cast<char16_t>(i % 0x9000);
    const std::u16string out = ProcessToUnicode(&font, text);
    ASSERT_EQ(out.size(), text.size());
    // Short strings take the plain walk: both ways agree code by code.
    for (const uint32_t i : {0u, 5u, 0x7FFFu, 0x8000u, 0x80FFu, 0x8100u, 0x8FFFu}) {
        EXPECT_EQ(out[i], ProcessToUnicode(&font, std::u16string(1, text[i]))[0]) << i;
    }
    EXPECT_EQ(out[5], 0x41);                    // range 196613 starts at 5 and comes last
    EXPECT_EQ(out[0x80FF], 0x41 + 0x100);       // only the ranges from 0x7FFF reach that far
    EXPECT_EQ(out[0x8100], 0x8100);             // no range covers it
}

// Streams that refer to themselves or to what they belong to, or lie about their length.
TEST_F(TextTest, SelfReferringAndLyingStreamsLeaveTheFontReadable) {
    const std::string cmap = "1 beginbfrange <0001> <0003> <0061> endbfrange";
    ReadFonts("<</F1 10 0 R /F2 11 0 R /F3 12 0 R /F4 13 0 R /F5 14 0 R>>",
              {// The ToUnicode entry is the font dictionary itself; the encoding is a bare reference chain.
               {10, "<</Type /Font /Subtype /Type0 /BaseFont /A /Encoding 30 0 R /ToUnicode 10 0 R>>"},
               {30, "30 0 R"},
               // An embedded CMap that uses itself, and a ToUnicode whose /Length points at itself.
               {11, "<</Type /Font /Subtype /Type0 /BaseFont /B /Encoding 31 0 R /ToUnicode 32 0 R>>"},
               {31, TextStream("begincodespacerange <0000> <FFFF> endcodespacerange", " /Type /CMap /UseCMap 31 0 R")},
               {32, "<</Length 32 0 R>>\nstream\n" + cmap + "\nendstream"},
               // A length far beyond the file, and a negative one.
               {12, "<</Type /Font /Subtype /Type0 /BaseFont /C /Encoding /Identity-H /ToUnicode 33 0 R>>"},
               {33, "<</Length 2000000000>>\nstream\n" + cmap + "\nendstream"},
               {13, "<</Type /Font /Subtype /Type0 /BaseFont /D /Encoding /Identity-H /ToUnicode 34 0 R>>"},
               {34, "<</Length -5>>\nstream\n" + cmap + "\nendstream"},
               // An encoding CMap whose filter we cannot undo.
               {14, "<</Type /Font /Subtype /Type0 /BaseFont /E /Encoding 35 0 R>>"},
               {35, "<</Type /CMap /Filter /JBIG2Decode /Length 4>>\nstream\nxxxx\nendstream"}});
    ASSERT_EQ(doc.fontrecords.fonts.count, 5u);
    EXPECT_EQ(Font(0).unicoderanges.count, 0u);
    EXPECT_FALSE(Font(0).cmapread);
    EXPECT_TRUE(Font(1).cmapread);
    EXPECT_FALSE(Font(1).cmaponebyte);
    // A /Length that points at its own stream gives no number, so nothing is read.
    EXPECT_EQ(Font(1).unicoderanges.count, 0u);
    // Read on to the end of the file: the stream's own range comes first.
    ASSERT_GE(Font(2).unicoderanges.count, 1u);
    EXPECT_EQ(Font(2).unicoderanges[0].target, 0x61u);
    EXPECT_EQ(Font(3).unicoderanges.count, 0u);
    EXPECT_FALSE(Font(4).cmapread);
    const auto lines = StatusLines(hs);
    const bool told = std::any_of(lines.begin(), lines.end(), [](const std::string& l) {
        return l == "This compression is not supported: /JBIG2Decode Can not read the font: 5";
    });
    EXPECT_TRUE(told) << ::testing::PrintToString(lines);

    // Text shown with every one of them decodes, one show per font.
    Run("BT /F1 10 Tf <00010002> Tj /F2 10 Tf (\x01\x02) Tj /F3 10 Tf <0001FFFF> Tj /F4 10 Tf <0003> Tj "
        "/F5 10 Tf <0102> Tj ET");
    const auto shows = Shows();
    ASSERT_EQ(shows.size(), 5u);
    EXPECT_EQ(ProcessToUnicode(&Font(2), shows[2]->textobj->codetext), std::u16string(u"a\xFFFF"));
}

}  // namespace
}  // namespace halvora::testing
