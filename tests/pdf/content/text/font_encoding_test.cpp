// Reading encodings, /Differences, embedded CMaps and ToUnicode maps into font records, and
// turning codes into Unicode and back with them.
#include "foundation/utf.h"
#include "pdf/content/char_code.h"
#include "pdf/content/font_encoding.h"
#include "pdf/content/predefined_cmaps.h"
#include "pdf/content/to_unicode.h"
#include "text_fixture.h"

#include <string>
#include <utility>
#include <vector>

namespace halvora::testing {
namespace {

std::u16string U16(std::initializer_list<char16_t> units) { return std::u16string(units); }

std::string HexOf(const std::string& text) {
    static const char* digits = "0123456789ABCDEF";
    std::string hex;
    for (const unsigned char c : text) {
        hex += digits[c >> 4];
        hex += digits[c & 15];
    }
    return hex + ">";
}

struct EncodingCase {
    std::string value;
    int32_t baseencoding;
    bool unicodecmap;
    int32_t codepage;
};

TEST_F(TextTest, EncodingNamesSetBaseEncodingCMapFlagAndCodePage) {
    const std::vector<EncodingCase> cases{
        {"/WinAnsiEncoding", 2, false, 0}, {"/MacRomanEncoding", 1, false, 0}, {"/StandardEncoding", 0, false, 0},
        {"/90ms-RKSJ-H", 3, false, 932},   {"/Identity-H", 4, true, 0},        {"/UniJIS-UCS2-H", 4, true, 0},
        {"/KSCms-UHC-H", 3, false, 949},   {"/H", 3, true, 0},                 {"/Nonsense", 3, false, 0},
    };
    std::string fontdict = "<<";
    std::vector<std::pair<int, std::string>> objects;
    for (size_t i = 0; i < cases.size(); ++i) {
        fontdict += " /F" + std::to_string(i) + " " + std::to_string(10 + i) + " 0 R";
        objects.emplace_back(10 + static_cast<int>(i),
                             "<</Type /Font /Subtype /TrueType /BaseFont /X /Encoding " + cases[i].value + ">>");
    }
    ReadFonts(fontdict + ">>", objects);
    ASSERT_EQ(doc.fontrecords.fonts.count, cases.size());
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].value);
        EXPECT_EQ(Font(i).baseencoding, cases[i].baseencoding);
        EXPECT_EQ(Font(i).unicodecmap, cases[i].unicodecmap);
        EXPECT_EQ(Font(i).fontcodepage, cases[i].codepage);
        EXPECT_TRUE(Font(i).hasencoding);
    }
    EXPECT_EQ(CMapNameToCodePage("/ETen-B5-H"), 950);
    EXPECT_EQ(CMapNameToCodePage("/GBK-EUC-H"), 936);
    EXPECT_EQ(CMapNameToCodePage("/GBK2K-H"), 0);
}

TEST_F(TextTest, DifferencesGiveGlyphNamesAndUnicodes) {
    ReadFonts("<</F1 10 0 R /F2 11 0 R>>",
              {{10, "<</Type /Font /Subtype /Type1 /BaseFont /Foo /Encoding 20 0 R>>"},
               {11, "<</Type /Font /Subtype /Type1 /BaseFont /Bar /Encoding <</Differences [300 /A 1 /A#42 /B]>> >>"},
               {20, "<</Type /Encoding /BaseEncoding /WinAnsiEncoding /Differences [ 32 /space /A 65 /B ]>>"}});
    const TPDFFont& f = Font(0);
    EXPECT_EQ(f.baseencoding, 2);
    EXPECT_TRUE(f.hasencodingdict);
    EXPECT_EQ(f.glyphnames[32], "space");
    EXPECT_EQ(f.glyphnames[33], "A");
    EXPECT_EQ(f.glyphnames[65], "B");
    EXPECT_EQ(f.unicodes[32], 0x20);
    EXPECT_EQ(f.unicodes[33], 0x41);
    EXPECT_EQ(f.unicodes[65], 0x42);
    EXPECT_FALSE(f.glyphnamedefined[34]);
    // Codes through the table first, then the base encoding.
    EXPECT_EQ(GetTextFromNtextW(&f, U16({33, 65, 0x80})), U16({u'A', u'B', 0x20AC}));

    // 300 is no single-byte code; the escape is decoded before the look-up.
    const TPDFFont& g = Font(1);
    EXPECT_EQ(g.baseencoding, 1);  // a Type1 font without a named base encoding
    EXPECT_TRUE(g.glyphnamedefined[1]);
    EXPECT_EQ(g.glyphnames[1], "AB");
    EXPECT_FALSE(g.unicodedefined[1]);  // no such glyph name
    EXPECT_EQ(g.glyphnames[2], "B");
    EXPECT_EQ(g.unicodes[2], 0x42);
    EXPECT_FALSE(g.glyphnamedefined[44]);  // 300 - 256: nothing wraps around
}

