// The Word reader on documents made in memory: pieces, properties, sections, tables, fields,
// pictures, and its tables of values.
#include "tools/word/doc_builder.h"
#include "tools/word/word_fixture.h"

#include "platform/dib/dib_library.h"
#include "tools/word/word_doc_reader.h"
#include "tools/word/word_reader.h"

#include <gtest/gtest.h>

#include <cmath>

namespace halvora::word::testing {
namespace {

using doc::Reader;

std::u16string AreaText(const WordDocument& d, size_t area = 0) {
    std::u16string out;
    const LineList& lines = d.felder[area].zeilen;
    for (size_t z = 0; z < lines.size(); ++z) {
        if (z) out += u'|';
        for (const Teinzeichen& ch : lines[z].zeichen) {
            if (ch.typ == kCharField) out += u"{" + std::u16string(ch.feldformel()) + u"}";
            else if (ch.typ == kCharPicture) out += u"[pic]";
            else out += ch.c;
        }
    }
    return out;
}

struct ReadDoc {
    FixedFontMetrics metrics;
    WordDocument doc{metrics};
    std::string why;
    explicit ReadDoc(const Bytes& file) {
        // Before the layout, which may split lines.
        why = ReadWordModel(doc, file);
    }
};

TEST(WordReaderValues, CpToFcFindsTheLastPieceHoldingTheCp) {
    const std::vector<int32_t> cps{0, 5, 10};
    const std::vector<doc::Piece> pieces{{(2048u) | 0x40000000u}, {3000}};
    struct Case {
        int32_t cp;
        bool found;
        size_t offset;
        bool eightBit;
    };
    for (const Case c : {Case{0, true, 1024, true}, Case{4, true, 1028, true}, Case{5, true, 3000, false},
                         Case{7, true, 3004, false}, Case{10, true, 3010, false}, Case{11, false, 0, false},
                         Case{-1, false, 0, false}}) {
        const auto pos = doc::CpToFc(cps, pieces, 1024, c.cp);
        ASSERT_EQ(pos.has_value(), c.found) << c.cp;
        if (!pos) continue;
        EXPECT_EQ(pos->offset, c.offset) << c.cp;
        EXPECT_EQ(pos->eightBit, c.eightBit) << c.cp;
    }
    const auto plain = doc::CpToFc({}, {}, 1024, 3);
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->offset, 1027u);
    EXPECT_TRUE(plain->eightBit);
}

TEST(WordReaderValues, TogglesAndSprmSizes) {
    struct Toggle {
        bool before;
        uint8_t operand;
        bool after;
    };
    for (const Toggle t : {Toggle{true, 0, false}, Toggle{false, 1, true}, Toggle{true, 128, true}, Toggle{false, 128, false},
                           Toggle{true, 129, false}, Toggle{false, 129, true}, Toggle{true, 7, true}}) {
        bool flag = t.before;
        doc::ApplyToggle(flag, t.operand);
        EXPECT_EQ(flag, t.after) << int(t.operand);
    }
    for (const auto& [sprm, size] : std::vector<std::pair<uint16_t, int>>{
             {0x0835, 1}, {0x2403, 1}, {0x4A43, 2}, {0x840F, 2}, {0xA413, 2}, {0x6412, 4}, {0xE634, 3}, {0xC60D, -1}})
        EXPECT_EQ(doc::SprmFixedSize(sprm), size) << std::hex << sprm;
}

TEST(WordReaderValues, HeaderAndFooterPlacement) {
    struct Row {
        bool title, facing;
        std::array<uint8_t, 6> onall;
    };
    for (const Row r : {Row{false, false, {99, 99, 99, 99, 1, 1}}, Row{true, false, {0, 0, 99, 99, 2, 2}},
                        Row{false, true, {99, 99, 3, 3, 4, 4}}, Row{true, true, {0, 0, 5, 5, 6, 6}}})
        EXPECT_EQ(doc::OnAllOf(r.title, r.facing), r.onall) << r.title << r.facing;
    // A distance within 1 mm of its margin moves to 13.0628 mm inside it.
    EXPECT_NEAR(doc::HeaderDistanceMm(19.5, 20), 20 - 13.0628, 1e-4);
    EXPECT_DOUBLE_EQ(doc::HeaderDistanceMm(18.9, 20), 18.9);
    EXPECT_DOUBLE_EQ(doc::HeaderDistanceMm(12.7, 5), 0);  // never above the page's edge
}

TEST(WordReaderValues, ColoursAndShading) {
    EXPECT_EQ(doc::IcoToColor(1, 7), 0x000000u);
    EXPECT_EQ(doc::IcoToColor(2, 7), 0xFF0000u);  // blue, red in the low byte
    EXPECT_EQ(doc::IcoToColor(6, 7), 0x0000FFu);
    EXPECT_EQ(doc::IcoToColor(9, 7), 0x800000u);
    EXPECT_EQ(doc::IcoToColor(16, 7), 0xC0C0C0u);
    EXPECT_EQ(doc::IcoToColor(0, 7), 7u);
    EXPECT_EQ(doc::IcoToColor(17, 7), 7u);
    struct Pct {
        int pattern;
        double p;
    };
    for (const Pct c : {Pct{0, 0}, Pct{1, 100}, Pct{2, 5}, Pct{13, 90}, Pct{14, 50}, Pct{25, 50}, Pct{26, 0},
                        Pct{35, 2.5}, Pct{48, 52.5}, Pct{62, 97}, Pct{63, 0}})
        EXPECT_DOUBLE_EQ(doc::ShadingPercent(c.pattern), c.p) << c.pattern;
    EXPECT_EQ(doc::MixShadingColor(6, 0, 1), 0x0000FFu);   // solid red
    EXPECT_EQ(doc::MixShadingColor(6, 0, 0), 0xFFFFFFu);   // clear on automatic paper: white
    EXPECT_EQ(doc::MixShadingColor(1, 8, 5), 0xBFBFBFu);   // 25 % black on white: 191
    EXPECT_EQ(doc::MixShadingColor(0, 8, 35), 0xF8F8F8u);  // 2.5 % of automatic (black)
}

TEST(WordReaderValues, TheTextAfterAListLabelStartsWhereTheLevelsFollowCharacterSays) {
    // A 4-mm label with a 1-mm space; the paragraph's first line starts at 10 mm.
    struct Case {
        const char* name;
        uint8_t follow;
        double left, first;
        std::vector<double> tabs;
        double room;
    } cases[] = {
        {"nothing", 2, 10, 0, {}, 4},
        {"a space", 1, 10, 0, {}, 5},
        {"tab: default stop", 0, 10, 0, {}, 25 - 10},
        {"tab: the paragraph's own stop", 0, 10, 0, {12, 18}, 18 - 10},
        {"tab: the hanging indent", 0, 20, -10, {30}, 10},
        {"tab: a hanging indent under the label", 0, 12, -2, {}, 25 - 10},
    };
    for (const Case& c : cases) {
        TAbsatz a;
        a.ezlinks = c.left, a.ezlinksfl = c.first, a.sttab = 12.5;
        for (const double pos : c.tabs) a.tabs.push_back(TTab{pos, 0, 0});
        EXPECT_DOUBLE_EQ(doc::LabelRoom(a, 4, 1, c.follow), c.room) << c.name;
    }
}

TEST(WordReaderText, PiecesOfEitherWidthAndNoPieceTableReadTheSameText) {
    const std::u16string text = u"Caf\u00e9 \u201cquoted\u201d \u2013 text\rSecond line\r";
    for (const Pieces p : {Pieces::EightBit, Pieces::Utf16, Pieces::Mixed, Pieces::None}) {
        ReadDoc r(BuildDoc({.text = text, .pieces = p}));
        EXPECT_EQ(r.why, "") << int(p);
        EXPECT_EQ(AreaText(r.doc), u"Caf\u00e9 \u201cquoted\u201d \u2013 text|Second line|") << int(p);
    }
}

TEST(WordReaderText, AStyleTakesItsBaseAlsoWhenTheBaseIsStoredAfterIt) {
    // Style 0 (the text's) is bold and based on style 1: dark green (colour index 11), 16 pt and
    // 6 pt after. Style 1 names style 0 as its base in turn, a loop that must end.
    DocSpec spec{.text = u"Heading\r"};
    spec.paragraphs = {{0, 8, {}}};
    spec.styleSheet = StyleSheet({{1, {}, Sprm(0x0835, 1)},
                                  {0, Sprm(0xA414, 120), Join({Sprm(0x2A42, 11), Sprm(0x4A43, 32)})}});
    ReadDoc r(BuildDoc(spec));
    ASSERT_EQ(r.why, "");
    const LineList& lines = r.doc.felder[0].zeilen;
    ASSERT_FALSE(lines.empty());
    ASSERT_FALSE(lines[0].zeichen.empty());
    const TMyFont font = r.doc.GlobalFonts[static_cast<size_t>(lines[0].zeichen[0].font)];
    EXPECT_TRUE(font.Style & kBold);
    EXPECT_EQ(font.Color, 0x008000u);
    EXPECT_DOUBLE_EQ(font.Size, 16);
    EXPECT_NEAR(lines[0].Absatz.abnach, 120 / 1440.0 * 25.39995, 1e-9);
}

TEST(WordReaderText, CharacterAndParagraphProperties) {
    DocSpec spec{.text = u"Bold red big\rCentred\r"};
    spec.chars = {{0, 4, Join({Sprm(0x0835, 1), Sprm(0x2A42, 6), Sprm(0x4A43, 28)})},
                  {5, 8, Join({Sprm(0x2A3E, 3), Sprm(0x2A48, 1), Sprm(0x2A0C, 7)})},
                  {9, 12, Join({Sprm(0x0835, 129), Sprm(0x0802, 1)})}};
    spec.paragraphs = {{0, 13, Join({Sprm(0x840F, 1440), Sprm(0x8411, static_cast<uint16_t>(-720)), Sprm(0xA413, 240),
                                     Sprm(0x6412, 480 | 1u << 16)})},
                       {13, 21, Join({Sprm(0x2403, 1), Sprm(0x6412, static_cast<uint16_t>(-360)),
                                      SprmBytes(0xC60D, {0, 2, 0x40, 0x0B, 0xA0, 0x05, 0x0A, 0x1A})})}};
    ReadDoc r(BuildDoc(spec));
    ASSERT_EQ(r.why, "");
    const LineList& lines = r.doc.felder[0].zeilen;
    ASSERT_GE(lines.size(), 2u);
    const auto font = [&](size_t z, size_t i) { return r.doc.GlobalFonts[static_cast<size_t>(lines[z].zeichen[i].font)]; };
    EXPECT_TRUE(font(0, 0).Style & kBold);
    EXPECT_EQ(font(0, 0).Color, 0x0000FFu);
    EXPECT_DOUBLE_EQ(font(0, 0).Size, 14);
    EXPECT_FALSE(font(0, 4).Style & kBold);
    const TMyFont red = font(0, 5);
    EXPECT_TRUE(GettingOps(red.ops, kOpDoubleUnderline));
    EXPECT_TRUE(GettingOps(red.ops, kOpSuperscript));
    EXPECT_FALSE(red.transp);
    EXPECT_EQ(red.bkcol, 0x00FFFFu);  // yellow highlight
    // "big": bold inverted from the paragraph style's plain, the field-vanish characters dropped.
    EXPECT_EQ(AreaText(r.doc).substr(0, 12), u"Bold red |Ce");
    const TAbsatz& a = lines[0].Absatz;
    EXPECT_NEAR(a.ezlinks, 25.39995, 1e-9);
    EXPECT_NEAR(a.ezlinksfl, -12.699975, 1e-9);
    EXPECT_NEAR(a.abvor, 25.39995 / 6, 1e-9);
    EXPECT_EQ(a.zeilenabtyp, 0);
    EXPECT_DOUBLE_EQ(a.zeilenab, 2);
    const TAbsatz& b = lines[1].Absatz;
    EXPECT_EQ(b.format, 1);
    EXPECT_EQ(b.zeilenabtyp, 2);  // exactly
    EXPECT_NEAR(b.zeilenab, 25.39995 / 4, 1e-9);
    ASSERT_EQ(b.tabs.size(), 2u);
    EXPECT_NEAR(b.tabs[0].tabpos, 25.39995 / 1440 * 1440, 1e-9);  // kept sorted
    EXPECT_EQ(b.tabs[0].tabtyp, 2);
    EXPECT_EQ(b.tabs[0].tabfill, 3);
    EXPECT_EQ(b.tabs[1].tabtyp, 2);
    EXPECT_EQ(b.tabs[1].tabfill, 2);
    EXPECT_NEAR(b.sttab, 12.699975, 1e-9);
}

TEST(WordReaderText, SectionBreaksContinuousAndNewPage) {
    DocSpec spec{.text = u"One\fTwo\fThree\fFour\r"};
    spec.sections = {{4, 2}, {8, 0}, {14, 2}, {19, 2}};
    ReadDoc r(BuildDoc(spec));
    ASSERT_EQ(r.why, "");
    // The mark before a continuous section ends its paragraph only.
    const LineList& lines = r.doc.felder[0].zeilen;
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(AreaText(r.doc), u"One|Two|Three|Four|");
    EXPECT_EQ(lines[0].breakkind, 1);
    EXPECT_EQ(lines[1].breakkind, 3);
    EXPECT_EQ(lines[2].breakkind, 3);
}

TEST(WordReaderText, FieldsReadAsResultsAndPageNumbersAsFields) {
    const std::u16string text = u"By \x13 AUTHOR \\* Upper\x14" u"ANN\x15, page \x13PAGE\x14" u"7\x15 of \x13 NUMPAGES \x14" u"9\x15.\x13 X\tY\x15\r";
    ReadDoc r(BuildDoc({.text = text}));
    ASSERT_EQ(r.why, "");
    EXPECT_EQ(AreaText(r.doc), u"By ANN, page {page} of {pagecount}.\t|");
}

TEST(WordReaderTables, RowsCellsWidthsAndShading) {
    FixedFontMetrics metrics;
    WordDocument d(metrics);
    d.felder[0].zeilen.clear();
    Reader r(d);
    r.ResetTableState();
    const auto chars = [&](std::u16string_view s) {
        for (const char16_t c : s) r.HandleDocChar(c, 0);
    };
    r.pap.fInTable = true;
    chars(u"A\x07");
    r.pap.jc = 2;
    chars(u"B1\rB2\x07");
    r.pap.jc = 0;
    chars(u"C\x07");
    // The row's end: three cells at 0, 1440, 4320 and 5760 twips; the second shaded.
    Bytes shd;
    for (const uint16_t s : {0, 6 | 8 << 5 | 1 << 10, 0}) Put16(shd, s);
    r.ApplySprms(Join({TableDefinition({0, 1440, 4320, 5760}), SprmBytes(0xD609, shd)}));
    r.pap.fTtp = true;
    chars(u"\x07");
    r.pap = {};
    chars(u"After\r");
    const LineList& lines = d.felder[0].zeilen;
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(AreaText(d), u"A|B1\rB2|C|After|");
    for (int k = 0; k < 3; ++k) {
        const TEinezeile& cell = lines[static_cast<size_t>(k)];
        EXPECT_TRUE(cell.tabletop && cell.tablebottom && cell.tablemiddle);
        EXPECT_EQ(cell.tablecols, 3);
        EXPECT_EQ(cell.Tablecol, k);
        EXPECT_DOUBLE_EQ(cell.tablestartmm, 0);
    }
    EXPECT_NEAR(lines[0].tablewidthpro, 25.39995, 1e-9);
    EXPECT_NEAR(lines[1].tablewidthpro, 50.7999, 1e-9);
    EXPECT_FALSE(lines[1].design.transpbk);
    EXPECT_EQ(lines[1].design.bkcolor, 0x0000FFu);
    EXPECT_TRUE(lines[0].design.transpbk);
    // A 13 between two paragraphs of a cell carries the second paragraph's properties.
    const Teinzeichen& mark = lines[1].zeichen[2];
    EXPECT_EQ(mark.c, 13);
    ASSERT_TRUE(mark.TempAbsatz);
    EXPECT_EQ(mark.TempAbsatz->format, 2);
    EXPECT_DOUBLE_EQ(mark.TempAbsatz->ezlinks, 2.5);
    EXPECT_EQ(lines[1].Absatz.format, 2);
    EXPECT_FALSE(lines[3].tabletop);
    // A row definition without cell descriptions sets no border.
    for (int k = 0; k < 3; ++k)
        for (const bool on : lines[static_cast<size_t>(k)].design.lineon) EXPECT_FALSE(on);
}

TEST(WordReaderTables, CellBordersComeFromTheRowDefinition) {
    FixedFontMetrics metrics;
    WordDocument d(metrics);
    d.felder[0].zeilen.clear();
    Reader r(d);
    r.ResetTableState();
    r.pap.fInTable = true;
    for (const char16_t c : std::u16string_view(u"A\x07" u"B\x07" u"C\x07")) r.HandleDocChar(c, 0);
    // Cell descriptions (20 bytes each after the boundaries): borders top, left, bottom, right
    // of 4 bytes each (width in eighths of a point, line type, colour index, spacing).
    Bytes table = TableDefinition({0, 1440, 2880, 4320}, 3 * 20);
    const size_t tc = 2 + 2 + 1 + 4 * 2;
    const auto brc = [&](size_t cell, size_t at, std::array<uint8_t, 4> v) {
        std::copy(v.begin(), v.end(), table.begin() + static_cast<std::ptrdiff_t>(tc + 20 * cell + at));
    };
    brc(1, 4, {8, 1, 6, 0});              // top: 1 pt, single, red
    brc(1, 8, {0xFF, 0xFF, 0xFF, 0xFF});  // left: nil
    brc(2, 12, {2, 1, 0, 0});             // bottom: a quarter point, automatic colour
    r.ApplySprms(table);
    r.pap.fTtp = true;
    r.HandleDocChar(7, 0);
    const LineList& lines = d.felder[0].zeilen;
    ASSERT_GE(lines.size(), 3u);
    for (const bool on : lines[0].design.lineon) EXPECT_FALSE(on);
    // Sides as the drawing takes them: left, top, bottom, right.
    EXPECT_EQ(lines[1].design.lineon, (std::array<bool, 4>{false, true, false, false}));
    EXPECT_DOUBLE_EQ(lines[1].design.linew[1], 1.0);
    EXPECT_EQ(lines[1].design.linec[1], doc::IcoToColor(6, 0));
    EXPECT_EQ(lines[2].design.lineon, (std::array<bool, 4>{false, false, true, false}));
    EXPECT_DOUBLE_EQ(lines[2].design.linew[2], 0.25);
    EXPECT_EQ(lines[2].design.linec[2], 0u);
}

// Cell padding: the row's default on every side, a cell's own where it sets one, and a width in
// another unit is not taken. The left and right padding take the place of the standard distance
// of a cell's text from its sides, in every paragraph of the cell.
TEST(WordReaderTables, CellPaddingComesFromTheRowAndItsCells) {
    FixedFontMetrics metrics;
    WordDocument d(metrics);
    d.felder[0].zeilen.clear();
    Reader r(d);
    r.ResetTableState();
    r.pap.fInTable = true;
    r.pap.dxaLeft = 144;  // the paragraph's own indent stays on top of the padding
    for (const char16_t c : std::u16string_view(u"A\r" u"A2\x07" u"B\x07" u"C\x07")) r.HandleDocChar(c, 0);
    // itcFirst, itcLim, sides (1 top, 2 left, 4 bottom, 8 right), unit (3 twips), width.
    const auto padding = [](uint16_t sprm, uint8_t first, uint8_t limit, uint8_t sides, uint8_t unit, uint16_t width) {
        Bytes op{first, limit, sides, unit};
        Put16(op, width);
        return SprmBytes(sprm, op);
    };
    r.ApplySprms(Join({TableDefinition({0, 1440, 2880, 4320}), padding(0xD634, 0, 3, 1 | 2 | 4 | 8, 3, 28),
                       padding(0xD632, 1, 2, 1 | 8, 3, 144), padding(0xD632, 2, 3, 4 | 2, 2, 500)}));
    r.pap.fTtp = true;
    r.HandleDocChar(7, 0);
    const LineList& lines = d.felder[0].zeilen;
    ASSERT_GE(lines.size(), 3u);
    const double twips28 = 28 / 1440.0 * 25.39995, twips144 = 144 / 1440.0 * 25.39995;
    struct Sides {
        double top, bottom, left, right;
    };
    const Sides expected[] = {{twips28, twips28, twips28 + twips144, twips28},
                              {twips144, twips28, twips28 + twips144, twips144},
                              {twips28, twips28, twips28 + twips144, twips28}};
    for (size_t k = 0; k < 3; ++k) {
        EXPECT_NEAR(lines[k].design.padtop, expected[k].top, 1e-9) << k;
        EXPECT_NEAR(lines[k].design.padbottom, expected[k].bottom, 1e-9) << k;
        EXPECT_NEAR(lines[k].Absatz.ezlinks, expected[k].left, 1e-9) << k;
        EXPECT_NEAR(lines[k].Absatz.ezrechts, expected[k].right, 1e-9) << k;
    }
    // The cell's second paragraph starts at the padding too.
    const Teinzeichen& mark = lines[0].zeichen[1];
    ASSERT_EQ(mark.c, 13);
    ASSERT_TRUE(mark.TempAbsatz);
    EXPECT_NEAR(mark.TempAbsatz->ezlinks, twips28 + twips144, 1e-9);
    EXPECT_NEAR(mark.TempAbsatz->ezrechts, twips28, 1e-9);
    // The next row sets no padding: no room above and below, the standard distance at the sides.
    r.pap.fTtp = false;
    r.pap.dxaLeft = 0;
    r.HandleDocChar(u'D', 0);
    r.HandleDocChar(7, 0);
    r.ApplySprms(TableDefinition({0, 1440}));
    r.pap.fTtp = true;
    r.HandleDocChar(7, 0);
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[3].design.padtop, 0);
    EXPECT_EQ(lines[3].design.padbottom, 0);
    EXPECT_DOUBLE_EQ(lines[3].Absatz.ezlinks, 2.5);
    EXPECT_DOUBLE_EQ(lines[3].Absatz.ezrechts, 2.5);
}

