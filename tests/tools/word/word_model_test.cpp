// The model's primitives and its areas on the fixed test metrics.
#include "tools/word/word_fixture.h"
#include "tools/word/word_units.h"

#include <gtest/gtest.h>

namespace halvora::word::testing {
namespace {

// Turns whole printer pixels into the millimetres the model stores, so cases can state pixel
// counts: 112 px becomes 112 / 600 x 25.4, about 4.74 mm. The divisor has to agree with the
// document's printerdpi of 600.
double Mm(int32_t px) { return px / 600.0 * kMmPerInch; }

// The insertion point is the triple cfeld, czeile, cchar. A line index equal to the line count is
// accepted and appends a line, while a refused point returns null and leaves the body's line count
// as it was.
TEST(WordModel, NewCharInsertsOnlyWhereTheInsertionPointIsValid) {
    struct Case {
        int32_t feld, zeile, cchar;
        bool made;
        int32_t lines;  // body lines afterwards
    } cases[] = {
        {0, 0, 0, true, 1},   // the new window's empty line
        {0, 1, 0, true, 2},   // one past the last line appends a line
        {0, 2, 0, false, 1},  // two past changes nothing
        {0, 0, 1, false, 1},  // past the line's end
        {0, 0, -1, false, 1},
        {7, 0, 0, false, 1},  // no such area
        {-1, 0, 0, false, 1},
    };
    for (const Case& c : cases) {
        // Each case needs its own document, because a successful NewChar changes the line count
        // that the next case would check.
        WordFixture fx;
        fx.doc.cfeld = c.feld, fx.doc.czeile = c.zeile, fx.doc.cchar = c.cchar;
        Teinzeichen* ch = fx.doc.NewChar();
        EXPECT_EQ(ch != nullptr, c.made) << c.feld << " " << c.zeile << " " << c.cchar;
        EXPECT_EQ(fx.doc.felder[0].anzzeilen(), c.lines) << c.zeile;
        if (ch) {
            EXPECT_EQ(ch->c, u'a');
            EXPECT_EQ(ch->typ, kCharText);
            EXPECT_EQ(fx.doc.GlobalFonts[static_cast<size_t>(ch->font)], fx.doc.DefaultFont());
        }
    }
}

TEST(WordModel, FontsAreSharedOnlyWhenEqualInEveryField) {
    WordFixture fx;
    TMyFont a = fx.doc.DefaultFont();
    a.Name = u"Arial";
    TMyFont lower = a;
    lower.Name = u"arial";
    TMyFont bigger = a;
    bigger.Size = 13;
    const int32_t ia = fx.doc.GetNewFontIndex(a);
    EXPECT_EQ(fx.doc.GetNewFontIndex(a), ia);
    EXPECT_NE(fx.doc.GetNewFontIndex(lower), ia);
    EXPECT_NE(fx.doc.GetNewFontIndex(bigger), ia);
    // Four requests leave three entries: the repeated one reuses its index, while a change of
    // letter case or of size adds an entry.
    EXPECT_EQ(fx.doc.GlobalFonts.size(), 3u);
}

// Height comes from the unrounded size and width from the rounded one, so the two can use
// different ems. At 10.5 points the height em is 87.5 cut to 87, plus 87 / 8 = 10, giving 97 px;
// the width is taken at 10 points, 83.3 cut to 83 px.
TEST(WordModel, CharactersAreTallAtTheirFullSizeAndWideAtWholeReducedPoints) {
    // The fixed metrics: an em-wide character, em + em / 8 high; em = trunc(600 x size / 72).
    struct Case {
        double size;
        uint16_t ops;
        bool hoch;
        int32_t heightpx, widthpx;
    } cases[] = {
        {12, 0, false, 100 + 12, 100},
        {12, 0, true, 100 + 12, 58},                  // superscript: 7.2 -> 7 points wide
        {12, 1 << kOpSubscript, false, 112, 58},
        {10.5, 0, false, 87 + 10, 83},                // 10.5 -> 10 points wide (half to even)
        {11.5, 0, false, 95 + 11, 100},               // 11.5 -> 12
        {12, 1 << kOpSmallCaps, false, 112, 75},      // 9 points
        {1, 1 << kOpSuperscript, false, 8 + 1, 8},    // 0.6 -> 1 point
    };
    for (const Case& c : cases) {
        WordFixture fx;
        TMyFont font = fx.doc.DefaultFont();
        font.Size = c.size;
        font.ops = c.ops;
        Teinzeichen ch;
        ch.font = fx.doc.GetNewFontIndex(font);
        fx.doc.RenderChar(ch, c.hoch, u"x");
        EXPECT_DOUBLE_EQ(ch.h, Mm(c.heightpx)) << c.size << " " << c.ops;
        EXPECT_DOUBLE_EQ(ch.w, Mm(c.widthpx)) << c.size << " " << c.ops;
        // The font started with ops 0, so the superscript op must come from the hoch argument; the
        // index is read from ch after RenderChar for that reason.
        if (c.hoch) {
            EXPECT_TRUE(GettingOps(fx.doc.GlobalFonts[static_cast<size_t>(ch.font)].ops, kOpSuperscript));
        }
    }
}

TEST(WordModel, CapitalsAndLowerCaseChangeWhatIsMeasured) {
    // The fixed metrics make a space narrow, so case changes show in the width of "a A".
    WordFixture fx;
    TMyFont font = fx.doc.DefaultFont();
    font.ops = 1 << kOpCapitals;
    Teinzeichen ch;
    ch.font = fx.doc.GetNewFontIndex(font);
    fx.doc.RenderChar(ch, false, u"a b");
    // The whole string is measured into one character's width: two letters of 100 px and a space
    // of 25 px at 12 points.
    EXPECT_DOUBLE_EQ(ch.w, Mm(225));
}

TEST(WordModel, PrinterPageIsMeasuredAt600Dpi) {
    WordFixture fx;
    EXPECT_EQ(fx.doc.printerdpi, 600);
    // An A4 page of 210 x 297 mm gives 4960.6 x 7015.7 px, and the fractions are cut off.
    EXPECT_EQ(fx.doc.printerpagewidth, 4960);
    EXPECT_EQ(fx.doc.printerpageheight, 7015);
    fx.doc.pagewidthmm = 215.9, fx.doc.pageheightmm = 279.4;
    // The pixel sizes are derived values, so they are computed again after the millimetre fields
    // change: 8.5 x 11 inches at 600 dpi give 5100 x 6600.
    fx.doc.SetPrinterProps();
    EXPECT_EQ(fx.doc.printerpagewidth, 5100);
    EXPECT_EQ(fx.doc.printerpageheight, 6600);
}

TEST(WordAreas, ANewWindowShowsOnlyTheThirdHeaderFooterPair) {
    WordFixture fx;
    ASSERT_EQ(fx.doc.felder.size(), 7u);
    EXPECT_EQ(fx.doc.felder[0].anzzeilen(), 1);
    EXPECT_EQ(fx.doc.felder[0].zeilen[0].anz(), 0);
    for (size_t f = 1; f < 7; ++f) {
        const TFeld& a = fx.doc.felder[f];
        EXPECT_EQ(a.feldtyp, f % 2 ? kHeaderArea : kFooterArea);
        // Asking about pages 0 and 3 rules out areas that skip the first page as well as those
        // that appear on it alone.
        const bool shows = istOnAllPagesGedeckt(a.onall, a.seite, 0) && istOnAllPagesGedeckt(a.onall, a.seite, 3);
        EXPECT_EQ(shows, f >= 5) << f;
    }
    EXPECT_EQ(fx.doc.GetAnzPages(), 1);
    // A page index past the only page yields the body area 0, not -1.
    EXPECT_EQ(fx.doc.GetFieldofPage(4), 0);
}

TEST(WordAreas, PagesAnAreaShowsOn) {
    struct Case {
        uint8_t onall;
        // page is the area's own page and y the page asked about. With onall 0 the two must be
        // equal; the values 7 and 99 show nothing on page 0.
        int32_t page, y;
        bool shows;
    } cases[] = {
        {6, 0, 0, false}, {6, 0, 2, true}, {3, 0, 1, true}, {4, 0, 1, false}, {0, 2, 2, true}, {0, 2, 1, false},
        {1, 0, 9, true},  {2, 0, 0, false}, {2, 0, 1, true}, {5, 0, 3, true}, {99, 0, 0, false}, {7, 0, 0, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(istOnAllPagesGedeckt(c.onall, c.page, c.y), c.shows) << int(c.onall) << " " << c.page << " " << c.y;
}

TEST(WordAreas, GoToLineFollowsTheChain) {
    WordFixture fx;
    std::vector<TFeld>& felder = fx.doc.felder;
    auto fill = [&](size_t f, int n) {
        felder[f].zeilen.clear();
        for (int i = 0; i < n; ++i) felder[f].zeilen.push_back(TEinezeile{});
    };
    fill(0, 10), fill(2, 12), fill(5, 8);
    // Links are set in both directions, since negative line numbers walk back through vorgaenger
    // and large ones forward through nachfolger.
    felder[0].nachfolger = 2, felder[2].vorgaenger = 0, felder[2].nachfolger = 5, felder[5].vorgaenger = 2;
    struct Case {
        int32_t z, f, line;
    } cases[] = {{-3, 0, 7}, {15, 5, 3}, {30, 5, 18}, {4, 2, 4}, {-11, 0, -1}};
    for (const Case& c : cases) {
        int32_t f = 2, z = c.z;
        fx.doc.GoToLine(f, z);
        EXPECT_EQ(f, c.f) << c.z;
        EXPECT_EQ(z, c.line) << c.z;
    }
}

TEST(WordAreas, DeletingAnAreaRenumbersTheLinksBehindIt) {
    WordFixture fx;
    std::vector<TFeld>& felder = fx.doc.felder;
    felder[1].nachfolger = 5, felder[5].vorgaenger = 1;
    felder[2].nachfolger = 3, felder[3].vorgaenger = 2;
    // The links cover a pair spanning the removed area, a pair that includes it, and one whose far
    // end lies just behind it.
    felder[4].vorgaenger = 0, felder[0].nachfolger = 4;
    fx.doc.DeleteField(3);
    ASSERT_EQ(felder.size(), 6u);
    EXPECT_EQ(felder[1].nachfolger, 4);
    // This is the former area 5, moved down one place; its link to area 1 lies before the gap and
    // stays unchanged.
    EXPECT_EQ(felder[4].vorgaenger, 1);
    EXPECT_EQ(felder[2].nachfolger, -1);  // it pointed at the removed area
    EXPECT_EQ(felder[0].nachfolger, 3);
    EXPECT_EQ(felder[3].vorgaenger, 0);
    fx.doc.DeleteField(99);  // out of range: nothing
    EXPECT_EQ(felder.size(), 6u);
}

}  // namespace
}  // namespace halvora::word::testing