TEST_F(TextTest, EmbeddedCMapCodeSpaceDecidesOneByteCodes) {
    const std::string one = "begincmap 1 begincodespacerange <00> <FF> endcodespacerange endcmap";
    const std::string two = "begincmap 1 begincodespacerange <0000> <FFFF> endcodespacerange endcmap";
    const std::string hex = HexOf(two);
    ReadFonts("<</F1 10 0 R /F2 11 0 R>>",
              {{10, "<</Type /Font /Subtype /Type0 /BaseFont /A /Encoding 20 0 R>>"},
               {11, "<</Type /Font /Subtype /Type0 /BaseFont /B /Encoding 21 0 R>>"},
               {20, TextStream(one, " /Type /CMap")},
               {21, TextStream(hex, " /Type /CMap /Filter /ASCIIHexDecode")}});
    EXPECT_TRUE(Font(0).cmapread);
    EXPECT_TRUE(Font(0).cmaponebyte);
    EXPECT_TRUE(Font(1).cmapread);
    EXPECT_FALSE(Font(1).cmaponebyte);
    EXPECT_EQ(Font(1).cmaplength, static_cast<int32_t>(two.size()));
    EXPECT_TRUE(CMapDeclaresOneByteCodes({}));
}

// Every line of a block is read, also after a range whose targets are an array (one target per
// code); a target of three units keeps all three.
TEST(ToUnicodeMap, BlocksBecomeRangesAndArrayTargetsGiveOneRangePerCode) {
    const std::string cmap =
        "3 beginbfchar <0003> <0020> <0004> <00660069> <0005> <006600660069> endbfchar\n"
        "3 beginbfrange <0010> <0012> <0041>\n<0020> <0021> [<0061> <00660066>]\n<0030> <0031> <0050> endbfrange\n"
        "1 beginbfrange <0040> <0041> <D835DC00> endbfrange\n";
    TToUnicodeRange* cursor = nullptr;
    TDynaArray<TToUnicodeRange> ranges{&cursor};
    ParseToUnicodeCMap(std::span(reinterpret_cast<const uint8_t*>(cmap.data()), cmap.size()), ranges);
    const std::vector<std::tuple<int, int, uint32_t>> want{
        {3, 3, 0x20},         {4, 4, 0x00660069},         {5, 5, 0x00660069}, {0x10, 0x12, 0x41},
        {0x20, 0x20, 0x61},   {0x21, 0x21, 0x00660066},   {0x30, 0x31, 0x50}, {0x40, 0x41, 0xD835DC00}};
    ASSERT_EQ(ranges.count, want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(ranges[i].fromcode, std::get<0>(want[i])) << i;
        EXPECT_EQ(ranges[i].tocode, std::get<1>(want[i])) << i;
        EXPECT_EQ(ranges[i].target, std::get<2>(want[i])) << i;
    }
    TPDFFont font;
    for (const TToUnicodeRange& r : ranges) *font.unicoderanges.Add() = r;
    EXPECT_EQ(ProcessToUnicode(&font, U16({5, 0x20, 0x21, 0x31, 0x22})), u"ffiaffQ\x22");
}