TEST(WordReaderTables, RowWithTheWrongCellCountStaysPlainLines) {
    FixedFontMetrics metrics;
    WordDocument d(metrics);
    d.felder[0].zeilen.clear();
    Reader r(d);
    r.ResetTableState();
    r.pap.fInTable = true;
    for (const char16_t c : std::u16string_view(u"A\x07" u"B\x07")) r.HandleDocChar(c, 0);
    const Bytes table = TableDefinition({0, 1440, 2880, 4320});
    r.ApplySprms(table);
    r.pap.fTtp = true;
    r.HandleDocChar(7, 0);
    // The next row counts its own cells.
    r.pap.fTtp = false;
    for (const char16_t c : std::u16string_view(u"C\x07" u"D\x07" u"E\x07")) r.HandleDocChar(c, 0);
    r.ApplySprms(table);
    r.pap.fTtp = true;
    r.HandleDocChar(7, 0);
    const LineList& lines = d.felder[0].zeilen;
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_FALSE(lines[0].tabletop);
    EXPECT_FALSE(lines[1].tabletop);
    EXPECT_TRUE(lines[2].tabletop);
    EXPECT_EQ(lines[4].Tablecol, 2);
}

TEST(WordReaderTables, TwelveCellRowKeepsItsBoundaries) {
    FixedFontMetrics metrics;
    WordDocument d(metrics);
    d.felder[0].zeilen.clear();
    Reader r(d);
    r.ResetTableState();
    r.pap.fInTable = true;
    for (int k = 0; k < 12; ++k) {
        r.HandleDocChar(u'x', 0);
        r.HandleDocChar(7, 0);
    }
    // Twelve cells with their 20-byte descriptors: an operand of 267 bytes.
    std::vector<int16_t> boundaries;
    for (int k = 0; k <= 12; ++k) boundaries.push_back(static_cast<int16_t>(720 * k));
    r.ApplySprms(Join({TableDefinition(boundaries, 12 * 20), Sprm(0x2403, 1)}));
    EXPECT_EQ(r.pap.jc, 1);  // read past the long operand
    r.pap.fTtp = true;
    r.HandleDocChar(7, 0);
    const LineList& lines = d.felder[0].zeilen;
    ASSERT_EQ(lines.size(), 13u);
    EXPECT_EQ(lines[11].tablecols, 12);
    EXPECT_NEAR(lines[11].tablewidthpro, 12.699975, 1e-9);
}

