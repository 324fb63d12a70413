// Text showing with fonts read from font dictionaries: codes, charset codes and display text of
// each kind of string, widths, spacing and TJ displacements, and where the next show starts.
#include "pdf/content/char_code.h"
#include "pdf/content/fonts/tiny_truetype.h"
#include "text_fixture.h"

#include <string>

namespace halvora::testing {
namespace {

std::u16string U16(std::initializer_list<char16_t> units) { return std::u16string(units); }

// /F1: a simple font with widths A = 500, B = 600, space = 250; /F2: Identity-H with a CID
// width table; /F3: Identity-H with a ToUnicode map and no widths.
class Showing : public TextTest {
protected:
    void SetUp() override {
        const std::string tounicode =
            "2 beginbfchar <0003> <0048> <0004> <0069> endbfchar 1 beginbfrange <0005> <0005> <D835DC00> endbfrange";
        ReadFonts("<</F1 10 0 R /F2 11 0 R /F3 12 0 R>>",
                  {{10, "<</Type /Font /Subtype /TrueType /BaseFont /Simple /Encoding /WinAnsiEncoding "
                        "/FirstChar 32 /LastChar 66 /Widths [250 " + Zeros(32) +
                            " 500 600]>>"},
                   {11, "<</Type /Font /Subtype /Type0 /BaseFont /Cid /Encoding /Identity-H "
                        "/DescendantFonts [20 0 R]>>"},
                   {12, "<</Type /Font /Subtype /Type0 /BaseFont /Mapped /Encoding /Identity-H /ToUnicode 30 0 R "
                        "/DescendantFonts [21 0 R]>>"},
                   {20, "<</Type /Font /Subtype /CIDFontType2 /BaseFont /Cid /DW 1000 /W [16706 [250]]>>"},
                   {21, "<</Type /Font /Subtype /CIDFontType2 /BaseFont /Mapped /DW 500>>"},
                   {30, TextStream(tounicode)}});
        ASSERT_EQ(doc.fontrecords.fonts.count, 3u);
    }

