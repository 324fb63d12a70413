// Line breaking, tabs, numbering, table rows, pagination, columns, footnotes and fields on the
// fixed test metrics, with characters of exact millimetre sizes.
#include "tools/word/word_fixture.h"
#include "tools/word/word_units.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace halvora::word::testing {
namespace {

TEST(WordLayout, LinesBreakWhereTheTextStopsFitting) {
    // 160 mm of room; characters 4 mm wide, spaces 1 mm.
    struct Case {
        const char* name;
        std::u16string text;
        std::vector<std::u16string> lines;
    } cases[] = {
        {"exact fit", Repeat(u'a', 40), {Repeat(u'a', 40)}},
        {"one more", Repeat(u'a', 41), {Repeat(u'a', 40), u"a"}},
        {"trailing spaces", Repeat(u'a', 40) + u"   ", {Repeat(u'a', 40) + u"   "}},
        {"space stays", Repeat(u'a', 30) + u" " + Repeat(u'b', 20), {Repeat(u'a', 30) + u" ", Repeat(u'b', 20)}},
        {"hyphen stays", Repeat(u'a', 30) + u"-" + Repeat(u'b', 20), {Repeat(u'a', 30) + u"-", Repeat(u'b', 20)}},
        {"tab moves on", Repeat(u'a', 5) + u"\t" + Repeat(u'b', 35), {Repeat(u'a', 5), u"\t" + Repeat(u'b', 35)}},
        {"word cut", u"aa " + Repeat(u'b', 50), {u"aa ", Repeat(u'b', 40), Repeat(u'b', 10)}},
    };
    for (const Case& c : cases) {
        WordFixture fx;
        fx.ExactBody();
        fx.AddLine(c.text);
        fx.doc.CompleteRefresh();
        EXPECT_EQ(fx.BodyLines(), c.lines) << c.name;
        // The soft ends are 0, the paragraph's last line keeps its end.
        const LineList& lines = fx.doc.felder[0].zeilen;
        for (size_t z = 0; z + 1 < lines.size(); ++z) EXPECT_EQ(lines[z].breakkind, 0) << c.name;
        EXPECT_EQ(lines[lines.size() - 1].breakkind, 1) << c.name;
    }
}

TEST(WordLayout, RelayoutGivesTheSameLines) {
    WordFixture fx;
    fx.ExactBody();
    fx.AddLine(u"aa " + Repeat(u'b', 50) + u" cc dd");
    fx.AddLine(Repeat(u'e', 90));
    fx.doc.CompleteRefresh();
    const auto first = fx.BodyLines();
    fx.doc.CompleteRefresh();
    EXPECT_EQ(fx.BodyLines(), first);
    EXPECT_EQ(first.size(), 6u);
}

TEST(WordLayout, TabsTakeTheRoomToTheirStop) {
    struct Case {
        const char* name;
        std::vector<TTab> tabs;
        std::u16string text;  // the tab follows two 4-mm characters (x = 8)
        double width;
        uint8_t fill;
    } cases[] = {
        {"default interval", {}, u"aa\tbb", 12.5 - 8, 0},
        {"left stop", {{30, 0, 2}}, u"aa\tbb", 22, 2},
        {"stop left of x skipped", {{5, 0, 1}, {40, 0, 3}}, u"aa\tbb", 32, 3},
        {"right stop", {{30, 2, 0}}, u"aa\tbbb", 22 - 12, 0},
        {"centred stop", {{30, 1, 0}}, u"aa\tbbb", 22 - 6, 0},
        {"decimal stop", {{30, 3, 0}}, u"aa\tbb,bb", 22 - 8, 0},
        {"right stop, text too wide", {{12, 2, 0}}, u"aa\tbbbbbb", 0, 0},
        {"past the last stop", {{6, 0, 0}}, u"aa\tbb", 12.5 - 8, 0},
    };
    for (const Case& c : cases) {
        WordFixture fx;
        fx.ExactBody();
        TEinezeile& line = fx.AddLine(c.text);
        line.Absatz.tabs = c.tabs;
        fx.doc.CompleteRefresh();
        const Teinzeichen& tab = fx.doc.felder[0].zeilen[0].zeichen[2];
        EXPECT_NEAR(tab.w, c.width, 1e-9) << c.name;
        EXPECT_EQ(tab.ztabfill, c.fill) << c.name;
    }
}

TEST(WordLayout, IndentsAndLineBreaks) {
    // A first-line indent of 8 mm leaves room for 38 characters on a paragraph's first line only;
    // a line after a line break gets none.
    WordFixture fx;
    fx.ExactBody();
    fx.AddLine(Repeat(u'a', 40), 4, 5, 2).Absatz.ezlinksfl = 8;
    fx.AddLine(Repeat(u'b', 40), 4, 5, 1).Absatz.ezlinksfl = 8;
    fx.AddLine(Repeat(u'c', 40), 4, 5, 1).Absatz.ezlinksfl = 8;
    fx.doc.CompleteRefresh();
    EXPECT_EQ(fx.BodyLines(), (std::vector<std::u16string>{Repeat(u'a', 38), u"aa", Repeat(u'b', 40), Repeat(u'c', 38), u"cc"}));
}

TEST(WordLayout, SpaceBeforeAndAfterGoAroundTheParagraphNotBetweenItsLines) {
    // Two paragraphs of three display lines each, 6 mm before and 2 mm after: 2 x (6 + 15 + 2)
    // = 46 mm fit a 50-mm page. Spaced on every display line they would take 78 mm.
    WordFixture fx;
    fx.ExactBody(50);
    for (const char16_t c : {u'a', u'b'}) {
        TEinezeile& line = fx.AddLine(Repeat(c, 100));
        line.Absatz.abvor = 6;
        line.Absatz.abnach = 2;
    }
    fx.doc.CompleteRefresh();
    EXPECT_EQ(fx.doc.GetAnzPages(), 1);
    const LineList& lines = fx.doc.felder[0].zeilen;
    ASSERT_EQ(lines.size(), 6u);
    for (size_t z = 0; z < 6; ++z) {
        EXPECT_EQ(lines[z].spacebefore, z % 3 == 0 ? 6 : 0) << z;
        EXPECT_EQ(lines[z].spaceafter, z % 3 == 2 ? 2 : 0) << z;
        // The paragraph's own properties stay on every line for editing.
        EXPECT_EQ(lines[z].Absatz.abvor, 6);
        EXPECT_EQ(lines[z].themaxh, 5);
    }
    // A third paragraph no longer fits; a line break inside it adds no spacing either.
    TEinezeile& third = fx.AddLine(u"c", 4, 5, 2);
    third.Absatz.abvor = 6;
    fx.AddLine(u"d").Absatz.abvor = 6;
    fx.doc.CompleteRefresh();
    EXPECT_EQ(fx.doc.GetAnzPages(), 2);
    const int32_t next = fx.doc.felder[0].nachfolger;
    ASSERT_GE(next, 0);
    const LineList& moved = fx.doc.felder[static_cast<size_t>(next)].zeilen;
    ASSERT_EQ(moved.size(), 2u);
    EXPECT_EQ(moved[0].spacebefore, 6);
    EXPECT_EQ(moved[1].spacebefore, 0);
}

TEST(WordLayout, LineHeightsAndSpacing) {
    struct Case {
        uint8_t type;
        double value;
        double height;
    } cases[] = {{0, 1.5, 7.5}, {1, 3, 5}, {1, 9, 9}, {2, 3, 3}, {7, 9, 5}};
    for (const Case& c : cases) {
        WordFixture fx;
        fx.ExactBody();
        TEinezeile& line = fx.AddLine(u"abc");
        line.zeichen[1].h = 4;
        line.Absatz.zeilenabtyp = c.type;
        line.Absatz.zeilenab = c.value;
        fx.doc.CompleteRefresh();
        EXPECT_DOUBLE_EQ(fx.doc.felder[0].zeilen[0].themaxh, c.height) << int(c.type) << " " << c.value;
    }
}

// Metrics whose faces keep an eighth of the em as leading above the text.
struct LeadingMetrics : FixedFontMetrics {
    int32_t ExternalLeading(const FontFace&, int32_t em) override { return em / 8; }
};

TEST(WordLayout, TextLinesKeepTheirFacesLeadingAndPicturesDoNot) {
    struct Case {
        const char16_t* text;  // p: a 10 mm picture
        double spacing;        // multiple of single spacing
        double height;         // mm
    } cases[] = {
        // 12 points at 600 dpi: em 100 px, text 112 px high and 12 px of leading.
        {u"ab", 1, 124 / 600.0 * kMmPerInch},
        {u"ab", 1.5, 1.5 * 124 / 600.0 * kMmPerInch},
        {u"", 1, 124 / 600.0 * kMmPerInch},
        {u"p", 1, 10},
        {u"ap", 1, 10},
    };
    for (const Case& c : cases) {
        LeadingMetrics metrics;
        WordDocument doc{metrics};
        TFeld& body = doc.felder[0];
        body.zeilen.clear();
        body.zeilen.push_back(TEinezeile{});
        TEinezeile& line = body.zeilen[0];
        line.breakkind = 1;
        line.Absatz.zeilenab = c.spacing;
        for (const char16_t* t = c.text; *t; ++t) {
            Teinzeichen ch;
            ch.font = doc.GetNewFontIndex(doc.DefaultFont());
            ch.c = *t;
            doc.RenderChar(ch, false, std::u16string(1, *t));
            if (*t == u'p') ch.typ = kCharPicture, ch.w = 10, ch.h = 10;
            line.zeichen.push_back(ch);
        }
        doc.CompleteRefresh();
        EXPECT_NEAR(doc.felder[0].zeilen[0].themaxh, c.height, 1e-9) << std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text));
    }
}