// A row wider than the text column (two 120 mm cells) keeps its cells' widths and runs past the
// column's right edge, as the document lays it out; a narrower one ends inside the column.
TEST(WordReaderTables, ARowKeepsItsWidthEvenWhereItIsWiderThanTheColumn) {
    for (const int16_t cell : {int16_t{6804}, int16_t{1417}}) {  // 120 mm, 25 mm
        FixedFontMetrics metrics;
        WordDocument d(metrics);
        d.felder[0].zeilen.clear();
        Reader r(d);
        r.ResetTableState();
        r.pap.fInTable = true;
        for (int k = 0; k < 2; ++k) {
            r.HandleDocChar(u'x', 0);
            r.HandleDocChar(7, 0);
        }
        r.ApplySprms(TableDefinition({0, cell, static_cast<int16_t>(2 * cell)}, 0));
        r.pap.fTtp = true;
        r.HandleDocChar(7, 0);
        const LineList& lines = d.felder[0].zeilen;
        ASSERT_GE(lines.size(), 2u);
        const TFeld& body = d.felder[0];
        const double column = d.pagewidthmm - body.randlinks - body.randrechts;
        const double row = 2 * cell / 1440.0 * 25.4;
        SCOPED_TRACE(row);
        for (size_t k = 0; k < 2; ++k) {
            EXPECT_NEAR(lines[k].tablestartmm, 0, 1e-9);
            EXPECT_NEAR(lines[k].tableendmm, column - row, 0.01);
            EXPECT_NEAR(lines[k].tablewidthpro, row / 2, 0.01);
        }
    }
}

