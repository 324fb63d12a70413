// The text of codes beyond the encoding names: glyph names outside the glyph list, the encodings
// fonts bring themselves (Standard for Type 1, the program's charmaps, Symbol, ZapfDingbats),
// and CIDs read through the embedded program.
#include "pdf/content/char_code.h"
#include "pdf/content/fonts/tiny_truetype.h"
#include "pdf/content/glyph_name_text.h"
#include "text_fixture.h"

#include <string>

namespace halvora::testing {
namespace {

TEST(GlyphNames, NamesOutsideTheGlyphListGiveTheirText) {
    const std::vector<std::pair<std::string, std::u16string>> cases{
        {"A", u"A"},
        {"uni0041", u"A"},
        {"uni00410042", u"AB"},
        {"uni00e9", u"\u00E9"},
        {"u1D400", u"\U0001D400"},
        {"u0041", u"A"},
        {"f_f_i", u"ffi"},
        {"T_h", u"Th"},
        {"one.oldstyle", u"1"},
        {"uni0041.sc", u"A"},
        {"f_f.liga", u"ff"},
        {".notdef", u""},
        {"g123", u""},
        {"uniD800", u""},     // a surrogate is no character
        {"u110000", u""},     // beyond Unicode
        {"uni004", u""},      // not groups of four digits
        {"uni00G1", u""},
    };
    for (const auto& [name, text] : cases) EXPECT_EQ(GlyphNameText(name), text) << name;
}

struct CodeCase {
    std::string fontdict;  // the font dictionary, without its descriptor and program
    uint8_t code;
    std::u16string text;   // "" for a blank
};

// Fonts without an encoding name take their own encoding; an explicit WinAnsiEncoding shows the
// bullet for its unused codes above 0x7E.
TEST_F(TextTest, FontsWithoutEncodingNamesTakeTheirOwnEncoding) {
    const std::vector<CodeCase> cases{
        {"/Subtype /Type1 /BaseFont /Garamond", 0x27, u"\u2019"},    // StandardEncoding, not MacRoman
        {"/Subtype /Type1 /BaseFont /Garamond", 0xA1, u"\u00A1"},
        {"/Subtype /Type1 /BaseFont /Garamond", 0xE0, u""},          // not encoded: a blank
        {"/Subtype /TrueType /BaseFont /Arial", 0x27, u"\u2019"},    // not PDFDocEncoding
        {"/Subtype /TrueType /BaseFont /Arial", 0x80, u""},
        {"/Subtype /TrueType /BaseFont /Arial /FontDescriptor 90 0 R", 0x80, u"\u20AC"},  // symbolic: WinAnsi
        {"/Subtype /TrueType /BaseFont /Arial /FontDescriptor 90 0 R", 0x81, u"\u2022"},
        {"/Subtype /TrueType /BaseFont /Arial /Encoding /WinAnsiEncoding", 0x8D, u"\u2022"},
        {"/Subtype /TrueType /BaseFont /Arial /Encoding /WinAnsiEncoding", 0x27, u"'"},
        {"/Subtype /Type1 /BaseFont /Symbol", 0x61, u"\u03B1"},
        {"/Subtype /Type1 /BaseFont /Symbol", 0x22, u"\u2200"},
        {"/Subtype /Type1 /BaseFont /ZapfDingbats", 0x21, u"\u2701"},
        {"/Subtype /Type1 /BaseFont /ZapfDingbats", 0x80, u"\u2768"},
        {"/Subtype /Type1 /BaseFont /Helvetica /Encoding <</Differences [1 /uni0041 /f_f_i /one.oldstyle]>>", 1, u"A"},
        {"/Subtype /Type1 /BaseFont /Helvetica /Encoding <</Differences [1 /uni0041 /f_f_i /one.oldstyle]>>", 2,
         u"\uFB03"},
        {"/Subtype /Type1 /BaseFont /Helvetica /Encoding <</Differences [1 /uni0041 /f_f_i /one.oldstyle]>>", 3, u"1"},
        // /Differences over the font's own encoding: the codes it does not name keep StandardEncoding.
        {"/Subtype /Type1 /BaseFont /Garamond /Encoding <</Differences [1 /A]>>", 0x60, u"\u2018"},
        // /Differences written as an object of its own, directly or in an encoding object.
        {"/Subtype /Type1 /BaseFont /Times-Roman /Encoding <</Differences 91 0 R>>", 1, u"T"},
        {"/Subtype /Type1 /BaseFont /Times-Roman /Encoding 92 0 R", 2, u"h"},
    };
    std::string fontdict = "<<";
    std::vector<std::pair<int, std::string>> objects{{90, "<</Type /FontDescriptor /FontName /Arial /Flags 4>>"},
                                                     {91, "[1 /T /h /e]"},
                                                     {92, "<</Type /Encoding /Differences 91 0 R>>"}};
    for (size_t i = 0; i < cases.size(); ++i) {
        fontdict += " /F" + std::to_string(i) + " " + std::to_string(10 + i) + " 0 R";
        objects.emplace_back(10 + static_cast<int>(i), "<</Type /Font " + cases[i].fontdict + ">>");
    }
    ReadFonts(fontdict + ">>", objects);
    ASSERT_EQ(doc.fontrecords.fonts.count, cases.size());
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].fontdict + " code " + std::to_string(cases[i].code));
        const std::u16string shown = GetTextFromNtextW(&Font(i), std::u16string(1, cases[i].code));
        EXPECT_EQ(shown, cases[i].text.empty() ? u" " : cases[i].text);
    }
}