TEST(WordLayout, SingleSpacingOfAnInstalledFaceHoldsItsLineGap) {
    // Liberation Sans: Windows ascent and descent 1854 + 434 units and a line gap of 67, so a
    // line of 12 points is 13.8 points high, as word processors space it.
    const std::unique_ptr<FontMetrics> metrics = MakeFreeTypeFontMetrics();
    const FontFace face{u"Liberation Sans"};
    if (metrics->TextHeight(face, 2048) != 2288) GTEST_SKIP() << "Liberation Sans is not installed";
    EXPECT_EQ(metrics->ExternalLeading(face, 2048), 67);
}

TEST(WordLayout, AnEmptyParagraphIsAsHighAsASpaceOfTheTextBefore) {
    WordFixture fx;
    fx.ExactBody();
    TMyFont big = fx.doc.DefaultFont();
    big.Size = 24;  // em 200 px: 225 px high on the fixed metrics
    TEinezeile& text = fx.AddLine(u"ab");
    for (Teinzeichen& ch : text.zeichen) ch.font = fx.doc.GetNewFontIndex(big);
    fx.AddLine(u"");
    fx.doc.CompleteRefresh();
    EXPECT_DOUBLE_EQ(fx.doc.felder[0].zeilen[1].themaxh, 225 / 600.0 * kMmPerInch);
}