// A Data stream with one PICF at offset 0 whose OfficeArt data holds a PNG blip in a BSE.
Bytes PictureData(uint16_t mm, uint16_t mx = 0, uint16_t my = 0) {
    dib pic;
    newdib(pic, 6, 4, 24);
    Bytes png;
    EXPECT_TRUE(SaveDibToMemory(pic, static_cast<int32_t>(DibFileType::Png), png));
    Bytes blip;
    Put16(blip, 0x6E0 << 4);
    Put16(blip, 0xF01E);
    Put32(blip, static_cast<uint32_t>(16 + 1 + png.size()));
    blip.resize(blip.size() + 17, 0);
    blip.insert(blip.end(), png.begin(), png.end());
    Bytes bse;
    Put16(bse, 2 | 6 << 4);
    Put16(bse, 0xF007);
    Put32(bse, static_cast<uint32_t>(36 + blip.size()));
    bse.resize(bse.size() + 36, 0);
    Bytes art = Join({bse, blip});
    Bytes container;
    Put16(container, 0x0F);
    Put16(container, 0xF004);
    Put32(container, static_cast<uint32_t>(art.size()));
    art = Join({container, art});
    Bytes picf(68, 0);
    const auto set16 = [&](size_t at, uint32_t v) {
        picf[at] = static_cast<uint8_t>(v);
        picf[at + 1] = static_cast<uint8_t>(v >> 8);
    };
    const auto lcb = static_cast<uint32_t>(68 + art.size());
    set16(0, lcb & 0xFFFF);
    set16(2, lcb >> 16);
    set16(4, 68);
    set16(6, mm);
    set16(0x1C, 1440);
    set16(0x1E, 720);
    set16(0x20, mx);
    set16(0x22, my);
    return Join({picf, art});
}

