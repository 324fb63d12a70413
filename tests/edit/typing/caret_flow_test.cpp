// The caret's place, the neighbour look-ups, the movers, the flow area and the split of a run, on
// the view model (96 dpi, zoom 100: 4/3 pixels per point; a 200-point page is 267 pixels).
#include "edit/text/char_insert.h"
#include "edit/text/text_flow.h"
#include "model/document_state.h"
#include "typing_support.h"

#include <gtest/gtest.h>

namespace halvora {

// Rectangles compare and print in the tests.
inline bool operator==(const TRect& a, const TRect& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
inline std::ostream& operator<<(std::ostream& o, const TRect& r) {
    return o << "{" << r.left << "," << r.top << "," << r.right << "," << r.bottom << "}";
}

namespace {

using testing::CaretOn;
using testing::EditFixture;
using testing::EqualsFreshReading;
using testing::RunIndex;


TEST(CaretPlace, AnglesOnTurnedPages) {
    struct Case {
        const char* matrix;
        TRect bar;                  // upright page pixels: the caret before the first character
        int32_t rot[4];             // caretrot on pages of /Rotate 0, 90, 180, 270
    };
    // The run starts at (50, 100): pixel (67, 134). Heights: 20 points are 27 pixels; at 45
    // degrees the run's height (20 x (sin + cos)) is 38 pixels.
    const std::vector<Case> cases = {
        {"1 0 0 1", {67, 107, 69, 134}, {0, 270, 180, 90}},
        {"0.70710678 0.70710678 -0.70710678 0.70710678", {67, 96, 69, 134}, {0, 270, 180, 90}},
        {"0 1 -1 0", {40, 134, 67, 136}, {90, 0, 270, 180}},
        {"0 -1 1 0", {67, 134, 94, 136}, {270, 180, 90, 0}},
        {"-1 0 0 -1", {67, 134, 69, 161}, {180, 90, 0, 270}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.matrix);
        EditFixture f({std::string("BT /F1 20 Tf ") + c.matrix + " 50 100 Tm (AB) Tj ET"});
        DocumentState& doc = f.doc();
        const int32_t run = RunIndex(doc, u"AB");
        ASSERT_GE(run, 0);
        for (int turn = 0; turn < 4; ++turn) {
            doc.pages[0].rotate = 90 * turn;
            CaretModel m = CaretOn(doc, run, -1);
            const auto g = CalcNewCursorPos(doc, m);
            ASSERT_TRUE(g);
            EXPECT_EQ(g->rect, c.bar) << "rotate " << 90 * turn;
            EXPECT_EQ(g->caretrot, c.rot[turn]) << "rotate " << 90 * turn;
            EXPECT_EQ(m.caretrotpageneedstocorrect, turn % 2 == 1);
            EXPECT_EQ(m.lastcarethei, g->height);
            // On the page as shown the bar is 2 pixels across the line whichever way it turns.
            const int32_t state = std::array<int32_t, 4>{0, 2, 3, 1}[static_cast<size_t>(turn)];
            const TRect shown = TurnRectForShow(g->rect, 267, 267, state);
            const bool across = g->caretrot == 90 || g->caretrot == 270;
            EXPECT_EQ(shown.right - shown.left, across ? g->height : 2);
            EXPECT_EQ(shown.bottom - shown.top, across ? 2 : g->height);
        }
    }
}

TEST(CaretPlace, AfterTheLastCharacterWithoutItsSpacing) {
    // A and B are 13.34 points wide at 20 points, with 2 points of character spacing each.
    EditFixture f({"BT /F1 20 Tf 2 Tc 50 100 Td (AB) Tj ET"});
    DocumentState& doc = f.doc();
    const int32_t run = RunIndex(doc, u"AB");
    struct Case {
        int32_t pos, x;
    };
    for (const Case c : {Case{-1, 67}, Case{0, 87}, Case{1, 105}}) {
        const auto g = CaretAt(doc, run, c.pos);
        ASSERT_TRUE(g);
        EXPECT_EQ(g->x, c.x) << c.pos;
        EXPECT_EQ(g->y, 134);
        EXPECT_EQ(g->height, 27);
    }
    // No caret for a record that is no text, or a caret past the page's records.
    CaretModel m;
    m.cursorpage = 1;
    m.cursorObj = 999;
    EXPECT_FALSE(CalcNewCursorPos(doc, m));
    m.cursorpage = 5;
    m.cursorObj = 0;
    EXPECT_FALSE(CalcNewCursorPos(doc, m));
}

TEST(CaretPlace, OrdinalsCountEveryRecordOfThePage) {
    EditFixture f({"0 0 m 5 5 l S BT /F1 20 Tf 50 100 Td (AB) Tj ET"});
    DocumentState& doc = f.doc();
    const int32_t run = RunIndex(doc, u"AB");
    CaretModel m = CaretOn(doc, run, 0);
    // The path and the text-begin marker come before the run.
    EXPECT_GE(m.cursorObj, 2);
    EXPECT_EQ(*CaretRecord(doc, m), run);
    EXPECT_EQ(TellMeCursorObjNr(doc, m, -1), -1);
    m.shift = true;
    SetCursorpos(m, 1);
    EXPECT_TRUE(m.HasMarking());
    m.shift = false;
    SetCursorpos(m, 1);
    EXPECT_FALSE(m.HasMarking());
}

TEST(RepaintRectangle, GrowsByAThirdAndTakesTheMove) {
    struct Case {
        TRect r;
        int32_t mx, my;
        TRect want;
    };
    const std::vector<Case> cases = {
        {{10, 20, 40, 30}, 0, 0, {7, 17, 43, 33}},
        {{10, 20, 40, 30}, 5, 4, {7, 13, 48, 33}},      // right 5 and up 4
        {{40, 30, 10, 20}, 0, 0, {7, 17, 43, 33}},      // corners in any order
        {{10, 20, 40, 20}, 0, 0, {9, 19, 41, 21}},      // no height: inwards by 5 div 3 across
        {{0, 0, 6, 6}, -9, 0, {0, 0, 8, 8}},           // nothing below 0
    };
    for (const Case& c : cases) {
        CaretModel m;
        UpdateIndrawOnlyVisible(m, c.r, c.mx, c.my, true);
        EXPECT_EQ((TRect{m.visiblestartx, m.visiblestarty, m.visibleendx, m.visibleendy}), c.want) << c.r;
    }
    CaretModel m;
    UpdateIndrawOnlyVisible(m, {10, 20, 40, 30}, 0, 0, true);
    UpdateIndrawOnlyVisible(m, {100, 100, 130, 110}, 0, 0, false);
    EXPECT_EQ((TRect{m.visiblestartx, m.visiblestarty, m.visibleendx, m.visibleendy}), (TRect{7, 17, 133, 113}));
}

// Two runs on a line, one on the next, one raised 15 points (its middle third misses the line)
// and one beyond the flow area's right edge.
const std::string kLines =
    "BT /F1 20 Tf 20 150 Td (Hello) Tj ET BT /F1 20 Tf 100 150 Td (World) Tj ET "
    "BT /F1 20 Tf 20 120 Td (Second) Tj ET BT /F1 20 Tf 100 165 Td (Up) Tj ET "
    "BT /F1 20 Tf 199 150 Td (Out) Tj ET";

TEST(TextFlow, LookUpsFindNeighboursOnLinesWithinTheFlow) {
    EditFixture f({kLines});
    DocumentState& doc = f.doc();
    const int32_t a = RunIndex(doc, u"Hello"), b = RunIndex(doc, u"World"), c = RunIndex(doc, u"Second");
    const CaretModel m = CaretOn(doc, a, 0);
    EXPECT_EQ(GetObjectOntheright(doc, m, a), b);
    EXPECT_EQ(GetObjectOntheright(doc, m, b), -1);  // "Out" lies beyond the flow area
    EXPECT_EQ(GetObjectOntheleft(doc, m, b), a);
    EXPECT_EQ(GetObjectOntheleft(doc, m, a), -1);
    EXPECT_EQ(GetObjectOntheBottom(doc, m, a), c);
    EXPECT_EQ(GetObjectOntheBottom(doc, m, c), -1);
    EXPECT_EQ(GetObjectOnthetop(doc, m, c, true), a);
    EXPECT_EQ(GetObjectOnthetop(doc, m, c, false), a);
    EXPECT_EQ(GetObjectOnthetop(doc, m, a, true), -1);
    // The distance to the line's outer ends: "Out" is not counted.
    const TRect ra = RunRectOf(doc, a), rb = RunRectOf(doc, b);
    EXPECT_EQ(MoveObjToTheOuterRight(doc, m, ra), static_cast<float>(rb.right - ra.left));
    EXPECT_EQ(MoveObjToTheOuterLeft(doc, m, rb), static_cast<float>(rb.left - ra.left));
    // A caret page out of range finds nothing.
    CaretModel none = m;
    none.cursorpage = 3;
    EXPECT_EQ(GetObjectOntheright(doc, none, a), -1);
    EXPECT_EQ(MoveObjToTheOuterRight(doc, none, ra), 0.0f);
}

TEST(TextFlow, StraightMoverMovesTheRestOfTheLineOnly) {
    EditFixture f({kLines});
    DocumentState& doc = f.doc();
    const int32_t a = RunIndex(doc, u"Hello");
    const TRect ra = RunRectOf(doc, a);
    const std::vector<std::u16string> names = {u"World", u"Second", u"Up", u"Out"};
    std::vector<TRect> before;
    for (const auto& n : names) before.push_back(RunRectOf(doc, RunIndex(doc, n)));
    // The caret on "Second" (after "World" in the list): its ordinal follows the added record.
    CaretModel m = CaretOn(doc, RunIndex(doc, u"Second"), 2);
    const int32_t ordinal = m.cursorObj;
    EXPECT_EQ(CorrectObjsOnTheRight(doc, m, a, 12, 0, ra), 1);
    EXPECT_EQ(m.cursorObj, ordinal + 1);
    EXPECT_EQ(doc.texte[static_cast<size_t>(*CaretRecord(doc, m))].textobj->codetext, u"Second");
    EXPECT_EQ(RunRectOf(doc, RunIndex(doc, u"World")).left, before[0].left + 12);
    EXPECT_TRUE(EqualsFreshReading(f));
    const std::vector<int32_t> dx = {12, 0, 0, 0};
    for (size_t i = 0; i < names.size(); ++i) {
        const TRect r = RunRectOf(doc, RunIndex(doc, names[i]));
        EXPECT_NEAR(r.left, before[i].left + dx[i], 1) << i;
        EXPECT_NEAR(r.top, before[i].top, 1) << i;
    }
}

TEST(TextFlow, DiagonalMoverTakesTheLineAndTheFollowingLines) {
    struct Case {
        bool reflow;
        std::vector<std::pair<int32_t, int32_t>> shift;  // Hello, World, Second, Up, Out
    };
    const std::vector<Case> cases = {
        {true, {{-6, 27}, {-6, 27}, {0, 27}, {0, 0}, {0, 0}}},
        {false, {{-6, 27}, {0, 0}, {0, 0}, {0, 0}, {0, 0}}},
    };
    const std::vector<std::u16string> names = {u"Hello", u"World", u"Second", u"Up", u"Out"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reflow);
        EditFixture f({kLines});
        DocumentState& doc = f.doc();
        std::vector<TRect> before;
        for (const auto& n : names) before.push_back(RunRectOf(doc, RunIndex(doc, n)));
        const int32_t a = RunIndex(doc, u"Hello");
        CaretModel m = CaretOn(doc, a, -1);
        m.reflow = c.reflow;
        // Left 6 and down 27 pixels (deltay counts upwards).
        CorrectObjsOnTheBottomAndOnTheRight(doc, m, a, -6, -27, before[0], true);
        EXPECT_TRUE(EqualsFreshReading(f));
        for (size_t i = 0; i < names.size(); ++i) {
            const TRect r = RunRectOf(doc, RunIndex(doc, names[i]));
            EXPECT_NEAR(r.left - before[i].left, c.shift[i].first, 1) << i;
            EXPECT_NEAR(r.top - before[i].top, c.shift[i].second, 1) << i;
        }
    }
}

TEST(TextFlow, FlowArea) {
    EditFixture f({kLines, "BT /F1 20 Tf 20 150 Td (Hello) Tj ET"});
    DocumentState& doc = f.doc();
    CaretModel m = CaretOn(doc, RunIndex(doc, u"Hello"), 0);
    // The whole page less 216 / 96 points on the right and bottom.
    FindMaxx(doc, m, true, -1, false, 0, 0);
    EXPECT_FLOAT_EQ(m.maxflowx, 197.75f);
    EXPECT_FLOAT_EQ(m.maxflowy, 197.75f);
    EXPECT_EQ(m.maxflowx2, 0.0f);
    EXPECT_EQ(m.maxflowy2, 0.0f);
    EXPECT_TRUE(m.wasmaximum);
    // From "Hello" (pixels 27, 40 - 87, 67): "World" stops the line 5 pixels before it, "Second"
    // the block 5 pixels before its top; left and top a pixel outside the run.
    FindMaxx(doc, m, false, RunIndex(doc, u"Hello"), false, 0, 0);
    EXPECT_FLOAT_EQ(m.maxflowx, (133 - 5 + 1) * 0.75f);
    EXPECT_FLOAT_EQ(m.maxflowy, (80 - 5 + 1) * 0.75f);
    EXPECT_FLOAT_EQ(m.maxflowx2, 26 * 0.75f);
    EXPECT_FLOAT_EQ(m.maxflowy2, 39 * 0.75f);
    // One run alone on its page: 3 pixels before the page picture's right and bottom edges.
    f.ShowPage(2);
    m.cursorpage = 2;
    FindMaxx(doc, m, false, RunIndex(doc, u"Hello", 2), false, 0, 0);
    EXPECT_FLOAT_EQ(m.maxflowx, (267 - 3 + 1) * 0.75f);
    EXPECT_FLOAT_EQ(m.maxflowy, (267 - 3 + 1) * 0.75f);
}

TEST(SplitRun, AfterTheLastCharacterButOne) {
    struct Case {
        int32_t pos;
        bool splits;
    };
    for (const Case c : {Case{3, true}, Case{0, true}, Case{4, false}, Case{-1, false}}) {
        SCOPED_TRACE(c.pos);
        EditFixture f({"BT /F1 20 Tf 20 150 Td [(He) -100 (llo)] TJ (next) Tj ET"});
        DocumentState& doc = f.doc();
        const int32_t run = RunIndex(doc, u"Hello");
        const TRect whole = RunRectOf(doc, run);
        const std::string content = f.Content();
        float mx = 0, my = 0;
        const int32_t second = SplitTextObject(doc, run, c.pos, mx, my);
        if (!c.splits) {
            EXPECT_EQ(second, -1);
            EXPECT_EQ(f.Content(), content);
            continue;
        }
        ASSERT_GE(second, 0);
        const ttext& s = doc.texte[static_cast<size_t>(second)];
        const std::u16string rest = std::u16string(u"Hello").substr(static_cast<size_t>(c.pos) + 1);
        EXPECT_EQ(s.textobj->codetext, rest);
        const int32_t first = RunIndex(doc, std::u16string(u"Hello").substr(0, static_cast<size_t>(c.pos) + 1));
        ASSERT_GE(first, 0);
        // Nothing moves: the second part starts where the first ends, the line ends where it did.
        EXPECT_NEAR(RunRectOf(doc, first).left, whole.left, 1);
        EXPECT_NEAR(RunRectOf(doc, second).left, RunRectOf(doc, first).right, 1);
        EXPECT_NEAR(RunRectOf(doc, second).right, whole.right, 1);
        EXPECT_NEAR(mx, RunRectOf(doc, first).right / (96.0f / 72.0f) - 20, 1);
        EXPECT_EQ(my, 0.0f);
        EXPECT_GE(RunIndex(doc, u"next"), 0);
    }
}

TEST(InsertCharacter, WidthsByFontAndOffsetsOfAFreshReading) {
    struct Case {
        std::string font;
        char16_t ch;
        float width;  // at 20 points
    };
    const std::vector<Case> cases = {
        {"<< /Type /Font /Subtype /Type1 /BaseFont /Courier >>", u'W', 12.0f},
        {"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>", u'x', 10.0f},
        {"<< /Type /Font /Subtype /TrueType /BaseFont /Arial /FirstChar 65 /LastChar 66 /Widths [700 800] >>", u'B',
         16.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.font);
        EditFixture f({"BT /F1 20 Tf 20 150 Td (AB) Tj ET BT /F1 9 Tf 1 2 Td (tail) Tj ET"}, false, false, c.font);
        DocumentState& doc = f.doc();
        const int32_t run = RunIndex(doc, u"AB");
        ASSERT_TRUE(InsertOneCharacter(doc, run, 2, c.ch, c.ch, false));  // at the length: appends
        ASSERT_TRUE(InsertOneCharacter(doc, run, 0, c.ch, c.ch, false));
        const ttextobj& o = *doc.texte[static_cast<size_t>(run)].textobj;
        EXPECT_EQ(o.codetext, std::u16string() + c.ch + u"AB" + c.ch);
        EXPECT_FLOAT_EQ(o.wids[3], c.width);
        EXPECT_FALSE(InsertOneCharacter(doc, run, 9, c.ch, c.ch, false));
        EXPECT_TRUE(EqualsFreshReading(f));
    }
}

}  // namespace
}  // namespace halvora