TEST(WordLayout, NumberingRestartsAfterAnUnnumberedParagraphAndCountsPerCell) {
    WordFixture fx;
    fx.ExactBody();
    const int types[] = {2, 2, 2, 0, 2, 2};
    for (const int t : types) {
        TEinezeile& line = fx.AddLine(Repeat(u'a', 45));  // two display lines each
        line.Absatz.aufztyp = static_cast<uint8_t>(t);
        line.Absatz.aufzez = 0;
    }
    fx.doc.CompleteRefresh();
    std::vector<int32_t> numbers;
    const LineList& lines = fx.doc.felder[0].zeilen;
    for (size_t z = 0; z < lines.size(); z += 2)
        numbers.push_back(lines[z].Absatz.aufztyp == 2 ? lines[z].Absatz.aufznummer : 0);
    EXPECT_EQ(numbers, (std::vector<int32_t>{1, 2, 3, 0, 1, 2}));
}

// A table row of `widths.size()` cells; each cell's text in its own line.
void AddRow(WordFixture& fx, const std::vector<std::u16string>& texts) {
    const auto n = static_cast<int32_t>(texts.size());
    for (int32_t k = 0; k < n; ++k) {
        TEinezeile& cell = fx.AddLine(texts[static_cast<size_t>(k)], 4, 5, 0);
        cell.tabletop = cell.tablebottom = cell.tablemiddle = true;
        cell.tablecols = n;
        cell.Tablecol = k;
        cell.tablewidthpro = 1;
        SetStandardCellDesign(cell.design);
    }
}

