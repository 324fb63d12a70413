// The rules behind the text dialogs: the caret counted in displayed characters, the glyph
// table's cells and what a click on one inserts, field tags put into a header text, the OK rules
// and the working copy of the "Change text" dialogs.
#include "edit/text/change_text_copy.h"
#include "edit/text/glyph_cells.h"
#include "edit/text/new_font.h"
#include "edit/text/page_number_tags.h"
#include "edit/text/text_dialog_values.h"
#include "edit_fixture.h"
#include "pdf/content/font_record.h"

#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <filesystem>

namespace halvora {
namespace {

using testing::EditFixture;
namespace fs = std::filesystem;

TEST(ChangeTextCaret, CountsEscapedCharactersAsOne) {
    struct Case {
        std::u16string_view line;
        size_t caret;
        int32_t characters;
    };
    const Case cases[] = {
        {u"a##b#101c", 9, 5},  // a, #, b, the coded character, c
        {u"a##b#101c", 3, 2},  // behind "##"
        {u"a##b#101c", 2, 1},  // inside "##": the pair is not before the caret yet
        {u"a##b#101c", 6, 3},  // inside the coded character
        {u"a##b#101c", 8, 4},
        {u"", 0, 0},
        {u"abc", 0, 0},
        {u"abc", 2, 2},
        {u"#1", 2, 0},         // an escape cut off counts nothing
        {u"#1#x", 4, 2},       // a second "#" pairs with the open one
    };
    for (const Case& c : cases) {
        EXPECT_EQ(getselstart(c.line, c.caret), c.characters)
            << std::string(c.line.begin(), c.line.end()) << " caret " << c.caret;
    }
}

TEST(ChangeTextCaret, SeparatorsRemoved) {
    EXPECT_EQ(RemoveSeparators(u"one\u2194two\u2194\u2194three"), u"onetwothree");
    EXPECT_EQ(RemoveSeparators(u"plain"), u"plain");
}

TEST(GlyphCells, EveryBorderPixelHitsItsCell) {
    for (const int32_t columns : {1, 7, 20}) {
        for (int32_t n = 1; n <= 3 * columns + 2; ++n) {
            const GlyphCellRect r = GlyphCellAt(n, columns);
            EXPECT_EQ(r.right - r.left, 29);
            EXPECT_EQ(r.bottom - r.top, 21);
            for (const auto& [x, y] : {std::pair{r.left, r.top}, {r.right, r.top}, {r.left, r.bottom},
                                       {r.right, r.bottom}, {r.left + 15, r.top + 11}}) {
                EXPECT_EQ(GlyphCellHit(x, y, columns), n) << "cell " << n << " at " << x << "," << y;
            }
        }
    }
    // Cell 1's right border (29 pixels right of its left edge) is still cell 1, the next pixel cell 2.
    EXPECT_EQ(GlyphCellHit(29, 5, 10), 1);
    EXPECT_EQ(GlyphCellHit(30, 5, 10), 2);
    EXPECT_EQ(GlyphCellHit(5, 22, 10), 11);
    // Beside the last column and with no column at all nothing is hit.
    EXPECT_EQ(GlyphCellHit(300, 5, 10), std::nullopt);
    EXPECT_EQ(GlyphCellHit(5, 5, 0), std::nullopt);
    EXPECT_EQ(GlyphTableColumns(89), 2);
    EXPECT_EQ(GlyphTableColumns(29), 0);
    EXPECT_EQ(VisibleGlyphRows(0, 44), (std::pair<int32_t, int32_t>{0, 1}));
    EXPECT_EQ(VisibleGlyphRows(30, 20), (std::pair<int32_t, int32_t>{1, 2}));
}

// A document with DejaVu Sans added as a new font (embedded or not); -1 without the font file.
int32_t AddSans(EditFixture& f, bool embed, bool unicode = false) {
    const std::string sans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    if (!fs::exists(sans)) return -1;
    NewFontChoice choice;
    choice.face = u"DejaVu Sans";
    choice.embed = embed;
    choice.unicode = unicode;
    return AddNewFontFromFile(f.doc(), choice, sans, 0);
}

ttext RunIn(int32_t fontnr, std::u16string codes) {
    ttext t;
    t.objtyp = kObjText;
    t.fontnr = fontnr;
    t.textobj = std::make_unique<ttextobj>();
    t.textobj->fsizeTf = t.fsize = 30;
    t.textobj->codetext = t.textobj->unitext = t.textobj->disptext = std::move(codes);
    t.textobj->matrix2 = {2, 0, 0, 3, 100, 200};
    t.textobj->wids = {1, 2};
    t.textobj->rendermode = 3;
    return t;
}

TEST(GlyphCells, ClickOnAGlyphInsertsTheCodeThatShowsIt) {
    EditFixture f({""});
    const int32_t nr = AddSans(f, true);
    if (nr < 0) GTEST_SKIP() << "no DejaVu Sans";
    DocumentState& doc = f.doc();
    TPDFFont& font = doc.fontrecords.fonts[static_cast<size_t>(nr)];
    ASSERT_TRUE(font.faceloaded);
    const ttext copy = MakeChangeTextCopy(RunIn(nr, u"Ab"), ChangeTextKind::Simple);
    const std::vector<GlyphCell> cells = GlyphTableCells(doc, copy, ChangeTextKind::Simple);
    ASSERT_EQ(cells.size(), static_cast<size_t>(font.ftface->num_glyphs - 1));
    EXPECT_EQ(cells.front().cell, 1);
    for (const char16_t letter : {u'A', u'z', u'&', u'#'}) {
        const auto glyph = static_cast<int32_t>(FT_Get_Char_Index(font.ftface.get(), letter));
        ASSERT_GT(glyph, 0);
        const GlyphCell& cell = cells[static_cast<size_t>(glyph - 1)];
        EXPECT_EQ(cell.cell, glyph);
        ASSERT_TRUE(cell.insert.has_value());
        EXPECT_EQ(DisplayedCharacter(doc, copy, *cell.insert, ChangeTextKind::Simple), std::u16string(1, letter));
    }
    // A glyph the font's codes never show inserts nothing (DejaVu has far more than 256).
    EXPECT_TRUE(std::any_of(cells.begin(), cells.end(), [](const GlyphCell& c) { return !c.insert; }));
    const std::optional<GlyphCoverage> a =
        RenderGlyphCell(font, static_cast<int32_t>(FT_Get_Char_Index(font.ftface.get(), u'A')), 96);
    ASSERT_TRUE(a.has_value());
    EXPECT_GT(a->rows, 10);
    EXPECT_LE(a->rows, 30);
    EXPECT_TRUE(std::any_of(a->bits.begin(), a->bits.end(), [](uint8_t v) { return v > 200; }));
    EXPECT_FALSE(RenderGlyphCell(font, font.ftface->num_glyphs, 96).has_value());

    // The dialog for two-byte fonts offers every glyph by its index.
    const std::vector<GlyphCell> unicode = GlyphTableCells(doc, copy, ChangeTextKind::Unicode);
    ASSERT_EQ(unicode.size(), cells.size());
    EXPECT_EQ(unicode[41].insert, u'\x2a');
}

TEST(GlyphCells, UnicodeFontsInsertTheCodeOfTheirGlyphMap) {
    EditFixture f({""});
    const int32_t nr = AddSans(f, true, true);
    if (nr < 0) GTEST_SKIP() << "no DejaVu Sans";
    DocumentState& doc = f.doc();
    TPDFFont& font = doc.fontrecords.fonts[static_cast<size_t>(nr)];
    ASSERT_TRUE(font.faceloaded);
    ASSERT_FALSE(font.cidtogiddata.empty());
    const ttext copy = MakeChangeTextCopy(RunIn(nr, u"Ab"), ChangeTextKind::Unicode);
    const std::vector<GlyphCell> cells = GlyphTableCells(doc, copy, ChangeTextKind::Unicode);
    ASSERT_EQ(cells.size(), static_cast<size_t>(font.ftface->num_glyphs - 1));
    // The font's codes are Unicode values: a glyph's cell inserts its character, not its index.
    for (const char16_t letter : {u'W', u'ß', u'Ж'}) {
        const auto glyph = static_cast<int32_t>(FT_Get_Char_Index(font.ftface.get(), letter));
        ASSERT_GT(glyph, 0);
        const GlyphCell& cell = cells[static_cast<size_t>(glyph - 1)];
        ASSERT_TRUE(cell.insert.has_value());
        EXPECT_EQ(DisplayedCharacter(doc, copy, *cell.insert, ChangeTextKind::Unicode), std::u16string(1, letter));
    }
}

TEST(GlyphCells, NothingOfferedWithoutTheProgramOrTheFont) {
    EditFixture f({""});
    const int32_t nr = AddSans(f, false);
    if (nr < 0) GTEST_SKIP() << "no DejaVu Sans";
    // The one-byte dialog shows the glyphs of embedded programs only.
    EXPECT_TRUE(GlyphTableCells(f.doc(), RunIn(nr, u"A"), ChangeTextKind::Simple).empty());
    EXPECT_FALSE(GlyphTableCells(f.doc(), RunIn(nr, u"A"), ChangeTextKind::Unicode).empty());
    EXPECT_TRUE(GlyphTableCells(f.doc(), RunIn(nr + 5, u"A"), ChangeTextKind::Simple).empty());
    EXPECT_TRUE(GlyphTableCells(f.doc(), RunIn(-1, u"A"), ChangeTextKind::Unicode).empty());
}

TEST(ChangeTextCopy, CopyAndEditLine) {
    EditFixture f({""});
    const int32_t nr = AddSans(f, true);
    if (nr < 0) GTEST_SKIP() << "no DejaVu Sans";
    DocumentState& doc = f.doc();
    const ttext run = RunIn(nr, u"Ab");
    ttext simple = MakeChangeTextCopy(run, ChangeTextKind::Simple);
    const ttextobj& o = *simple.textobj;
    EXPECT_EQ(o.matrix2, (TMatrixx{1, 0, 0, 1, 100, 200}));
    EXPECT_EQ(simple.textobj->fsizeTf, 12);
    EXPECT_TRUE(o.wids.empty());
    EXPECT_EQ(o.rendermode, 0);  // invisible text still shows in the preview
    EXPECT_EQ(run.textobj->wids.size(), 2u);  // the run itself is left alone

    EditLineToCopy(doc, simple, u"Grüße", ChangeTextKind::Simple);
    EXPECT_EQ(o.disptext, u"Grüße");
    EXPECT_EQ(o.codetext, o.unitext);
    EXPECT_EQ(o.codetext.size(), 5u);
    CopyGlyphWidths(doc, simple);
    ASSERT_EQ(o.wids.size(), 5u);
    EXPECT_GT(o.wids[0], 0);
    EXPECT_EQ(doc.atext, nullptr);  // the current run is put back

    ttext wide = MakeChangeTextCopy(run, ChangeTextKind::Unicode);
    EXPECT_EQ(wide.textobj->matrix2, run.textobj->matrix2);
    EditLineToCopy(doc, wide, u"\u65e5\u672c", ChangeTextKind::Unicode);
    EXPECT_EQ(wide.textobj->codetext, u"\u65e5\u672c");
    EXPECT_EQ(wide.textobj->disptext, u"\u65e5\u672c");
    EXPECT_TRUE(ChangeTextFollowsEdits(doc, wide, ChangeTextKind::Unicode));
    doc.fontrecords.fonts[static_cast<size_t>(nr)].fontcodepage = 932;
    EXPECT_FALSE(ChangeTextFollowsEdits(doc, wide, ChangeTextKind::Unicode));
    EXPECT_TRUE(ChangeTextFollowsEdits(doc, wide, ChangeTextKind::Simple));
}

TEST(PageNumberTags, InsertedAtTheCaret) {
    struct Case {
        std::vector<std::u16string> lines;
        int64_t caret;
        std::vector<std::u16string> expected;
        int64_t after;
    };
    const Case cases[] = {
        {{}, 0, {u"<pageno>"}, 8},                                   // empty memo
        {{u"abc", u"def"}, 5, {u"abc", u"<pageno>def"}, 13},          // start of line 2, not end of line 1
        {{u"abc", u"def"}, 3, {u"abc<pageno>", u"def"}, 11},          // end of line 1
        {{u"abc", u"def"}, 8, {u"abc", u"def<pageno>"}, 16},          // end of the last line
        {{u"abc", u"def"}, 0, {u"<pageno>abc", u"def"}, 8},
        {{u"", u"", u"x"}, 2, {u"", u"<pageno>", u"x"}, 10},         // an empty line in between
        {{u"abc"}, 99, {u"abc<pageno>"}, 11},                         // a caret beyond the text
    };
    for (const Case& c : cases) {
        const TagInsertion done = InsertTag(c.lines, c.caret, kPageNumberTag);
        EXPECT_EQ(done.lines, c.expected) << "caret " << c.caret;
        EXPECT_EQ(done.caret, c.after) << "caret " << c.caret;
    }
    const TagInsertion count = InsertTag({u"Page <pageno> of "}, 17, kPageCountTag);
    EXPECT_EQ(count.lines.front(), u"Page <pageno> of <pagecount>");
}

TEST(TextDialogRules, OkNeedsTextAndAChosenFont) {
    struct Case {
        size_t length;
        int32_t fonts, selected;
        bool ok;
    };
    const Case cases[] = {{0, 3, 0, false}, {1, 3, 0, true}, {1, 0, -1, false},
                          {1, 3, -1, false}, {5, 3, 3, false}, {5, 1, 0, true}};
    for (const Case& c : cases)
        EXPECT_EQ(TextOkAllowed(c.length, c.fonts, c.selected), c.ok) << c.length << " " << c.fonts << " " << c.selected;
}

TEST(TextDialogRules, SelectFontListsSimpleFontsOnce) {
    EditFixture f({""});
    DocumentState& doc = f.doc();
    const size_t listed = SelectFontItems(doc).size();
    const int32_t sans = AddSans(f, false);
    if (sans < 0) GTEST_SKIP() << "no DejaVu Sans";
    const int32_t wide = AddSans(f, false, true);
    auto& fonts = doc.fontrecords.fonts;
    const std::u16string name = fonts[static_cast<size_t>(sans)].basefont;
    // Two loaded records of one font object count once; a Unicode font is left out.
    const int32_t loaded1 = AddSans(f, false), loaded2 = AddSans(f, false);
    for (const int32_t n : {loaded1, loaded2}) {
        fonts[static_cast<size_t>(n)].newfont = false;
        fonts[static_cast<size_t>(n)].fontobj = 17;
    }
    const std::vector<SelectFontItem> items = SelectFontItems(doc);
    ASSERT_EQ(items.size(), listed + 2);
    EXPECT_EQ(std::vector<SelectFontItem>(items.begin() + static_cast<std::ptrdiff_t>(listed), items.end()),
              (std::vector<SelectFontItem>{{sans, name}, {loaded1, name}}));
    EXPECT_TRUE(fonts[static_cast<size_t>(wide)].cidfont);
}

}  // namespace
}  // namespace halvora

