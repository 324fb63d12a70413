// Fonts built to break the reader: damaged font programs, width tables that point outside
// themselves, width ranges of absurd size. Each must be read without a crash, within the tables'
// bounds and in bounded time, with the usual status lines and nothing more.
#include "fonts_fixture.h"
#include "tiny_truetype.h"

#include <algorithm>
#include <chrono>

namespace halvora::testing {
namespace {

class HostileFonts : public FontsTest {
protected:
    // A font (object 10) whose descriptor (20) embeds object 30.
    TPDFFont& ReadEmbedded(const std::string& stream, const std::string& key, const std::string& subtype) {
        return ReadOne("<</Type /Font /Subtype " + subtype + " /BaseFont /ABCDEF+Broken /FontDescriptor 20 0 R>>",
                       {{20, "<</Type /FontDescriptor /FontName /ABCDEF+Broken " + key + " 30 0 R>>"}, {30, stream}});
    }

    static size_t Defined(const TPDFFont& f) { return static_cast<size_t>(std::count(f.widthdefined.begin(), f.widthdefined.end(), true)); }
};

struct BrokenProgram {
    const char* what;
    std::string stream;
    const char* key;
    const char* subtype;
};

TEST_F(HostileFonts, BrokenProgramsGiveNoFaceAndKeepTheirBytes) {
    const std::string truetype = TinyTrueType::Build({{3, 1}});
    const BrokenProgram cases[] = {
        {"TrueType cut in half", BinaryStream(truetype.substr(0, truetype.size() / 2), ""), "/FontFile2", "/TrueType"},
        {"TrueType header only", BinaryStream(truetype.substr(0, 12), ""), "/FontFile2", "/TrueType"},
        {"garbage as TrueType", BinaryStream(std::string(300, '\xA5'), ""), "/FontFile2", "/TrueType"},
        {"garbage as Type1C", BinaryStream("\x01\x00\x04\x02garbage", " /Subtype /Type1C"), "/FontFile3", "/Type1"},
        {"CFF header with absurd offsets", BinaryStream(std::string("\x01\x00\x04\xFF\xFF\xFF\xFF\xFF", 8), " /Subtype /CIDFontType0C"),
         "/FontFile3", "/Type1"},
        {"Type1 without its sections", BinaryStream("%!PS-AdobeFont-1.0: X\n/FontName /X def", " /Length1 9999 /Length2 9999"),
         "/FontFile", "/Type1"},
    };
    for (const BrokenProgram& c : cases) {
        const TPDFFont& f = ReadEmbedded(c.stream, c.key, c.subtype);
        EXPECT_TRUE(f.embedded) << c.what;
        EXPECT_GT(f.fontdatalen, 0) << c.what;
        EXPECT_FALSE(f.faceloaded) << c.what;
        EXPECT_EQ(f.ftface.get(), nullptr) << c.what;
        EXPECT_FALSE(doc.parse.er) << c.what;
    }
}

TEST_F(HostileFonts, ProgramsThatDoNotDecode) {
    // Flate data that is not Flate, and a filter chain naming a filter we do not have: no face;
    // only the unsupported filter is worth a status line.
    const TPDFFont& bad = ReadEmbedded(BinaryStream("this is not deflated", " /Filter /FlateDecode"), "/FontFile2", "/TrueType");
    EXPECT_FALSE(bad.faceloaded);
    const TPDFFont& chain =
        ReadEmbedded(BinaryStream("00>", " /Filter [/AHx /JBIG2Decode]"), "/FontFile3", "/TrueType");
    EXPECT_FALSE(chain.faceloaded);
    EXPECT_TRUE(chain.fontdata.empty());
    const auto lines = StatusLines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "This compression is not supported: /JBIG2Decode Can not read the font: 1"),
              lines.end());
    // A /Length far past the end of the file reads what the file holds.
    const TPDFFont& huge = ReadEmbedded("<</Length 2000000000>>\nstream\nabc\nendstream", "/FontFile2", "/TrueType");
    EXPECT_GT(huge.fontdatalen, 0);
    EXPECT_LT(huge.fontdatalen, 4096);
    EXPECT_FALSE(huge.faceloaded);
}

struct WidthCase {
    const char* entries;
    size_t defined;   // entries of the 256-entry table that hold a width
    int32_t firstchar;
};