// usecmap takes the mappings of a predefined CMap; the map's own lines replace them where both
// give a code.
TEST(ToUnicodeMap, UsecmapOfAPredefinedCMapIsRead) {
    if (PredefinedCMapBytes("Adobe-Korea1-UCS2").empty()) GTEST_SKIP() << "poppler-data is not installed";
    const std::string cmap = "/Adobe-Korea1-UCS2 usecmap\n1 beginbfchar <0062> <0041> endbfchar\n";
    TPDFFont font;
    ParseToUnicodeCMap(std::span(reinterpret_cast<const uint8_t*>(cmap.data()), cmap.size()), font.unicoderanges);
    // CID 0x60 is the won sign in the collection; 0x62 would be the copyright sign.
    EXPECT_EQ(ProcessToUnicode(&font, U16({0x60, 0x62})), U16({0x20A9, 0x41}));
    // A name that is no plain CMap name reads no file.
    EXPECT_TRUE(PredefinedCMapBytes("../cidToUnicode/Adobe-Korea1").empty());
    EXPECT_TRUE(PredefinedCMapBytes(".").empty());
}

// Line n of a collection's CID table gives CID n its text; a line without a usable code point
// leaves its CID without one and still counts.
TEST(CollectionCidTable, EachLineGivesItsCidsText) {
    struct Case {
        const char* what;
        std::string bytes;
        std::vector<std::pair<uint32_t, std::u16string>> texts;
    };
    const std::vector<Case> cases = {
        {"plain lines", "0000\n0041\n00e9\n", {{1, u"A"}, {2, u"\u00e9"}}},
        {"CR LF, and a last line without its end", "0041\r\n0042", {{0, u"A"}, {1, u"B"}}},
        {"empty, bad and zero lines keep their places", "\n004g\n0\n\r\n0043\n", {{4, u"C"}}},
        {"upper-case digits, past the first plane", "1F600\nABCD\n", {{0, u"\U0001F600"}, {1, u"\uABCD"}}},
        {"halves of pairs and values past U+10FFFF are no text", "D800\n110000\n1000000000\n0044", {{3, u"D"}}},
        {"nothing", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto table = ParseCollectionCidTexts(c.bytes);
        ASSERT_TRUE(table);
        EXPECT_EQ(table->size(), c.texts.size());
        for (const auto& [cid, text] : c.texts) EXPECT_EQ(table->Text(cid), text) << cid;
    }
    // CIDs end at 0xFFFF: later lines are not read.
    std::string many;
    for (uint32_t i = 0; i <= 0x10000; ++i) many += "0041\n";
    const auto table = ParseCollectionCidTexts(many);
    EXPECT_EQ(table->size(), 0x10000u);
    EXPECT_TRUE(table->Has(0xFFFF));
    EXPECT_FALSE(table->Has(0x10000));

    // The installed table of a collection.
    const auto korea = CollectionCidTexts("Korea1");
    if (!korea) GTEST_SKIP() << "poppler-data is not installed";
    EXPECT_FALSE(korea->Has(0));
    EXPECT_EQ(korea->Text(1), u" ");
    EXPECT_EQ(korea->Text(2), u"!");
    EXPECT_GT(korea->size(), 17000u);  // most of its 18,352 lines give a code point
}

TEST_F(TextTest, ToUnicodeStreamIsReadThroughItsFilters) {
    const std::string cmap = "1 beginbfrange <0001> <0003> <0048> endbfrange";
    ReadFonts("<</F1 10 0 R /F2 11 0 R>>",
              {{10, "<</Type /Font /Subtype /Type0 /BaseFont /A /Encoding /Identity-H /ToUnicode 20 0 R>>"},
               {11, "<</Type /Font /Subtype /Type0 /BaseFont /B /Encoding /Identity-H /ToUnicode 21 0 R>>"},
               {20, TextStream(HexOf(cmap), " /Filter [/AHx]")},
               {21, TextStream(cmap, " /Filter /DCTDecode")}});
    ASSERT_EQ(Font(0).unicoderanges.count, 1u);
    EXPECT_EQ(Font(0).unicoderanges[0].fromcode, 1);
    EXPECT_EQ(Font(0).unicoderanges[0].tocode, 3);
    EXPECT_EQ(Font(0).unicoderanges[0].target, 0x48u);
    // A filter we cannot undo leaves the font without ranges and says so.
    EXPECT_EQ(Font(1).unicoderanges.count, 0u);
    bool told = false;
    for (const auto& line : hs.progress.statusLines()) told = told || ToUtf8(line).find("/DCTDecode") != std::string::npos;
    EXPECT_TRUE(told);
}

// Codes through a range list built by hand.
class RangeMap : public ::testing::Test {
protected:
    void Add(uint16_t from, uint16_t to, uint32_t target) {
        TToUnicodeRange* r = font.unicoderanges.Add();
        r->fromcode = from;
        r->tocode = to;
        r->target = target;
    }
    TPDFFont font;
};

TEST_F(RangeMap, TwoUnitTargetsAdvanceOnlyTheirLastUnit) {
    Add(3, 4, 0x00660069);    // fi, then fj
    Add(0x40, 0x41, 0xD835DC00);  // U+1D400 MATHEMATICAL BOLD CAPITAL A, then B
    Add(0x10, 0x20, 0x41);
    EXPECT_EQ(ProcessToUnicode(&font, U16({3, 3, 3})), U16({0x66, 0x69, 0x66, 0x69, 0x66, 0x69}));
    EXPECT_EQ(ProcessToUnicode(&font, U16({4})), U16({0x66, 0x6A}));
    EXPECT_EQ(ProcessToUnicode(&font, U16({0x41})), U16({0xD835, 0xDC01}));
    EXPECT_EQ(ProcessToUnicode(&font, U16({0x12, 0x99})), U16({0x43, 0x99}));
    EXPECT_EQ(ProcessFROMUnicode(&font, U16({0x43, 0x60, 0x66})), U16({0x12, 0x60, 0x66}));
    TPDFFont empty;
    EXPECT_EQ(ProcessToUnicode(&empty, U16({0x12})), U16({0x12}));
}

TEST_F(RangeMap, CodesAMapLeavesOutReadAsTheFontsEncodingHasThem) {
    Add(0x41, 0x42, 0x61);                 // A and B read as a and b
    font.unicodedefined[0x43] = true;      // C in the font's encoding
    font.unicodes[0x43] = 0x43;
    font.unicodedefined[0xE0] = true;      // a code the encoding leaves without a glyph
    font.baseencoding = 2;                 // the rest by the base encoding's glyph names
    std::vector<size_t> starts;
    EXPECT_EQ(CodesToUnicode(&font, U16({0x41, 0x43, 0xE0, 0x42, 0x80}), &starts),
              U16({0x61, 0x43, u' ', 0x62, 0x20AC}));
    EXPECT_EQ(starts, (std::vector<size_t>{0, 1, 2, 3, 4}));
    // Without a map the same codes read alike, but for those the map gave.
    TPDFFont plain;
    plain.unicodedefined = font.unicodedefined;
    plain.unicodes = font.unicodes;
    plain.baseencoding = 2;
    EXPECT_EQ(CodesToUnicode(&plain, U16({0x41, 0x43, 0xE0})), U16({0x41, 0x43, u' '}));
    // A two-byte font's codes that its map leaves out pass as they are.
    font.cidfont = true;
    EXPECT_EQ(CodesToUnicode(&font, U16({0x41, 0x43, 0x1234})), U16({0x61, 0x43, 0x1234}));
}

TEST(CodesToUnicode, CharsetTableAndCodeTable) {
    EXPECT_EQ(getstrincharset0(nullptr, U16({65, 300, 128, 150, 129}), 2), U16({65, 300, 0x20AC, 0x2013, 129}));
    // The code 0 travels as U+FFFF and no charset row holds it.
    EXPECT_EQ(getstrincharset0(nullptr, U16({0xFFFF}), 2), U16({0xFFFF}));
    TPDFFont f;
    f.unicodedefined[65] = true;  // defined, but without a value: a blank
    f.unicodedefined[0] = true;
    f.unicodes[0] = 0x2022;
    EXPECT_EQ(getstrincharset0(&f, U16({65, 0xFFFF, 66}), 2), U16({u' ', 0x2022, 66}));
    EXPECT_EQ(getstrincharset0(&f, U16({0x80}), 4), U16({0x80}));
}

}  // namespace
}  // namespace halvora::testing