TEST(WordLayout, CellsNeedingOneThreeAndTwoLinesMakeThreeLineRows) {
    // Three equal cells of 160 / 3 mm hold 13 characters a line.
    WordFixture fx;
    fx.ExactBody();
    AddRow(fx, {u"a", Repeat(u'b', 30), Repeat(u'c', 20)});
    fx.AddLine(u"after");
    fx.doc.CompleteRefresh();
    const LineList& lines = fx.doc.felder[0].zeilen;
    ASSERT_EQ(lines.size(), 10u);
    EXPECT_EQ(fx.BodyLines(), (std::vector<std::u16string>{u"a", Repeat(u'b', 13), Repeat(u'c', 13), u"", Repeat(u'b', 13),
                                                            Repeat(u'c', 7), u"", Repeat(u'b', 4), u"", u"after"}));
    for (size_t z = 0; z < 9; ++z) {
        EXPECT_EQ(lines[z].tabletop, z < 3) << z;
        EXPECT_EQ(lines[z].tablebottom, z >= 6) << z;
        EXPECT_TRUE(lines[z].tablemiddle);
        EXPECT_EQ(lines[z].themaxh, 5);
    }
    // Laid out again, the continuation rows fold back and come out the same.
    fx.doc.CompleteRefresh();
    EXPECT_EQ(fx.doc.felder[0].anzzeilen(), 10);
}

TEST(WordLayout, ARowTakesItsCellsSpacingOnceAboveAndOnceBelow) {
    // Paragraph spacing alone, then with cell padding: the row's largest spacing and its
    // largest padding lie above its first line-row and below its last.
    for (const bool padded : {false, true}) {
        WordFixture fx;
        fx.ExactBody();
        AddRow(fx, {u"a", Repeat(u'b', 30), Repeat(u'c', 20)});
        const std::pair<double, double> spacing[] = {{1, 3}, {4, 2}, {0, 0}};
        for (size_t k = 0; k < 3; ++k) {
            TEinezeile& cell = fx.doc.felder[0].zeilen[k];
            cell.Absatz.abvor = spacing[k].first, cell.Absatz.abnach = spacing[k].second;
            if (padded) cell.design.padtop = cell.design.padbottom = k == 2 ? 5 : 0.5;
        }
        fx.doc.CompleteRefresh();
        const LineList& lines = fx.doc.felder[0].zeilen;
        ASSERT_EQ(lines.size(), 9u);
        const double before = padded ? 4 + 5 : 4, after = padded ? 3 + 5 : 3;
        for (size_t z = 0; z < 9; ++z) {
            EXPECT_EQ(lines[z].spacebefore, z < 3 ? before : 0) << z << padded;
            EXPECT_EQ(lines[z].spaceafter, z >= 6 ? after : 0) << z << padded;
        }
        // Laid out again, nothing is counted twice.
        fx.doc.CompleteRefresh();
        EXPECT_EQ(fx.doc.felder[0].zeilen[0].spacebefore, before);
    }
}

TEST(WordLayout, ARowReachingPastTheAreaIsLaidOutAsPlainLines) {
    WordFixture fx;
    fx.ExactBody();
    TEinezeile& a = fx.AddLine(Repeat(u'a', 45));
    a.tablecols = 5;  // a model from outside: the row would need four more lines
    a.tablemiddle = true;
    TEinezeile& b = fx.AddLine(u"b");
    b.tablecols = 3, b.Tablecol = 2;
    fx.doc.CompleteRefresh();
    EXPECT_EQ(fx.BodyLines(), (std::vector<std::u16string>{Repeat(u'a', 40), u"aaaaa", u"b"}));
    EXPECT_EQ(fx.doc.felder[0].zeilen[0].tablecols, 1);
}