namespace halvora {
namespace {

TEST(GlyphCells, Type3GlyphsInsertTheirNamedCodeElseTheirPlaceFromFirstChar) {
    testing::EditFixture f({""});
    DocumentState& doc = f.doc();
    TPDFFont* font = doc.fontrecords.fonts.Add();
    const auto nr = static_cast<int32_t>(doc.fontrecords.fonts.count) - 1;
    font->type3 = font->hascharprocs = true;
    font->firstchar = 30;
    font->glyphnames.Set(65, "A");
    font->glyphnamedefined[65] = true;
    font->glyphnames.Set(66, "Bee");
    font->glyphnamedefined[66] = true;
    for (const char16_t* name : {u"/A", u"/B", u"/Bee"}) font->type3glyphs.Add()->name = name;
    ttext run;
    run.fontnr = nr;
    run.textobj = std::make_unique<ttextobj>();
    const std::vector<GlyphCell> cells = GlyphTableCells(doc, run, ChangeTextKind::Simple);
    ASSERT_EQ(cells.size(), 3u);
    EXPECT_EQ(cells[0].cell, 1);
    EXPECT_EQ(cells[0].insert, u'A');                           // named by code 65
    EXPECT_EQ(cells[1].insert, static_cast<char16_t>(30 + 1));  // no code names it: its place from FirstChar
    EXPECT_EQ(cells[2].insert, u'B');
}

}  // namespace
}  // namespace halvora
