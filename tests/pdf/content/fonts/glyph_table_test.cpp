// The glyph tables: codes between the single-byte encodings and Unicode, glyph names both ways.
#include "pdf/content/glyph_list.h"
#include "pdf/content/glyph_table.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace halvora {
namespace {

struct TranslateCase {
    uint16_t code;
    int32_t from, to;
    uint16_t expected;
};

TEST(GlyphTables, TranslateCharCode) {
    const TranslateCase cases[] = {
        {0x80, 2, 4, 0x20AC},    // Euro in WinAnsi
        {0x80, 1, 4, 0x00C4},    // Adieresis in MacRoman
        {0xA0, 3, 4, 0x20AC},    // Euro in PDFDoc
        {176, 2, 4, 0x00B0},     // degree comes before ring, which shares WinAnsi 176
        {0x20AC, 4, 2, 128},     // Unicode to WinAnsi
        {0x4E00, 4, 2, 0x4E00},  // no row: unchanged
        {232, 0, 4, 0x0141},     // Lslash in Standard
        {138, 3, 4, 0x2212},     // minus only in PDFDoc
        {32, 2, 1, 32},          // the first space row wins over the MacRoman 202 one
        {202, 1, 2, 32},         // MacRoman non-breaking space maps to space
        {0x00C4, 4, 0, 0x00C4},  // Adieresis has no Standard code: unchanged
        {0x2212, 4, 4, 0x2212},  // from = to = Unicode
        {0xE000, 4, 4, 0xE000},
        {65, 7, 4, 65},          // an encoding index out of range changes nothing
        {65, 2, -1, 65},
    };
    for (const TranslateCase& c : cases) {
        EXPECT_EQ(TranslateCharCode(c.code, c.from, c.to), c.expected)
            << "code " << c.code << " from " << c.from << " to " << c.to;
    }
    for (int32_t e = 0; e <= 4; ++e) EXPECT_EQ(TranslateCharCode(0, e, 4), 0) << e;
}

TEST(GlyphTables, RowsCarryTheTableCounts) {
    const GlyphTables& t = InitGlyphTables();
    const int expected[4] = {150, 208, 218, 230};
    for (size_t e = 0; e < 4; ++e) {
        const auto& column = t.CharsetCodeTable[e];
        EXPECT_EQ(std::count_if(column.begin(), column.begin() + kCharsetRows, [](uint16_t v) { return v != 0; }),
                  expected[e])
            << "encoding " << e;
        EXPECT_EQ(column[kCharsetRows], 0);
    }
    EXPECT_TRUE(t.CharsetGlyphNames[kCharsetRows].empty());
    EXPECT_EQ(t.CharsetGlyphNames[0], "A");
    // Every row's name is in the glyph list.
    for (int i = 0; i < kCharsetRows; ++i) EXPECT_NE(t.CharsetCodeTable[4][static_cast<size_t>(i)], 0) << i;
}

TEST(GlyphTables, NamesAndCodes) {
    EXPECT_EQ(CharCodeToGlyphName(65, 2), u"A");
    EXPECT_EQ(CharCodeToGlyphName(129, 2), std::u16string(1, char16_t(0x81)));
    EXPECT_EQ(CharCodeToGlyphName(0, 2), std::u16string(1, char16_t(0)));
    EXPECT_EQ(CharCodeToGlyphName(0x20AC, 4), u"Euro");
    EXPECT_EQ(GlyphNameToCharCode("Aacute", 0), 0);
    EXPECT_EQ(GlyphNameToCharCode("Aacute", 2), 193);
    EXPECT_EQ(GlyphNameToCharCode("Euro", 3), 160);
    EXPECT_EQ(GlyphNameToCharCode("aacute", 2), 225);  // exact, case-sensitive
    EXPECT_EQ(GlyphNameToCharCode("Xyz", 2), 0);
    EXPECT_EQ(GlyphNameToCharCode("A", 9), 0);
}

TEST(GlyphTables, GlyphList) {
    EXPECT_EQ(GlyphNameToUnicode("space"), 0x0020);
    EXPECT_EQ(GlyphNameToUnicode("AEsmall"), 0xF7E6);
    EXPECT_EQ(GlyphNameToUnicode("dalethatafpatah"), 0x05D3);  // the first of its two values
    EXPECT_EQ(GlyphNameToUnicode("Xyz"), 0);
    EXPECT_EQ(GlyphNameToUnicode(""), 0);
    EXPECT_EQ(GlyphNameToUnicode("A"), 0x0041);
    EXPECT_EQ(GlyphNameToUnicode("zukatakana"), 0x30BA);  // the last name of the list
    EXPECT_EQ(UnicodeToGlyphName(0x00A0), "nbspace");
    EXPECT_EQ(UnicodeToGlyphName(0x00B7), "middot");
    EXPECT_EQ(UnicodeToGlyphName(0x0410), "Acyrillic");
    EXPECT_EQ(UnicodeToGlyphName(0x0020), "space");
    EXPECT_EQ(UnicodeToGlyphName(0xFFFF), "");
    EXPECT_TRUE(std::is_sorted(GlyphUnicodeList.begin(), GlyphUnicodeList.end(),
                               [](const TGlyphUnicodePair& a, const TGlyphUnicodePair& b) { return a.name < b.name; }));
}

TEST(GlyphTables, CutFirstWord) {
    std::string row = "zero 48 60 48 60 48 60 48 60";
    EXPECT_EQ(CutFirstWord(row), "zero");
    EXPECT_EQ(row, "48 60 48 60 48 60 48 60");
    std::string single = "alone";
    EXPECT_EQ(CutFirstWord(single), "alone");
    EXPECT_EQ(single, "");
    EXPECT_EQ(CutFirstWord(single), "");
}

}  // namespace
}  // namespace halvora