TEST(WordLayout, PagesBreakAndShrinkBack) {
    // 20 mm of height holds four 5-mm lines.
    WordFixture fx;
    fx.ExactBody(20);
    for (int i = 0; i < 9; ++i) fx.AddLine(u"x");
    fx.doc.CompleteRefresh();
    EXPECT_EQ(fx.doc.GetAnzPages(), 3);
    int32_t f = 0;
    for (int page = 0; page < 3; ++page) {
        EXPECT_EQ(fx.doc.felder[static_cast<size_t>(f)].seite, page);
        EXPECT_EQ(fx.doc.felder[static_cast<size_t>(f)].anzzeilen(), page < 2 ? 4 : 1);
        f = fx.doc.felder[static_cast<size_t>(f)].nachfolger;
    }
    EXPECT_EQ(f, -1);
    // A page break ends the page; a line taller than the page stays on its own page.
    fx.doc.felder[0].zeilen[0].breakkind = 3;
    fx.doc.CompleteRefresh();
    EXPECT_EQ(fx.doc.felder[0].anzzeilen(), 1);
    EXPECT_EQ(fx.doc.GetAnzPages(), 3);
    // Emptied continuation pages are removed.
    fx.doc.felder[0].zeilen[0].breakkind = 1;
    int32_t last = 0;
    while (fx.doc.felder[static_cast<size_t>(last)].nachfolger >= 0) last = fx.doc.felder[static_cast<size_t>(last)].nachfolger;
    fx.doc.felder[static_cast<size_t>(last)].zeilen.clear();
    fx.doc.CompleteRefresh();
    EXPECT_EQ(fx.doc.GetAnzPages(), 2);
    EXPECT_EQ(fx.doc.felder.size(), 8u);
}

TEST(WordLayout, ALineTallerThanThePageStaysOnItsPage) {
    WordFixture fx;
    fx.ExactBody(20);
    fx.AddLine(u"x", 4, 50);
    fx.AddLine(u"y", 4, 50);
    fx.doc.CompleteRefresh();
    EXPECT_EQ(fx.doc.GetAnzPages(), 2);
}

TEST(WordLayout, AColumnBlockIsBalancedToTheLowestWholeMillimetre) {
    // Four 5-mm lines in two columns, followed by a plain line: 10 mm columns.
    WordFixture fx;
    fx.ExactBody();
    for (int i = 0; i < 4; ++i) {
        TEinezeile& line = fx.AddLine(u"c");
        line.anzspalten = 2;
        line.spaltenabst = 10;
    }
    fx.AddLine(u"after");
    fx.doc.CompleteRefresh();
    const LineList& lines = fx.doc.felder[0].zeilen;
    const int32_t columns[] = {0, 0, 1, 1};
    for (size_t z = 0; z < 4; ++z) {
        EXPECT_EQ(lines[z].thecolumn, columns[z]) << z;
        EXPECT_EQ(lines[z].lastcolumn, 1);
        EXPECT_DOUBLE_EQ(lines[z].sezx, columns[z] * 85.0);  // (160 - 10) / 2 + 10
    }
    EXPECT_DOUBLE_EQ(lines[2].sezy, 10);
    EXPECT_DOUBLE_EQ(lines[3].aftersezy, 0);
    const SpaltenInfo s = fx.doc.getspalteninfo(0, 1, 200);
    EXPECT_DOUBLE_EQ(s.empfh, 10);
    EXPECT_EQ(s.anzlines, 4);
    EXPECT_TRUE(s.lastcolline);
    EXPECT_FALSE(s.uptotheend);
}

// A body line of text followed by a reference to footnote n.
void AddReferenceLine(WordFixture& fx, std::u16string_view text, uint16_t n) {
    TEinezeile& line = fx.AddLine(text);
    Teinzeichen ref = line.zeichen[0];
    ref.typ = kCharFootnoteRef;
    ref.footnote = n;
    line.zeichen.push_back(ref);
}