TEST_F(HostileFonts, FirstCharAndLastCharOutsideTheTable) {
    const WidthCase cases[] = {
        {"/FirstChar 300 /Widths [500 600]", 2, 300},                  // entries 0 and 1 belong to codes 300, 301
        {"/FirstChar 2147483647 /Widths [500]", 1, 2147483647},
        {"/FirstChar -2147483648 /Widths [500]", 1, -2147483647 - 1},
        {"/FirstChar 99999999999999 /Widths [500]", 1, 0},             // does not convert: stays 0
        {"/FirstChar 0 /LastChar 2147483647 /Widths [1 2 3]", 3, 0},    // /LastChar is not trusted for a size
        {"/FirstChar 0 /LastChar -5 /Widths [1 2 3]", 3, 0},
    };
    for (const WidthCase& c : cases) {
        const TPDFFont& f = ReadOne(std::string("<</Type /Font /Subtype /TrueType /BaseFont /Arial ") + c.entries + ">>");
        EXPECT_EQ(f.firstchar, c.firstchar) << c.entries;
        EXPECT_EQ(Defined(f), c.defined) << c.entries;
    }
    // The base-14 metrics with a /FirstChar beyond every code write nothing outside the table.
    for (const char* first : {"300", "2147483647", "-2147483648", "-100000"}) {
        const TPDFFont& f = ReadOne(std::string("<</Type /Font /Subtype /Type1 /BaseFont /Helvetica /FirstChar ") + first + ">>");
        EXPECT_LE(Defined(f), 95u) << first;
        EXPECT_TRUE(f.hasencoding) << first;
    }
}

TEST_F(HostileFonts, AbsurdCIDWidthRangesStayBoundedAndQuick) {
    const char* arrays[] = {
        "[0 2147483647 500]",
        "[-2147483648 2147483647 500]",
        "[1e300 -1e300 5]",
        "[0 99999999999999999999 7 100 [1 2 3]]",
        "[0 65535 1 0 65535 2 0 65535 3 0 65535 4 0 65535 5 0 65535 6]",
        "[[[[[[[[ 1 2 3 ]]]]]]]] 4 [5]",
        "[5 [",
    };
    for (const char* w : arrays) {
        const auto start = std::chrono::steady_clock::now();
        const TPDFFont& f = ReadOne("<</Type /Font /Subtype /Type0 /BaseFont /X /DescendantFonts [20 0 R]>>",
                                    {{20, std::string("<</Type /Font /Subtype /CIDFontType2 /W ") + w + ">>"}});
        const auto took = std::chrono::steady_clock::now() - start;
        ASSERT_TRUE(f.hascidwidths) << w;
        EXPECT_LT(took, std::chrono::seconds(5)) << w;
    }
    // The full range is stored once per range, the last one winning.
    const TPDFFont& f = ReadOne("<</Type /Font /Subtype /Type0 /BaseFont /X /DescendantFonts [20 0 R]>>",
                                {{20, "<</Type /Font /Subtype /CIDFontType2 /W [-5 2147483647 300]>>"}});
    EXPECT_EQ(f.cidwidths->widths[0], 300);
    EXPECT_EQ(f.cidwidths->widths[65535], 300);
    // A width list by reference that refers to itself, and one whose object never ends.
    const TPDFFont& self = ReadOne("<</Type /Font /Subtype /Type0 /BaseFont /X /DescendantFonts [20 0 R]>>",
                                   {{20, "<</Type /Font /Subtype /CIDFontType2 /W [1 20 0 R]>>"}});
    EXPECT_TRUE(self.hascidwidths);
    const TPDFFont& loop = ReadOne("<</Type /Font /Subtype /Type0 /BaseFont /X /DescendantFonts [20 0 R]>>",
                                   {{20, "<</Type /Font /Subtype /CIDFontType2 /W 30 0 R>>"}, {30, "[1 30 0 R 2 [30 0 R]]"}});
    EXPECT_TRUE(loop.hascidwidths);
}

TEST_F(HostileFonts, DescendantThatIsItsOwnParent) {
    // The descendant list points back at the Type0 font itself, and /DescendantFonts at a missing
    // object: the reader takes the one dictionary once and moves on.
    const TPDFFont& f = ReadOne("<</Type /Font /Subtype /Type0 /BaseFont /X /DescendantFonts [10 0 R] /W [1 [250]]>>");
    EXPECT_TRUE(f.cidfont);
    const TPDFFont& g = ReadOne("<</Type /Font /Subtype /Type0 /BaseFont /X /DescendantFonts 44 0 R>>");
    EXPECT_FALSE(g.hascidwidths);
}

}  // namespace
}  // namespace halvora::testing