TEST(WordReaderPictures, PngBlipBecomesAPictureCharacterOnlyForOfficeArtMapping) {
    for (const uint16_t mm : {100, 99}) {
        DocSpec spec{.text = u"a\x01" u"b\r", .chars = {{1, 2, Join({Sprm(0x6A03, 0), Sprm(0x0855, 1)})}}, .data = PictureData(mm)};
        ReadDoc r(BuildDoc(spec));
        ASSERT_EQ(r.why, "");
        if (mm == 100) {
            EXPECT_EQ(AreaText(r.doc), u"a[pic]b|");
            ASSERT_EQ(r.doc.Bilder.size(), 1u);
            EXPECT_EQ(DibWidth(r.doc.Bilder[0]), 6);
            const Teinzeichen& ch = r.doc.felder[0].zeilen[0].zeichen[1];
            EXPECT_NEAR(ch.w, 25.39995, 1e-9);
            EXPECT_NEAR(ch.h, 12.699975, 1e-9);
        } else {
            EXPECT_EQ(AreaText(r.doc), u"ab|");
            EXPECT_TRUE(r.doc.Bilder.empty());
        }
    }
}

// An OfficeArt record: version and instance, type, then the body.
Bytes ArtRecord(uint16_t version, uint16_t instance, uint16_t type, const Bytes& body) {
    Bytes out;
    Put16(out, version | instance << 4);
    Put16(out, type);
    Put32(out, static_cast<uint32_t>(body.size()));
    return Join({out, body});
}