// A footnote area numbered n holding one line of the given height.
void AddFootnote(WordFixture& fx, int32_t n, double height) {
    fx.doc.NewPage(false);
    TFeld& note = fx.doc.felder.back();
    note.feldtyp = kFooterArea;
    note.fussnote = n;
    note.topfrombottom = note.bottomfrombottom = 1;
    note.randoben = note.randunten = 0;
    TEinezeile line;
    Teinzeichen number;
    number.typ = kCharFootnoteNumber;
    number.font = fx.doc.GetNewFontIndex(fx.doc.DefaultFont());
    line.zeichen.push_back(number);
    line.Absatz.zeilenabtyp = 2;  // exactly `height`: the number character has no size here
    line.Absatz.zeilenab = height;
    line.breakkind = 1;
    note.zeilen.push_back(line);
}

TEST(WordLayout, FootnotesArePlacedOnTheirReferencesPage) {
    WordFixture fx;
    fx.ExactBody(100);
    fx.AddLine(u"a");
    AddReferenceLine(fx, u"b", 7);
    AddFootnote(fx, 7, 5);
    AddFootnote(fx, 9, 5);  // no reference: removed
    // The note's line is laid out from its own text: use a tall exact spacing.
    fx.doc.felder[7].zeilen[0].Absatz.zeilenabtyp = 2;
    fx.doc.felder[7].zeilen[0].Absatz.zeilenab = 6;
    fx.doc.CompleteRefresh();
    ASSERT_EQ(fx.doc.felder.size(), 8u);
    const TFeld& note = fx.doc.felder[7];
    EXPECT_FALSE(note.unclaimed);
    EXPECT_TRUE(note.firstonpage);
    EXPECT_EQ(note.seite, 0);
    EXPECT_DOUBLE_EQ(note.boxbottom, 0);  // the body's bottom margin
    EXPECT_DOUBLE_EQ(note.boxtop, 6);
    EXPECT_EQ(fx.doc.felder[0].zeilen[1].zeichen[1].dispFootNote, 1);
    EXPECT_EQ(note.zeilen[0].zeichen[0].dispFootNote, 1);
}

TEST(WordLayout, AFootnoteIsAtMostHalfThePageHigh) {
    WordFixture fx;
    fx.ExactBody();
    AddReferenceLine(fx, u"b", 1);
    AddFootnote(fx, 1, 5);
    TEinezeile& tall = fx.doc.felder[7].zeilen[0];
    tall.Absatz.zeilenabtyp = 2;
    tall.Absatz.zeilenab = 400;
    fx.doc.CompleteRefresh();
    EXPECT_DOUBLE_EQ(fx.doc.felder[7].boxtop - fx.doc.felder[7].boxbottom, 148.5);
}

TEST(WordLayout, AReferenceLineMovingToTheNextPageTakesItsFootnoteAlong) {
    // 20 mm: three lines and a 6-mm note do not fit on the first page.
    WordFixture fx;
    fx.ExactBody(20);
    fx.AddLine(u"a"), fx.AddLine(u"b"), fx.AddLine(u"c");
    AddReferenceLine(fx, u"d", 1);
    AddFootnote(fx, 1, 6);
    fx.doc.CompleteRefresh();
    const int32_t note = fx.doc.GetFootNoteField(1);
    ASSERT_GE(note, 0);
    EXPECT_EQ(fx.doc.felder[static_cast<size_t>(note)].seite, 1);
    const int32_t second = fx.doc.felder[0].nachfolger;
    ASSERT_GE(second, 0);
    EXPECT_EQ(fx.doc.felder[static_cast<size_t>(second)].zeilen[0].zeichen[1].dispFootNote, 1);
}

TEST(WordFields, FormulasGiveTheirTexts) {
    struct Case {
        std::u16string formula, text;
    } cases[] = {
        {u"docinf3", u"the author"}, {u"dbfieldName", u"{data field Name}"}, {u"dsetcount", u"{number of records}"},
        {u"dbase", u" "},            {u"pagecount", u"1"},                   {u"Page", u"kept"},
        {u"file", u"report.doc"},    {u"filepath", u"/home/u/report.doc"},
    };
    for (const Case& c : cases) {
        WordFixture fx;
        fx.doc.DokumentProps[2] = u"the author";
        fx.doc.caption = u"/home/u/report.doc";
        Teinzeichen field;
        field.typ = kCharField;
        field.font = fx.doc.GetNewFontIndex(fx.doc.DefaultFont());
        field.field.emplace(FieldTexts{u"kept", c.formula});
        fx.doc.felder[0].zeilen[0].zeichen.push_back(field);
        fx.doc.CompleteRefresh();
        EXPECT_EQ(fx.doc.felder[0].zeilen[0].zeichen[0].feldinhalt(), c.text) << std::string(c.formula.begin(), c.formula.end());
    }
}

