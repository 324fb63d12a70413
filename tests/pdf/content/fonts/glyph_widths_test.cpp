// Widths of simple fonts (/FirstChar, /Widths) and of CIDFonts (/W in both forms, /DW).
#include "fonts_fixture.h"

#include "pdf/content/glyph_widths.h"

#include <map>

namespace halvora::testing {
namespace {

class GlyphWidths : public FontsTest {
protected:
    // A Type0 font whose descendant (object 20) has the given entries; extra objects from 30 on.
    const TPDFFont& ReadCIDFont(const std::string& descendant, const std::vector<std::pair<int, std::string>>& others = {}) {
        std::vector<std::pair<int, std::string>> objects = {{20, "<</Type /Font /Subtype /CIDFontType2 " + descendant + ">>"}};
        objects.insert(objects.end(), others.begin(), others.end());
        return ReadOne("<</Type /Font /Subtype /Type0 /BaseFont /X /DescendantFonts [20 0 R]>>", objects);
    }

    static std::map<int, int> Present(const TCIDWidths& t) {
        std::map<int, int> out;
        for (int c = 0; c < 65536; ++c) {
            if (t.present[static_cast<size_t>(c)]) out[c] = t.widths[static_cast<size_t>(c)];
        }
        return out;
    }
};

TEST_F(GlyphWidths, WidthsArrayIsIndexedFromFirstChar) {
    const TPDFFont& f = ReadOne("<</Type /Font /Subtype /TrueType /BaseFont /Arial /FirstChar 32 /Widths [278 278 355]>>");
    EXPECT_EQ(f.firstchar, 32);
    EXPECT_EQ(f.widths[0], 278.0f);
    EXPECT_EQ(f.widths[2], 355.0f);
    EXPECT_TRUE(f.widthdefined[2]);
    EXPECT_FALSE(f.widthdefined[3]);
}

TEST_F(GlyphWidths, ElementThatDoesNotConvertStillCounts) {
    const TPDFFont& f = ReadOne("<</Type /Font /Subtype /TrueType /BaseFont /Arial /Widths [500 null 600.5]>>");
    EXPECT_TRUE(f.widthdefined[0]);
    EXPECT_FALSE(f.widthdefined[1]);
    EXPECT_EQ(f.widths[2], 600.5f);
}

TEST_F(GlyphWidths, WidthsByReferenceAndPastTheTable) {
    std::string many = "[";
    for (int i = 0; i < 300; ++i) many += " " + std::to_string(i + 1);
    many += "]";
    const TPDFFont& f = ReadOne("<</Type /Font /Subtype /Type1 /BaseFont /Foo /Widths 30 0 R>>", {{30, many}});
    EXPECT_EQ(f.widths[0], 1.0f);
    EXPECT_EQ(f.widths[255], 256.0f);
    // A reference to a missing object leaves the table empty.
    pdf = ClassicPdf();
    const TPDFFont& g = ReadOne("<</Type /Font /Subtype /Type1 /BaseFont /Foo /Widths 99 0 R /FirstChar 3>>");
    EXPECT_EQ(std::count(g.widthdefined.begin(), g.widthdefined.end(), true), 0);
    EXPECT_EQ(g.firstchar, 3);  // the entries after the failed reference are still read
}

struct CIDCase {
    const char* w;
    std::map<int, int> expected;
};

TEST_F(GlyphWidths, CIDWidthArrayForms) {
    const CIDCase cases[] = {
        {"[1 [500 600] 10 12 700]", {{1, 500}, {2, 600}, {10, 700}, {11, 700}, {12, 700}}},
        {"[5 [499.6]]", {{5, 500}}},     // the list form rounds
        {"[5 [498.5]]", {{5, 498}}},     // halves to even
        {"[5 5 499.7]", {{5, 499}}},     // the range form truncates
        {"[70000 [500]]", {}},           // CIDs past 65535 are skipped
        {"[65535 [1 2]]", {{65535, 1}}},
        {"[65534 65540 9]", {{65534, 9}, {65535, 9}}},
        {"[-1 [7 8]]", {{0, 8}}},
        {"[3 [100 x 300]]", {{3, 100}, {4, 300}}},  // a token that does not convert is skipped
        {"[1 [70000]]", {{1, 70000 - 65536}}},      // low 16 bits
        // Overlapping ranges: a CID takes the range starting last at or below it, and no width
        // past that range's end (2 to 4 lie past [1 1]); of ranges starting alike the last counts.
        {"[1 [500] 0 4 700 3 3 800]", {{0, 700}, {1, 500}, {3, 800}}},
        {"[0 2 100 0 1 200]", {{0, 200}, {1, 200}}},
    };
    for (const CIDCase& c : cases) {
        pdf = ClassicPdf();
        const TPDFFont& f = ReadCIDFont(std::string("/W ") + c.w);
        ASSERT_TRUE(f.hascidwidths) << c.w;
        EXPECT_EQ(Present(*f.cidwidths), c.expected) << c.w;
        EXPECT_EQ(f.cidwidths->defaultwidth, 1000) << c.w;
    }
}

TEST_F(GlyphWidths, CIDWidthsGivenByReference) {
    // Written in place, a width list given by reference ("c N G R") is followed.
    const TPDFFont& f = ReadCIDFont("/W [10 30 0 R 40 41 250]", {{30, "[300 310 320]"}});
    EXPECT_EQ(Present(*f.cidwidths), (std::map<int, int>{{10, 300}, {11, 310}, {12, 320}, {40, 250}, {41, 250}}));

    // In a /W array of its own it is not: "2 31 0 R" counts as CIDs 2 to 31 with width 0.
    pdf = ClassicPdf();
    const TPDFFont& g = ReadCIDFont("/W 30 0 R", {{30, "[1 [400] 2 31 0 R]"}, {31, "[999]"}});
    const auto present = Present(*g.cidwidths);
    EXPECT_EQ(present.at(1), 400);
    EXPECT_EQ(present.at(2), 0);
    EXPECT_EQ(present.at(31), 0);
    EXPECT_EQ(present.count(32), 0u);
}

TEST_F(GlyphWidths, DefaultWidth) {
    EXPECT_EQ(ReadCIDFont("/DW 750").cidwidths->defaultwidth, 750);
    pdf = ClassicPdf();
    EXPECT_EQ(ReadCIDFont("/DW 750.0").cidwidths->defaultwidth, 1000);  // not an integer: the default stays
}

TEST(CIDWidthArrayReader, TokensOneByOne) {
    auto table = std::make_unique<TCIDWidths>();
    CIDWidthArrayReader reader(*table);
    const std::vector<std::string> tokens = {"[", "7", "[", "99999999999", "-5", "]", "]", "]", "9", "[", "4", "]"};
    for (size_t i = 0; i < tokens.size(); ++i) reader.Token(tokens[i], i + 1 < tokens.size() ? tokens[i + 1] : "");
    reader.Finish();
    EXPECT_TRUE(table->present[7]);   // huge numbers are clamped, not undefined
    EXPECT_EQ(table->widths[8], -5);
    EXPECT_FALSE(table->present[9]);  // depth went below 1: nothing more is stored
}

}  // namespace
}  // namespace halvora::testing
