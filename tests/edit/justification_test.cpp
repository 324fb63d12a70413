// Justification of selected text runs and the merging of runs that continue each other.
#include "edit/objects/view_geometry.h"
#include "edit/text/justification.h"
#include "edit/text/text_unicode.h"
#include "edit_fixture.h"
#include "pdf/content/glyph_index.h"

#include <gtest/gtest.h>

#include <cmath>

namespace halvora {
namespace {

using testing::EditFixture;

// Two lines of different length, 20 points apart, and a three-word line.
const std::string kTwoLines = "BT /F1 10 Tf 20 150 Td (Short) Tj ET BT /F1 10 Tf 40 130 Td (A much longer line) Tj ET";

std::vector<ttext*> Runs(EditFixture& f) {
    std::vector<ttext*> runs;
    for (ttext& t : f.doc().texte) {
        if (t.page == 1 && t.objtyp == kObjText && t.textobj && !t.textobj->codetext.empty()) runs.push_back(&t);
    }
    return runs;
}

void SelectAll(EditFixture& f) {
    for (ttext* t : Runs(f)) t->selected = true;
    f.doc().interp.globalrrepage = 0;
}

TRect RectOf(EditFixture& f, const ttext& t) { return TextRunRect(t, PageViewOf(f.doc(), 1)); }

// The page x of glyph i of a run.
double GlyphX(const ttext& t) { return t.textobj->matrix2[0] * GlyphOffset(*t.textobj, 0) + t.textobj->matrix2[4]; }
double GlyphX(const ttext& t, size_t i) { return t.textobj->matrix2[0] * GlyphOffset(*t.textobj, i) + t.textobj->matrix2[4]; }

TEST(Justification, EdgesAndMiddles) {
    struct Case {
        Justify mode;
        const char* name;
    };
    for (const Case k : {Case{Justify::Left, "left"}, Case{Justify::Right, "right"}, Case{Justify::Centre, "centre"}}) {
        EditFixture f({kTwoLines});
        SelectAll(f);
        const std::vector<ttext*> before = Runs(f);
        ASSERT_EQ(before.size(), 2u);
        const TRect a0 = RectOf(f, *before[0]), b0 = RectOf(f, *before[1]);
        const int32_t L = std::min(a0.left, b0.left), R = std::max(a0.right, b0.right);
        ASSERT_TRUE(JustifyText(f.doc(), k.mode)) << k.name;
        const std::vector<ttext*> after = Runs(f);
        ASSERT_EQ(after.size(), 2u) << k.name;
        const TRect a = RectOf(f, *after[0]), b = RectOf(f, *after[1]);
        switch (k.mode) {
            case Justify::Left:
                EXPECT_NEAR(a.left, L, 1) << k.name;
                EXPECT_NEAR(b.left, L, 1) << k.name;
                break;
            case Justify::Right:
                EXPECT_NEAR(a.right, R, 1) << k.name;
                EXPECT_NEAR(b.right, R, 1) << k.name;
                break;
            case Justify::Centre:
                EXPECT_NEAR(a.left + a.right, L + R, 2) << k.name;
                EXPECT_NEAR(b.left + b.right, L + R, 2) << k.name;
                break;
        }
        // The handled runs are no longer selected.
        EXPECT_FALSE(after[0]->selected || after[1]->selected);
        EXPECT_TRUE(f.doc().flags.modifieddocument);
    }
}

TEST(Justification, ARunAtTheEdgeIsNotRewritten) {
    EditFixture f({kTwoLines});
    SelectAll(f);
    ASSERT_TRUE(JustifyText(f.doc(), Justify::Left));
    // "Short" starts the block: its operators keep their bytes; the other line was moved.
    const std::string c = f.Content();
    EXPECT_TRUE(c.starts_with("BT /F1 10 Tf 20 150 Td (Short) Tj ET BT")) << c;
    EXPECT_EQ(c.find("40 130 Td (A much longer line) Tj ET"), std::string::npos) << c;

    // Nothing to move: nothing changes.
    EditFixture g({"BT /F1 10 Tf 20 150 Td (One) Tj ET"});
    SelectAll(g);
    const std::string one = g.Content();
    EXPECT_FALSE(JustifyText(g.doc(), Justify::Left));
    EXPECT_EQ(g.Content(), one);
}

TEST(Justification, NothingSelectedIsTold) {
    EditFixture f({kTwoLines});
    const std::string before = f.Content();
    EXPECT_FALSE(JustifyText(f.doc(), Justify::Right));
    EXPECT_FALSE(JustifyBothSides(f.doc()));
    EXPECT_EQ(f.Content(), before);
    ASSERT_EQ(f.services().messages.shown().size(), 2u);
    EXPECT_EQ(f.services().messages.shown()[0], f.doc().translation.LanguageMessage(117));
}

TEST(Justification, BothSidesStretchesWithCharacterSpacing) {
    // A line of two words and a longer line that sets the block's width.
    EditFixture f({"BT /F1 10 Tf 20 150 Td (ab) Tj 20 0 Td (cd) Tj ET BT /F1 10 Tf 20 130 Td (a much longer line) Tj ET"});
    SelectAll(f);
    const std::vector<ttext*> before = Runs(f);
    ASSERT_EQ(before.size(), 3u);
    const int32_t L = RectOf(f, *before[2]).left, R = RectOf(f, *before[2]).right;
    ASSERT_TRUE(JustifyBothSides(f.doc()));
    const std::vector<ttext*> after = Runs(f);
    ASSERT_EQ(after.size(), 3u);
    EXPECT_NEAR(RectOf(f, *after[0]).left, L, 1);
    // The spacing widens the gaps between glyphs: the last glyph ends at the block's right edge,
    // the run's advance goes one spacing further.
    const float z = PageViewOf(f.doc(), 1).z;
    EXPECT_NEAR(RectOf(f, *after[1]).right - after[1]->textobj->charspacing * z, R, 2);
    EXPECT_GT(after[0]->textobj->charspacing, 0);
    EXPECT_GT(after[1]->textobj->charspacing, 0);

    // A run of one character moves but keeps its spacing.
    EditFixture g({"BT /F1 10 Tf 20 150 Td (a) Tj 20 0 Td (b) Tj ET BT /F1 10 Tf 20 130 Td (a much longer line) Tj ET"});
    SelectAll(g);
    const int32_t bleft = RectOf(g, *Runs(g)[1]).left;
    ASSERT_TRUE(JustifyBothSides(g.doc()));
    EXPECT_EQ(Runs(g)[1]->textobj->charspacing, 0);
    EXPECT_GT(RectOf(g, *Runs(g)[1]).left, bleft + 10);
}

TEST(Justification, ALineWithoutWidthStays) {
    // No horizontal scaling: the run has no extent along its line.
    EditFixture f({"BT /F1 10 Tf 0 Tz 20 150 Td (abc) Tj ET"});
    SelectAll(f);
    const std::string before = f.Content();
    EXPECT_FALSE(JustifyBothSides(f.doc()));
    EXPECT_EQ(f.Content(), before);
}

TEST(Justification, AddedTextAlignsToItsStart) {
    EditFixture f({"BT /F1 10 Tf 20 150 Td (Old) Tj ET BT /F1 10 Tf 60 120 Td (New) Tj ET BT /F1 10 Tf 60 108 Td "
                   "(Newer line) Tj ET"});
    const double start = GlyphX(*Runs(f)[1]);
    // The last two runs are the text just added; right justification ends them where they began.
    ASSERT_TRUE(JustifyAddedText(f.doc(), 1, Justify::Right, 2, false));
    const std::vector<ttext*> runs = Runs(f);
    EXPECT_NEAR(RectOf(f, *runs[1]).right, ViewX(PageViewOf(f.doc(), 1), static_cast<float>(start)), 1);
    EXPECT_NEAR(RectOf(f, *runs[2]).right, RectOf(f, *runs[1]).right, 1);
    // The older run was not touched.
    EXPECT_TRUE(f.Content().starts_with("BT /F1 10 Tf 20 150 Td (Old) Tj ET")) << f.Content();
    EXPECT_FALSE(JustifyAddedText(f.doc(), 1, Justify::Left, 2, false));
}

TEST(Merging, NeighboursOfOneFontSizeAndBaseLine) {
    EditFixture f({"BT /F1 12 Tf 20 100 Td (Hel) Tj ET BT /F1 12 Tf 60 100 Td (lo) Tj ET"});
    EXPECT_EQ(MergeTextActionExecute(f.doc()), 1);
    f.ShowPage(1);
    const std::vector<ttext*> runs = Runs(f);
    ASSERT_EQ(runs.size(), 1u) << f.Content();
    EXPECT_EQ(MakeUpStr2tt2W(f.doc(), *runs[0], false), u"Hello");
    // The absorbed part is still drawn where it was.
    EXPECT_NEAR(GlyphX(*runs[0], 3), 60, 0.5);
    EXPECT_NEAR(GlyphX(*runs[0], 0), 20, 0.01);
    EXPECT_TRUE(f.doc().flags.modifieddocument);
}

TEST(Merging, OtherSizesFontsOrLinesStayApart) {
    for (const char* content : {"BT /F1 12 Tf 20 100 Td (Hel) Tj ET BT /F1 10 Tf 60 100 Td (lo) Tj ET",
                                "BT /F1 12 Tf 20 100 Td (Hel) Tj ET BT /F1 12 Tf 60 101 Td (lo) Tj ET"}) {
        EditFixture f({content});
        const std::string before = f.Content();
        EXPECT_EQ(MergeTextActionExecute(f.doc()), 0) << content;
        EXPECT_EQ(f.Content(), before) << content;
        EXPECT_EQ(Runs(f).size(), 2u) << content;
        EXPECT_FALSE(f.doc().flags.modifieddocument);
    }
}

TEST(Merging, AChainCollapsesIntoItsFirstRun) {
    EditFixture f({"BT /F1 12 Tf 20 100 Td (a) Tj ET BT /F1 12 Tf 40 100 Td (b) Tj ET BT /F1 12 Tf 60 100 Td (c) Tj ET",
                   "BT /F1 12 Tf 20 100 Td (x) Tj ET BT /F1 12 Tf 40 100 Td (y) Tj ET"});
    EXPECT_EQ(MergeTextActionExecute(f.doc()), 3);
    f.ShowPage(1);
    ASSERT_EQ(Runs(f).size(), 1u);
    EXPECT_EQ(MakeUpStr2tt2W(f.doc(), *Runs(f)[0], false), u"abc");
    EXPECT_NEAR(GlyphX(*Runs(f)[0], 2), 60, 0.5);
    // The merged document saves and reads back the same.
    const auto reopened = f.SaveAndReopen("merged.pdf", 2);
    std::vector<ttext*> page2;
    for (ttext& t : reopened->doc().texte) {
        if (t.page == 2 && t.objtyp == kObjText && t.textobj && !t.textobj->codetext.empty()) page2.push_back(&t);
    }
    ASSERT_EQ(page2.size(), 1u);
    EXPECT_EQ(MakeUpStr2tt2W(reopened->doc(), *page2[0], false), u"xy");
}

}  // namespace
}  // namespace halvora
