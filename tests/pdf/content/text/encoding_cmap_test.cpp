// Encoding CMaps: code lengths from the code space, codes to CIDs, usecmap of predefined CMaps,
// and text shown through them.
#include "pdf/content/char_code.h"
#include "pdf/content/encoding_cmap.h"
#include "pdf/content/predefined_cmaps.h"
#include "text_fixture.h"

#include <string>

namespace halvora::testing {
namespace {

std::span<const uint8_t> Bytes(const std::string& s) { return {reinterpret_cast<const uint8_t*>(s.data()), s.size()}; }

// One-byte <20> beside two-byte <0000>..<19FF>: the shortest range that holds a code decides.
const std::string kMixed =
    "2 begincodespacerange <20> <20> <0000> <19FF> endcodespacerange\n"
    "1 begincidchar <20> 3 endcidchar\n"
    "2 begincidrange <0001> <0010> 100 <0041> <0041> 7 endcidrange\n"
    "1 begincidchar <0005> 9 endcidchar\n";

TEST(EncodingCMaps, CodeSpaceDecidesCodeLengthsAndMappingsGiveCids) {
    const auto cmap = EncodingCMap::Parse(Bytes(kMixed));
    ASSERT_TRUE(cmap);
    const std::string text("\x20\x00\x41\x00\x05\x20\x00\x02\xFF", 9);
    std::vector<std::pair<uint32_t, int>> codes;
    std::vector<uint32_t> cids;
    for (size_t pos = 0; pos < text.size();) {
        const auto code = cmap->NextCode(Bytes(text).subspan(pos));
        codes.emplace_back(code.value, code.length);
        cids.push_back(cmap->Cid(code));
        pos += static_cast<size_t>(code.length);
    }
    // 0xFF is in no range, and no range starts with it: one byte, the missing glyph.
    const std::vector<std::pair<uint32_t, int>> wantcodes{{0x20, 1}, {0x41, 2}, {0x05, 2}, {0x20, 1}, {0x02, 2}, {0xFF, 1}};
    EXPECT_EQ(codes, wantcodes);
    EXPECT_EQ(cids, (std::vector<uint32_t>{3, 7, 9, 3, 101, 0}));  // the later cidchar replaces the range
    EXPECT_FALSE(EncodingCMap::Parse(Bytes("1 begincidrange <00> <FF> 1 endcidrange")));  // no code space
}

TEST(EncodingCMaps, PredefinedCMapsComeFromTheirFiles) {
    const auto gbk = EncodingCMap::Predefined("GBKp-EUC-H");
    if (!gbk) GTEST_SKIP() << "poppler-data is not installed";
    const std::string text("A\x81\x40", 3);
    const auto a = gbk->NextCode(Bytes(text));
    EXPECT_EQ(a.length, 1);
    EXPECT_EQ(gbk->Cid(a), 34u);
    const auto b = gbk->NextCode(Bytes(text).subspan(1));
    EXPECT_EQ(b.length, 2);
    EXPECT_EQ(gbk->Cid(b), 10072u);
    EXPECT_EQ(EncodingCMap::Predefined("GBKp-EUC-H"), gbk);  // read once
    EXPECT_FALSE(EncodingCMap::Predefined("../../passwd"));
}

// A Type 0 font with an embedded mixed CMap: codes take their lengths from it, the widths come
// from the CIDs, and the ToUnicode map reads the codes.
TEST_F(TextTest, TextThroughAnEmbeddedEncodingCMap) {
    ReadFonts("<</F1 10 0 R>>",
              {{10, "<</Type /Font /Subtype /Type0 /BaseFont /T /Encoding 11 0 R /ToUnicode 12 0 R "
                    "/DescendantFonts [13 0 R]>>"},
               {11, TextStream(kMixed, " /Type /CMap")},
               {12, TextStream("2 beginbfchar <20> <0020> <0041> <0061> endbfchar")},
               {13, "<</Type /Font /Subtype /CIDFontType0 /BaseFont /T /DW 1000 /W [3 [250] 7 [500]]>>"}});
    Run("BT /F1 10 Tf (\\000A \\000A) Tj ET");
    const ttext& t = OnlyShow();
    ASSERT_TRUE(t.textobj);
    EXPECT_EQ(t.textobj->codetext, u"\u0041\u0020\u0041");
    EXPECT_EQ(ShownTextUnicode(&Font(), *t.textobj), u"a a");
    EXPECT_FLOAT_EQ(t.textobj->wid, 5 + 2.5f + 5);
}

}  // namespace
}  // namespace halvora::testing