TEST(WordFields, AutonumbersCountInAreaOrderAndPageFieldsReserveTheWidestNumber) {
    WordFixture fx;
    auto field = [&](std::u16string formula) {
        Teinzeichen ch;
        ch.typ = kCharField;
        ch.font = fx.doc.GetNewFontIndex(fx.doc.DefaultFont());
        ch.field.emplace(FieldTexts{u"", std::move(formula)});
        return ch;
    };
    fx.doc.felder[0].zeilen[0].zeichen.push_back(field(u"autonumber"));
    fx.doc.felder[6].zeilen[0].zeichen.push_back(field(u"autonumber"));
    fx.doc.felder[6].zeilen[0].zeichen.push_back(field(u"autonumber"));
    fx.doc.FelderAktuallisieren();
    EXPECT_EQ(fx.doc.felder[0].zeilen[0].zeichen[0].feldinhalt(), u"1");
    EXPECT_EQ(fx.doc.felder[6].zeilen[0].zeichen[0].feldinhalt(), u"2");
    EXPECT_EQ(fx.doc.felder[6].zeilen[0].zeichen[1].feldinhalt(), u"3");
    // Digits are equally wide on the fixed metrics: page index 9 reserves "10".
    fx.doc.felder[0].seite = 9;
    fx.doc.felder[0].zeilen[0].zeichen[0] = field(u"page");
    fx.doc.FelderAktuallisieren();
    EXPECT_EQ(fx.doc.felder[0].zeilen[0].zeichen[0].feldinhalt(), u"10");
}

TEST(WordFields, FootnoteAndAnchorLookUps) {
    WordFixture fx;
    fx.doc.felder[6].fussnote = 4;
    EXPECT_EQ(fx.doc.GetFootNoteField(4), 6);
    EXPECT_EQ(fx.doc.GetFootNoteField(5), -1);
    for (const int32_t id : {100, 102}) {
        fx.doc.NewPage(true);
        fx.doc.felder.back().feldtyp = kTextFrame;
        fx.doc.felder.back().ankerid = id;
    }
    EXPECT_EQ(fx.doc.getFreeAnkerID(), 101);
    EXPECT_EQ(fx.doc.getfieldWithAnkerID(0, 102), 8);
    EXPECT_EQ(fx.doc.getfieldWithAnkerID(9, 102), -1);
    fx.doc.FreeBildInListe(5);  // beyond the list: nothing
    EXPECT_TRUE(fx.doc.Bilder.empty());
}

TEST(WordFields, TextJumpsPastAFrameItFlowsInto) {
    WordFixture fx;
    fx.doc.NewPage(true);
    TFeld& frame = fx.doc.felder.back();
    frame.feldtyp = kTextFrame;
    frame.rightfromright = frame.bottomfrombottom = 0;
    frame.boxleft = 50, frame.boxtop = 50, frame.boxright = 80, frame.boxbottom = 80;
    struct Case {
        double x, y;
        int32_t kind;
        bool moves;
    } cases[] = {{60, 60, 0, true}, {10, 60, 0, false}, {10, 60, 1, true}, {100, 60, 0, false}, {100, 60, 2, false}, {100, 60, 3, true},
                 {60, 10, 0, false}, {60, 90, 0, false}};
    for (const Case& c : cases) {
        frame.umflussart = c.kind;
        double x = c.x;
        const bool moved = fx.doc.iscolladingwithfield(0, 793, 1122, 96, x, c.y, 4, 5, 0, 0, 0, 0, false, false);
        EXPECT_EQ(moved, c.moves) << c.x << " " << c.y << " " << c.kind;
        EXPECT_DOUBLE_EQ(x, c.moves ? 80 + 3.2 : c.x);
    }
}

}  // namespace
}  // namespace halvora::word::testing
