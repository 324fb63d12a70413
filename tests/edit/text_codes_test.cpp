// Font codes to Unicode and back, the "#" escaped form, literal-string bodies and code pages.
#include "pdf/content/code_page.h"
#include "edit/text/text_unicode.h"
#include "edit_fixture.h"
#include "pdf/content/font_record.h"

#include <gtest/gtest.h>

namespace halvora {
namespace {

using testing::EditFixture;

TEST(TextCodes, RauteEscapesBothWays) {
    struct Case {
        std::u16string plain, escaped;
    };
    for (const Case& c : {Case{u"a#b", u"a##b"}, Case{u"\n", u"#012"}, Case{std::u16string(1, 0xFFFF), u"#000"},
                          Case{u"", u""}, Case{u"x\x1F#", u"x#037##"}}) {
        EXPECT_EQ(RauteEncode(c.plain), c.escaped);
        EXPECT_EQ(RauteDecode(c.escaped), c.plain);
    }
    // Bad digits count without adding; an escape cut off gives nothing; "#" closes an open one.
    EXPECT_EQ(RauteDecode(u"#1x2"), std::u16string(1, 10));
    EXPECT_EQ(RauteDecode(u"ab#1"), u"ab");
    EXPECT_EQ(RauteDecode(u"#1#z"), u"#z");
}

TEST(TextCodes, LiteralStringBodies) {
    EditFixture f({""});
    EXPECT_EQ(DeMakeUpStrtt2tt2(f.doc(), u"a(b)\\c", true, -1, false), u"a\\(b\\)\\\\c");
    EXPECT_EQ(DeMakeUpStrtt2tt2(f.doc(), u"a(b)", false, -1, false), u"a(b)");
    EXPECT_EQ(LiteralStringBody(std::u16string{u'\t', 0xFFFF, u'\n'}), u"\\011\\000\\012");
    // "#" escapes decoded before the string escapes.
    EXPECT_EQ(DeMakeUpStrtt2tt2(f.doc(), u"#050x", true, -1, true), u"\\(x");
}

TEST(TextCodes, CodePages) {
    struct Case {
        std::u16string text;
        int32_t codepage;
        std::u16string bytes;
    };
    for (const Case& c : {Case{u"日本", 932, {0x93, 0xFA, 0x96, 0x7B}}, Case{u"€é", 1252, {0x80, 0xE9}},
                          Case{u"Жж", 1251, {0xC6, 0xE6}}, Case{u"a日", 1252, u"a?"}, Case{u"中", 936, {0xD6, 0xD0}},
                          Case{u"한", 949, {0xC7, 0xD1}}, Case{u"中", 950, {0xA4, 0xA4}}, Case{u"", 932, u""}}) {
        EXPECT_EQ(UnicodeToCodePageBytes(c.text, c.codepage), c.bytes) << c.codepage;
    }
}

// A simple font whose /Differences put H at 1 and the euro at 5 over WinAnsi.
TPDFFont& DifferencesFont(DocumentState& doc, int32_t subtype) {
    TPDFFont& font = doc.fontrecords.fonts[AddFontRecord(doc, u"/FX")];
    font.fontsubtype = subtype;
    font.baseencoding = 2;
    font.unicodedefined[1] = true;
    font.unicodes[1] = u'H';
    font.unicodedefined[5] = true;
    font.unicodes[5] = 0x20AC;
    return font;
}

TEST(TextCodes, SimpleFontsBothWays) {
    EditFixture f({""});
    DocumentState& doc = f.doc();
    // TrueType, and Type1 without a ToUnicode map, map through the same code table.
    for (const int32_t subtype : {2, 1, 3}) {
        SCOPED_TRACE(subtype);
        TPDFFont& font = DifferencesFont(doc, subtype);
        const int32_t nr = static_cast<int32_t>(doc.fontrecords.fonts.count - 1);
        const std::u16string codes{1, u'i', 0xE9, 0x80, 300, 0xFFFF};
        EXPECT_EQ(MakeUpStr2tt2W(doc, nr, codes, false), (std::u16string{u'H', u'i', u'é', 0x20AC, 300, 0xFFFF}));
        EXPECT_EQ(doc.fontrecords.afont, &font);
        // The euro has its own slot; é has none and takes its WinAnsi code; an unknown character
        // its own value.
        EXPECT_EQ(DeMakeUpStrtt2tt2(doc, u"Hi€é\u0416", false, nr, false), (std::u16string{1, u'i', 5, 0xE9, 0x416}));
        EXPECT_EQ(DeMakeUpStrtt2tt2(doc, u"(H)", true, nr, false), (std::u16string{u'\\', u'(', u'\\', u'0', u'0', u'1', u'\\', u')'}));
        // Escaped text of a one-to-one font survives the round trip.
        const std::u16string odd = u"a#b##\t";
        EXPECT_EQ(RauteDecode(MakeUpStr2tt2W(doc, nr, DeMakeUpStrtt2tt2(doc, RauteEncode(odd), false, nr, true), true)), odd);
    }
    // No valid font: unchanged both ways.
    EXPECT_EQ(MakeUpStr2tt2W(doc, 999, u"\x01z", false), u"\x01z");
    EXPECT_EQ(DeMakeUpStrtt2tt2(doc, u"\x01z", false, 999, false), u"\x01z");
    // Literal operand bodies are read with their escapes; hex ones as they stand.
    EXPECT_EQ(MakeUpStr2tt2(doc, -1, u"a\\(\\101", 1, false), u"a(A");
    EXPECT_EQ(MakeUpStr2tt2(doc, -1, u"a\\(", 2, false), u"a\\(");
}

TEST(TextCodes, RunOfALoadedFont) {
    EditFixture f({"BT /F1 12 Tf 20 150 Td (Hi \\(x\\)) Tj ET"});
    const auto runs = f.Drawables();
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(MakeUpStr2tt2W(f.doc(), *runs[0], false), u"Hi (x)");
    EXPECT_EQ(MakeUpStr2tt2W(f.doc(), *runs[0], true), u"Hi (x)");
}

}  // namespace
}  // namespace halvora