// The drawings of a document whose shape `spid` shows picture store entry `pib` (1-based), with
// further properties (id, value): the drawing group with one entry holding a 6 x 4 PNG, the
// drawing's story byte, then the drawing.
Bytes Drawings(uint32_t spid, uint32_t pib, const std::vector<std::pair<uint16_t, uint32_t>>& more = {}) {
    dib pic;
    newdib(pic, 6, 4, 24);
    Bytes png;
    EXPECT_TRUE(SaveDibToMemory(pic, static_cast<int32_t>(DibFileType::Png), png));
    const Bytes blip = ArtRecord(0, 0x6E0, 0xF01E, Join({Bytes(17, 0), png}));
    Bytes fixed(36, 0);
    fixed[0] = fixed[1] = 6;  // PNG
    const Bytes store = ArtRecord(0x0F, 1, 0xF001, ArtRecord(2, 6, 0xF007, Join({fixed, blip})));
    const Bytes group = ArtRecord(0x0F, 0, 0xF000, store);
    Bytes shapeId, properties;
    Put32(shapeId, spid);
    Put32(shapeId, 0xA00);
    Put16(properties, 0x4104);  // pib, a picture store entry
    Put32(properties, pib);
    for (const auto& [id, value] : more) {
        Put16(properties, id);
        Put32(properties, value);
    }
    const auto count = static_cast<uint16_t>(1 + more.size());
    const Bytes shape = ArtRecord(0x0F, 0, 0xF004, Join({ArtRecord(2, 75, 0xF00A, shapeId), ArtRecord(3, count, 0xF00B, properties)}));
    const Bytes drawing = ArtRecord(0x0F, 0, 0xF002, ArtRecord(0x0F, 0, 0xF003, shape));
    return Join({group, Bytes{0}, drawing});
}