// A name the code table cannot hold in one unit is kept whole for the text of the show.
TEST_F(TextTest, LongerNamesKeepTheirWholeText) {
    ReadFonts("<</F1 10 0 R>>", {{10, "<</Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding "
                                      "<</Differences [1 /f_t /u1F600 /T_h.alt]>> >>"}});
    Run("BT /F1 10 Tf <010203> Tj ET");
    const ttext& t = OnlyShow();
    ASSERT_TRUE(t.textobj);
    EXPECT_EQ(t.textobj->disptext.size(), 3u);  // one unit a code, as the widths need
    EXPECT_EQ(ShownTextUnicode(&Font(), *t.textobj), u"ft\U0001F600Th");
}

// An embedded TrueType program without /Encoding: the code selects its glyph through the symbol
// charmap, the glyph's text comes from the Unicode charmap.
TEST_F(TextTest, TrueTypeCodesGoThroughTheProgramsCharmaps) {
    const std::string program = TinyTrueType::Build({{3, 0, 0x41}, {3, 1, 0x263A}});
    ReadFonts("<</F1 10 0 R>>",
              {{10, "<</Type /Font /Subtype /TrueType /BaseFont /ABCDEF+Smiles /FontDescriptor 11 0 R>>"},
               {11, "<</Type /FontDescriptor /FontName /ABCDEF+Smiles /Flags 4 /FontFile2 12 0 R>>"},
               {12, TextStream(program)}});
    ASSERT_TRUE(Font().faceloaded);
    EXPECT_EQ(GetTextFromNtextW(&Font(), u"A"), u"\u263A");
    // The face keeps the charmap it had chosen for drawing.
    EXPECT_EQ(Font().charmapkind, 1);
}

// Names that number the program's glyphs (g1, cid1, glyph1) and that the program does not hold
// as names: the glyph with that index, read through the program's Unicode charmap.
TEST_F(TextTest, NumberedGlyphNamesReadThroughTheProgram) {
    const std::string program = TinyTrueType::Build({{3, 1, 0x263A}});
    ReadFonts("<</F1 10 0 R>>",
              {{10, "<</Type /Font /Subtype /TrueType /BaseFont /ABCDEF+Smiles /FontDescriptor 11 0 R "
                    "/Encoding <</Differences [65 /g1 /cid1 /glyph1 /G1 /g1x]>>>>"},
               {11, "<</Type /FontDescriptor /FontName /ABCDEF+Smiles /Flags 4 /FontFile2 12 0 R>>"},
               {12, TextStream(program)}});
    ASSERT_TRUE(Font().faceloaded);
    EXPECT_EQ(GetTextFromNtextW(&Font(), u"ABCD"), u"\u263A\u263A\u263A\u263A");
    EXPECT_NE(GetTextFromNtextW(&Font(), u"E"), u"\u263A");  // not a number: no glyph index
}

// Identity-H without a ToUnicode map: the CIDs of an embedded TrueType program (CID = glyph
// index, or through the CIDToGIDMap) read through the program's Unicode charmap; a map that
// covers some codes decides those.
TEST_F(TextTest, IdentityCidsReadThroughTheEmbeddedProgram) {
    const std::string program = TinyTrueType::Build({{3, 1, 0x263A}});
    const std::string cidtogid = std::string("\0\0\0\0\0\1", 6);  // CID 2 -> glyph 1
    ReadFonts("<</F1 10 0 R /F2 20 0 R>>",
              {{10, "<</Type /Font /Subtype /Type0 /BaseFont /ABCDEF+Smiles /Encoding /Identity-H "
                    "/DescendantFonts [11 0 R]>>"},
               {11, "<</Type /Font /Subtype /CIDFontType2 /BaseFont /ABCDEF+Smiles /FontDescriptor 12 0 R "
                    "/CIDSystemInfo <</Registry (Adobe) /Ordering (Identity) /Supplement 0>>>>"},
               {12, "<</Type /FontDescriptor /FontName /ABCDEF+Smiles /Flags 4 /FontFile2 13 0 R>>"},
               {13, TextStream(program)},
               {20, "<</Type /Font /Subtype /Type0 /BaseFont /ABCDEF+Smiles /Encoding /Identity-H "
                    "/DescendantFonts [21 0 R] /ToUnicode 23 0 R>>"},
               {21, "<</Type /Font /Subtype /CIDFontType2 /BaseFont /ABCDEF+Smiles /FontDescriptor 12 0 R "
                    "/CIDToGIDMap 22 0 R>>"},
               {22, TextStream(cidtogid)},
               {23, TextStream("1 beginbfchar <0003> <0041> endbfchar")}});
    Run("BT /F1 10 Tf <00010002> Tj /F2 10 Tf <000200030001> Tj ET");
    const auto shows = Shows();
    ASSERT_EQ(shows.size(), 2u);
    // CID 2 has no glyph in the first font: it keeps the code, as before.
    EXPECT_EQ(ShownTextUnicode(&Font(0), *shows[0]->textobj), u"\u263A\u0002");
    EXPECT_EQ(ShownTextUnicode(&Font(1), *shows[1]->textobj), u"\u263AA\u0001");
}

// A later mapping of a code replaces an earlier one; codes no range covers keep the text shown.
TEST_F(TextTest, ToUnicodeLaterMappingsWinAndUncoveredCodesKeepTheirText) {
    ReadFonts("<</F1 10 0 R>>",
              {{10, "<</Type /Font /Subtype /Type1 /BaseFont /Helvetica /ToUnicode 11 0 R>>"},
               {11, TextStream("1 beginbfrange <41> <43> <0061> endbfrange 1 beginbfchar <42> <005A> endbfchar")}});
    Run("BT /F1 10 Tf (ABCD\\001) Tj ET");
    const ttext& t = OnlyShow();
    ASSERT_TRUE(t.textobj);
    EXPECT_EQ(ShownTextUnicode(&Font(), *t.textobj), u"aZcD ");
}

}  // namespace
}  // namespace halvora::testing