    static std::string Zeros(int n) {
        std::string s;
        for (int i = 0; i < n; ++i) s += "0 ";
        return s;
    }
};

TEST_F(Showing, TJNumbersReduceTheSpacingAfterTheirGlyph) {
    Run("BT /F1 10 Tf 0.5 Tc [(A) 120 (B)] TJ (A) Tj ET");
    const auto shows = Shows();
    ASSERT_EQ(shows.size(), 2u);
    const ttext& t = *shows[0];
    EXPECT_EQ(t.textobj->disptext, u"AB");
    ASSERT_EQ(t.textobj->wids.size(), 2u);
    EXPECT_FLOAT_EQ(t.textobj->wids[0], 5);
    EXPECT_FLOAT_EQ(t.textobj->wids[1], 6);
    EXPECT_FLOAT_EQ(t.textobj->adds[0], -1.2f + 0.5f);
    EXPECT_FLOAT_EQ(t.textobj->adds[1], 0.5f);
    EXPECT_FLOAT_EQ(t.textobj->gwids[0], 120);
    EXPECT_FLOAT_EQ(t.textobj->gwids[1], 0);
    EXPECT_FLOAT_EQ(t.textobj->wid, 5 - 0.7f + 6 + 0.5f);
    // The next show starts where this one ended.
    EXPECT_FLOAT_EQ(shows[1]->xp, t.textobj->wid);
    EXPECT_EQ(t.smode, 1);
    EXPECT_EQ(t.fontnr, 0);
}

TEST_F(Showing, ActualTextOfASpanStandsForItsShows) {
    Run("BT /F1 10 Tf /Span <</Lang (de) /ActualText <FEFF00AD>>> BDC (A) Tj "
        "/Span <</ActualText (inner)>> BDC (B) Tj EMC (A) Tj EMC (B) Tj "
        "/P <</MCID 1 /Alt <</ActualText (no)>>>> BDC (A) Tj EMC "
        "/Span <</ActualText (empty span)>> BDC EMC (B) Tj ET");
    const auto shows = Shows();
    ASSERT_EQ(shows.size(), 6u);
    // The first show of the span carries its text, the later ones (inner spans included) none.
    EXPECT_EQ(RareOf(*shows[0]).actualtext, std::u16string(u"\u00AD"));
    EXPECT_EQ(RareOf(*shows[1]).actualtext, std::u16string());
    EXPECT_EQ(RareOf(*shows[2]).actualtext, std::u16string());
    // After the span, and in spans without /ActualText of their own, the glyphs count.
    for (size_t i = 3; i < shows.size(); ++i) EXPECT_FALSE(RareOf(*shows[i]).actualtext) << i;
    EXPECT_EQ(shows[1]->textobj->disptext, u"B");
}

TEST_F(Showing, LeadingNumberMovesTheStartNotTheWidth) {
    Run("BT /F1 10 Tf 50 Tz [-250 (A)] TJ ET");
    const ttext& t = OnlyShow();
    EXPECT_FLOAT_EQ(t.textobj->xoffset, 2.5f * 0.5f);
    EXPECT_FLOAT_EQ(t.xp, 1.25f);
    EXPECT_FLOAT_EQ(t.textobj->wid, 5 * 0.5f);
}

TEST_F(Showing, WordSpacingFollowsEveryBlankAndCharacterSpacingEveryGlyph) {
    Run("BT /F1 10 Tf 3 Tw 1 Tc (A B) Tj 2 4 (A B) \" ET");
    const auto shows = Shows();
    ASSERT_EQ(shows.size(), 2u);
    EXPECT_EQ(shows[0]->textobj->adds, (std::vector<float>{1, 4, 1}));
    EXPECT_FLOAT_EQ(shows[0]->textobj->wid, 5 + 1 + 2.5f + 4 + 6 + 1);
    // The double quote sets word and character spacing and starts a new line.
    EXPECT_EQ(shows[1]->textobj->adds, (std::vector<float>{4, 6, 4}));
    EXPECT_FLOAT_EQ(shows[1]->xp, 0);
}

TEST_F(Showing, HexStringsOfASimpleFontSkipSingleZeroCodes) {
    Run("BT /F1 10 Tf <00410042> Tj <0000> Tj ET");
    const auto shows = Shows();
    ASSERT_EQ(shows.size(), 2u);
    EXPECT_EQ(shows[0]->textobj->codetext, U16({0xFFFF, 65, 0xFFFF, 66}));
    EXPECT_EQ(shows[0]->textobj->disptext, u"AB");
    EXPECT_EQ(shows[0]->smode, 2);
    EXPECT_EQ(shows[1]->textobj->codetext, U16({0xFFFF, 0xFFFF}));
    EXPECT_EQ(shows[1]->textobj->disptext, u" ");
}

TEST_F(Showing, ZeroBytesTravelAsFFFF) {
    Run("BT /F1 10 Tf (A\\000B) Tj /F2 10 Tf (\\000A\\000\\000) Tj <0000 4142> Tj ET");
    const auto shows = Shows();
    ASSERT_EQ(shows.size(), 3u);
    EXPECT_EQ(shows[0]->textobj->codetext, U16({65, 0xFFFF, 66}));
    EXPECT_EQ(shows[1]->textobj->codetext, U16({65, 0xFFFF}));
    EXPECT_EQ(shows[1]->smode, 4);
    EXPECT_EQ(shows[2]->textobj->codetext, U16({0xFFFF, 0x4142}));
    // The code 0 is measured as CID 0 (the default width), not as 65535.
    EXPECT_FLOAT_EQ(shows[2]->textobj->wids[0], 10);
}

TEST_F(Showing, HexStringsEndingInsideACodeReadAsIfZerosFollowed) {
    Run("BT /F2 12 Tf <41424> Tj <4> Tj ET");
    const auto shows = Shows();
    ASSERT_EQ(shows.size(), 2u);
    EXPECT_EQ(shows[0]->textobj->codetext, U16({0x4142, 0x4000}));
    EXPECT_EQ(shows[1]->textobj->codetext, U16({0x4000}));
}

TEST_F(Showing, IdentityWithoutToUnicodeShowsTheCodes) {
    Run("BT /F2 12 Tf <4142> Tj ET");
    const ttext& t = OnlyShow();
    EXPECT_EQ(t.textobj->codetext, U16({0x4142}));
    EXPECT_EQ(t.textobj->disptext, t.textobj->codetext);
    EXPECT_EQ(t.textobj->unitext, t.textobj->codetext);
    EXPECT_EQ(t.smode, 3);
    ASSERT_EQ(t.textobj->wids.size(), 1u);
    EXPECT_FLOAT_EQ(t.textobj->wids[0], 3);  // CID 0x4142 = 16706 has width 250
    EXPECT_EQ(ProcessToUnicode(&Font(1), t.textobj->codetext), t.textobj->codetext);
}

TEST_F(Showing, IdentityWithToUnicodeGivesTextThroughTheMap) {
    Run("BT /F3 10 Tf <000300040005> Tj ET");
    const ttext& t = OnlyShow();
    EXPECT_EQ(t.textobj->codetext, U16({3, 4, 5}));
    EXPECT_EQ(ProcessToUnicode(&Font(2), t.textobj->codetext), U16({u'H', u'i', 0xD835, 0xDC00}));
    EXPECT_FLOAT_EQ(t.textobj->wid, 15);  // three glyphs of the default width 500
}

TEST_F(Showing, NegativeSizeFlipsTheMatrixAndRunsBackwards) {
    Run("BT /F1 -12 Tf 1 0 0 1 100 200 Tm (AB) Tj ET");
    const ttext& t = OnlyShow();
    EXPECT_TRUE(t.fsizeisnegativ);
    EXPECT_FLOAT_EQ(t.textobj->fsizeTf, 12);
    EXPECT_EQ(t.matrix0, (TMatrixx{1, 0, 0, 1, 100, 200}));
    EXPECT_EQ(t.textobj->matrix2, (TMatrixx{1, 0, 0, -1, 100, 200}));
    EXPECT_FLOAT_EQ(t.textobj->wid, -12 * 1.1f);
}

TEST_F(Showing, ShowWithoutFontUsesWinAnsiAndNoFontNumber) {
    Run("BT (\\200) Tj ET");
    const ttext& t = OnlyShow();
    EXPECT_EQ(t.fontnr, -1);
    EXPECT_EQ(t.textobj->disptext, U16({0x20AC}));
    EXPECT_FLOAT_EQ(t.textobj->fontvalue, -100);
    EXPECT_FLOAT_EQ(t.textobj->fsizeTf, 1);
}

// Text state and text objects.
TEST_F(Showing, PositioningOperatorsMoveTheLineMatrix) {
    Run("BT /F1 10 Tf 10 20 TD (A) Tj T* (A) Tj 0 1 -1 0 5 5 Tm (A) Tj 1 0 0 1 72 7x0 Tm (A) Tj ET");
    const auto shows = Shows();
    ASSERT_EQ(shows.size(), 4u);
    EXPECT_FLOAT_EQ(shows[0]->xp, 10);
    EXPECT_FLOAT_EQ(shows[0]->textobj->leading, -20);
    EXPECT_FLOAT_EQ(shows[1]->matrix0[5], 40);  // T* moves by -leading
    EXPECT_FLOAT_EQ(shows[2]->alpha, 90);
    EXPECT_FLOAT_EQ(shows[3]->matrix0[5], 7);
}

TEST_F(Showing, BeginAndEndTextLeaveMarkers) {
    Run("BT BT ET ET /F1 10 Tf (A) Tj");
    int bt = 0, et = 0;
    for (const ttext* t : Records()) {
        bt += t->objtyp == kObjBeginText;
        et += t->objtyp == kObjEndText;
    }
    EXPECT_EQ(bt, 2);
    EXPECT_EQ(et, 2);
    // Text shown outside a text object is read as if inside, as readers of the format take it.
    ASSERT_EQ(Shows().size(), 1u);
    EXPECT_EQ(Shows()[0]->textobj->disptext, u"A");
}

TEST_F(Showing, UnknownFontNameIsReportedExceptTheDefault) {
    Run("BT /F9 10 Tf (A) Tj /R1 10 Tf ET");
    const auto log = Log();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_NE(log[0].find("/F9"), std::string::npos);
    EXPECT_EQ(OnlyShow().fontnr, -1);
}

TEST_F(Showing, RestoreSelectsTheSavedFontAgain) {
    Run("BT /F1 10 Tf q /F2 10 Tf Q (A) Tj ET");
    EXPECT_EQ(OnlyShow().fontnr, 0);
    EXPECT_EQ(OnlyShow().textobj->disptext, u"A");
}

TEST_F(Showing, FontOnAnotherPageIsNotTaken) {
    Run("BT /F1 10 Tf (A) Tj ET", 2);
    ASSERT_EQ(Shows().size(), 0u);
    const auto shows = Records(2);
    ASSERT_FALSE(shows.empty());
    for (const ttext* t : shows) {
        if (t->objtyp == kObjText) {
            EXPECT_EQ(t->fontnr, -1);
        }
    }
}

// A simple font with neither widths nor a program of its own is measured as readers measure it:
// in the standard font standing in for its family, or for its descriptor's flags.
TEST_F(TextTest, AFontWithoutWidthsIsMeasuredInItsStandIn) {
    struct Case {
        const char* basefont;
        const char* flags;  // the descriptor's /Flags; none: no descriptor
        float width;        // of "test" at 10 points
    };
    const Case cases[] = {
        {"/Monaco", nullptr, 13.89f},          // Times: no descriptor
        {"/Monaco", "32", 16.12f},             // Helvetica: neither serif nor fixed pitch
        {"/Monaco", "1", 24},                  // Courier: fixed pitch
        {"/Monaco", "262146", 14.99f},         // Times-Bold: serif, forced bold
        {"/Arial,Bold", nullptr, 17.78f},      // Helvetica-Bold by its family
        {"/CourierNew", "32", 24},             // Courier by its family, whatever the flags
        {"/TimesNewRoman", "32", 13.89f},
    };
    std::string fonts = "<<", content = "BT";
    std::vector<std::pair<int, std::string>> objects;
    for (int i = 0; i < static_cast<int>(std::size(cases)); ++i) {
        const Case& c = cases[i];
        const std::string name = "/F" + std::to_string(i);
        fonts += name + " " + std::to_string(10 + i) + " 0 R ";
        objects.push_back({10 + i, std::string("<</Type /Font /Subtype /Type1 /BaseFont ") + c.basefont +
                                       (c.flags ? " /FontDescriptor " + std::to_string(30 + i) + " 0 R" : "") + ">>"});
        if (c.flags) objects.push_back({30 + i, std::string("<</Type /FontDescriptor /Flags ") + c.flags + ">>"});
        content += " " + name + " 10 Tf (test) Tj";
    }
    ReadFonts(fonts + ">>", objects);
    Run(content + " ET");
    const auto shows = Shows();
    ASSERT_EQ(shows.size(), std::size(cases));
    for (size_t i = 0; i < shows.size(); ++i)
        EXPECT_NEAR(shows[i]->textobj->wid, cases[i].width, 0.001) << cases[i].basefont << " " << (cases[i].flags ? cases[i].flags : "");
}

// A symbolic TrueType font whose program has only a (3,0) charmap and no /Encoding: the face
// gets the symbol charmap, and the one-byte codes decode through the record's base encoding.
// A Type3 font measures its glyphs by /Widths only: the blank below lies outside them, so it
// advances by the word spacing alone, as other readers show it.
TEST_F(TextTest, Type3CodeWithoutAWidthAdvancesNothing) {
    ReadFonts("<</T3 10 0 R>>",
              {{10, "<</Type /Font /Subtype /Type3 /FontBBox [0 0 750 750] /FontMatrix [0.001 0 0 0.001 0 0] "
                    "/CharProcs <<>> /Encoding <</Differences [97 /a /b]>> /FirstChar 97 /LastChar 98 "
                    "/Widths [1000 1000]>>"}});
    Run("BT /T3 10 Tf 50 Tw ( ab) Tj ET");
    const ttext& t = OnlyShow();
    EXPECT_EQ(t.textobj->wids, (std::vector<float>{0, 10, 10}));
    EXPECT_FLOAT_EQ(t.textobj->wid, 70);
}

TEST_F(TextTest, SymbolicTrueTypeWithSymbolCharmapDecodesOneByteCodes) {
    const std::string program = TinyTrueType::Build({{3, 0}});
    ReadFonts("<</F1 10 0 R>>",
              {{10, "<</Type /Font /Subtype /TrueType /BaseFont /ABCDEF+Wingish /FirstChar 65 /LastChar 66 "
                    "/Widths [700 800] /FontDescriptor 11 0 R>>"},
               {11, "<</Type /FontDescriptor /FontName /ABCDEF+Wingish /Flags 4 /FontFile2 12 0 R>>"},
               {12, TextStream(program)}});
    const TPDFFont& f = Font();
    EXPECT_TRUE(f.embedded);
    EXPECT_TRUE(f.faceloaded);
    EXPECT_EQ(f.charmapkind, 3);
    EXPECT_FALSE(f.unicodecmap);
    Run("BT /F1 10 Tf (AB) Tj <41> Tj ET");
    const auto shows = Shows();
    ASSERT_EQ(shows.size(), 2u);
    EXPECT_EQ(shows[0]->textobj->codetext, u"AB");
    EXPECT_EQ(shows[0]->textobj->disptext, u"AB");
    EXPECT_EQ(shows[0]->textobj->unitext, u"AB");
    EXPECT_FLOAT_EQ(shows[0]->textobj->wid, 15);
    EXPECT_EQ(shows[1]->textobj->disptext, u"A");
    EXPECT_EQ(shows[1]->smode, 2);
}

}  // namespace
}  // namespace halvora::testing