// The anchor of shape `spid` at cp, in a box of w x h twips at (100, 200) twips, with the FSPA's
// flags (bits 1-2 horizontal origin, 3-4 vertical origin, 5-8 wrapping).
Bytes ShapeAnchor(uint32_t cp, uint32_t spid, int32_t w, int32_t h, uint16_t flags = 0) {
    Bytes plc;
    Put32(plc, cp);
    Put32(plc, cp + 1);
    Put32(plc, spid);
    Put32(plc, 100);
    Put32(plc, 200);
    Put32(plc, static_cast<uint32_t>(100 + w));
    Put32(plc, static_cast<uint32_t>(200 + h));
    Put16(plc, flags);
    plc.resize(plc.size() + 8, 0);
    return plc;
}

// A floating picture (a shape anchored by an 0x08 character) becomes a picture frame in the size
// of its box, anchored to its paragraph and offset as the origins say (the anchor's bits or,
// where set, the shape's position properties): from the page, the margin or the paragraph. One
// placed from its paragraph that keeps text above and below it or on one side only, or leaves
// less than an inch beside it for the text, stands at its anchor in the text. An anchor without its shape, a shape
// without a stored picture or damaged drawings leave the text as it is.
TEST(WordReaderPictures, AFloatingPictureBecomesAFrameAtItsOffsets) {
    constexpr double kTwip = 25.39995 / 1440;
    using Props = std::vector<std::pair<uint16_t, uint32_t>>;
    struct Origin {
        const char* name;
        uint16_t flags;
        Props props;
        bool frame;
        uint8_t pagex, pagey, flows;
        bool leftmargin, topmargin;  // the offsets count the body's margin in
        int32_t w = 1440;            // twips; the body's column is 8640 twips wide
    };
    const Origin origins[] = {
        {"margin, margin", 0, {}, true, 0, 1, 1, true, true},
        {"page, page, no wrapping", 1 << 1 | 1 << 3 | 3 << 5, {}, true, 1, 1, 0, false, false},
        {"column, page", 2 << 1 | 1 << 3, {}, true, 0, 1, 1, true, false},
        {"margin, margin by the bits, page and page by the properties", 0, {{0x0390, 1}, {0x0392, 1}}, true, 1, 1, 1, false, false},
        {"column, paragraph", 2 << 1 | 2 << 3, {}, true, 0, 0, 1, true, false},
        {"page, page by the bits, the paragraph by the properties", 1 << 1 | 1 << 3, {{0x0392, 2}}, true, 1, 0, 1, false, false},
        {"column, paragraph, in front of the text", 2 << 1 | 2 << 3 | 3 << 5, {}, true, 0, 0, 0, true, false, 8400},
        {"column, paragraph, text above and below", 2 << 1 | 2 << 3 | 1 << 5, {}, false, 0, 0, 0, false, false},
        {"column, paragraph, text on its larger side only", 2 << 1 | 2 << 3 | 2 << 5 | 3 << 9, {}, false, 0, 0, 0, false, false},
        {"column, paragraph, too wide for text beside", 2 << 1 | 2 << 3, {}, false, 0, 0, 0, false, false, 7800},
    };
    for (const Origin& o : origins) {
        SCOPED_TRACE(o.name);
        DocSpec spec{.text = u"a\x08" u"b\r", .chars = {{1, 2, Sprm(0x0855, 1)}},
                     .shapeAnchors = ShapeAnchor(1, 1025, o.w, 720, o.flags), .drawings = Drawings(1025, 1, o.props)};
        ReadDoc r(BuildDoc(spec));
        ASSERT_EQ(r.why, "");
        ASSERT_EQ(r.doc.Bilder.size(), 1u);
        EXPECT_EQ(DibWidth(r.doc.Bilder[0]), 6);
        if (!o.frame) {
            EXPECT_EQ(AreaText(r.doc), u"a[pic]b|");
            const Teinzeichen& ch = r.doc.felder[0].zeilen[0].zeichen[1];
            EXPECT_NEAR(ch.w, o.w * kTwip, 1e-9);
            EXPECT_NEAR(ch.h, 12.699975, 1e-9);
            EXPECT_NE(r.doc.felder.back().feldtyp, kPictureFrame);
            continue;
        }
        EXPECT_EQ(AreaText(r.doc), u"ab|");
        const TFeld& frame = r.doc.felder.back();
        ASSERT_EQ(frame.feldtyp, kPictureFrame);
        EXPECT_EQ(frame.pagex, o.pagex);
        EXPECT_EQ(frame.pagey, o.pagey);
        EXPECT_EQ(frame.umfliessen, o.flows);
        const TFeld& body = r.doc.felder[0];
        EXPECT_NEAR(frame.offsetx, (o.leftmargin ? body.randlinks : 0) + 100 * kTwip, 1e-9);
        EXPECT_NEAR(frame.offsety, (o.topmargin ? body.randoben : 0) + 200 * kTwip, 1e-9);
        EXPECT_NEAR(frame.boxright - frame.boxleft, o.w * kTwip, 1e-9);
        EXPECT_NEAR(frame.boxbottom - frame.boxtop, 12.699975, 1e-9);
        EXPECT_TRUE(frame.verankert);
        EXPECT_NE(frame.ankerid, 0);
        EXPECT_EQ(r.doc.felder[0].zeilen[0].Anker, frame.ankerid);
        ASSERT_EQ(frame.zeilen.size(), 1u);
        ASSERT_EQ(frame.zeilen[0].zeichen.size(), 1u);
        EXPECT_EQ(frame.zeilen[0].zeichen[0].typ, kCharPicture);
    }
    struct Case {
        const char* name;
        Bytes anchors, drawings;
        std::u16string text;
    };
    const Bytes drawings = Drawings(1025, 1);
    const Case cases[] = {
        {"anchor elsewhere", ShapeAnchor(2, 1025, 1440, 720), drawings, u"ab|"},
        {"other shape", ShapeAnchor(1, 1026, 1440, 720), drawings, u"ab|"},
        {"no store entry", ShapeAnchor(1, 1025, 1440, 720), Drawings(1025, 2), u"ab|"},
        {"empty box", ShapeAnchor(1, 1025, 0, 720), drawings, u"ab|"},
        {"drawings cut short", ShapeAnchor(1, 1025, 1440, 720), Bytes(drawings.begin(), drawings.begin() + 60), u"ab|"},
        {"no drawings", ShapeAnchor(1, 1025, 1440, 720), {}, u"ab|"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DocSpec spec{.text = u"a\x08" u"b\r", .chars = {{1, 2, Sprm(0x0855, 1)}}, .shapeAnchors = c.anchors,
                     .drawings = c.drawings};
        ReadDoc r(BuildDoc(spec));
        ASSERT_EQ(r.why, "");
        EXPECT_EQ(AreaText(r.doc), c.text);
        EXPECT_TRUE(r.doc.Bilder.empty());
    }
}

TEST(WordReaderPictures, ScaleInThePicfSizesThePictureOnThePage) {
    struct Case {
        uint16_t mx, my;
        double w, h;  // mm
    };
    for (const Case c : {Case{0, 0, 25.39995, 12.699975}, Case{1000, 1000, 25.39995, 12.699975}, Case{2000, 500, 50.7999, 6.3499875}}) {
        DocSpec spec{.text = u"a\x01" u"b\r", .chars = {{1, 2, Join({Sprm(0x6A03, 0), Sprm(0x0855, 1)})}}, .data = PictureData(100, c.mx, c.my)};
        ReadDoc r(BuildDoc(spec));
        ASSERT_EQ(r.why, "");
        const Teinzeichen& ch = r.doc.felder[0].zeilen[0].zeichen[1];
        EXPECT_NEAR(ch.w, c.w, 1e-9) << c.mx;
        EXPECT_NEAR(ch.h, c.h, 1e-9) << c.my;
    }
}

TEST(WordReaderPictures, MetafileBitmapIsItsBoundsCutToItsPixelsOnThePage) {
    using doc::MetafilePixels;
    using doc::PixelSize;
    struct Case {
        int64_t w, h;
        PixelSize target, want;
    };
    for (const Case c : {
             // LibreOffice's bounds of a 5 x 2.5 cm picture (1/100 mm) against its 600 dpi pixels
             Case{5001, 2501, {1182, 591}, {1182, 591}},
             Case{100, 50, {1182, 591}, {100, 50}},    // small bounds are kept, as stored
             Case{5001, 40, {1182, 591}, {1182, 40}},  // each side on its own
             Case{5001, 2501, {}, {5001, 2501}},       // no size on the page: the bounds
             Case{0, 10, {10, 10}, {}},
             Case{10, -3, {10, 10}, {}},
             Case{int64_t{1} << 32, 10, {10, 10}, {}},
         })
        EXPECT_EQ(MetafilePixels(c.w, c.h, c.target), c.want) << c.w << " x " << c.h;
    // 5 cm at 600 dpi covers 1181.1 pixels; a width of nothing still gets one.
    EXPECT_EQ(doc::PixelsAt(50, 600), 1182);
    EXPECT_EQ(doc::PixelsAt(25.39995, 600), 600);
    EXPECT_EQ(doc::PixelsAt(0, 600), 1);
}

TEST(WordReaderFailures, EachRefusalNamesItsReason) {
    struct Case {
        const char* name;
        Bytes file;
        const char* reason;
    };
    Bytes text(600, 'x');
    std::vector<Case> cases{
        {"empty", {}, "no compound file"},
        {"text", text, "no compound file"},
        {"zip", Join({{'P', 'K', 3, 4}, text}), "no compound file"},
        {"old", BuildDoc({.text = u"old\r", .nFib = 0x65}), "older than Word 97"},
        {"encrypted", BuildDoc({.text = u"secret\r", .encrypted = true}), "encrypted"},
        {"no table", BuildDoc({.text = u"x\r", .tableStream = false}), "no table stream"},
    };
    for (const Case& c : cases) {
        FixedFontMetrics metrics;
        WordDocument d(metrics);
        const std::string why = ReadWordDocument(d, c.file);
        EXPECT_NE(why.find(c.reason), std::string::npos) << c.name << ": " << why;
        EXPECT_EQ(d.felder[0].anzzeilen(), 1) << c.name;  // nothing added
    }
}

TEST(WordReaderFailures, TextPastItsStreamOrPiecesStopsWithAReason) {
    // The FIB claims more text than the pieces (or, without pieces, the stream) hold: what was
    // read stays, and the reading says why it stopped.
    for (const Pieces p : {Pieces::EightBit, Pieces::None}) {
        FixedFontMetrics metrics;
        WordDocument d(metrics);
        const std::string why = ReadWordModel(d, BuildDoc({.text = u"Hello\r", .pieces = p, .extraText = 100000}));
        EXPECT_NE(why.find("ends before"), std::string::npos) << why;
        EXPECT_EQ(AreaText(d).substr(0, 5), u"Hello");
    }
}

}  // namespace
}  // namespace halvora::word::testing
