// The selection's transformation commands: what the page shows after each, the undo ring, the
// saved file, and pages that share one content stream.
#include "pdf/content/content_splice.h"
#include "edit/objects/delete_copy_paste.h"
#include "edit/objects/matrix_transformation.h"
#include "edit/objects/selection.h"
#include "edit_fixture.h"
#include "edit/undo_states.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace halvora {
namespace {

using testing::EditFixture;

// The filter is set in the document before the click handler runs. The default of All also clears
// a narrower filter left by an earlier call, such as Pictures.
void SelectAll(DocumentState& doc, SelectFilter filter = SelectFilter::All) {
    doc.objectedit.filter = filter;
    EditSelectall1Click(doc);
}

// Where a drawable record is: the first point of a path, the origin of a picture, the start of a
// text run on the page.
std::array<float, 2> Position(const ttext& t) {
    // Path points are already in page coordinates, with any cm applied, so the first one needs no
    // matrix. A path without points would have no front element and falls through to matrix0.
    if (t.objtyp == kObjPath && !t.path.empty()) {
        const TPathPoint& p = t.path.front();
        return {p.endx, p.endy};
    }
    if (t.objtyp == kObjText && t.textobj) {
        // The run's start is the point (xoffset, 0) taken through matrix2. With 1 0 0 1 20 150 and
        // an xoffset of 30 that is (50, 150); under a quarter turn, where m[0] is 0 and m[1] is 1,
        // the offset goes into y instead.
        const TMatrixx& m = t.textobj->matrix2;
        return {t.textobj->xoffset * m[0] + m[4], t.textobj->xoffset * m[1] + m[5]};
    }
    // A picture fills the unit square of its matrix, so its origin lands on the last two matrix
    // numbers.
    return {t.matrix0[4], t.matrix0[5]};
}

// The result follows the order of Drawables. Callers compare two lists index by index, so they
// first check that the sizes agree.
std::vector<std::array<float, 2>> Positions(EditFixture& f, int32_t page = 1) {
    std::vector<std::array<float, 2>> out;
    for (const ttext* t : f.Drawables(page)) out.push_back(Position(*t));
    return out;
}

// Line ends are removed at the end of the string only; a different line end inside the content
// still makes a comparison fail.
std::string Trimmed(std::string s) {
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
    return s;
}

// This holds two paths, a picture and text, each reaching its place differently. The triangle
// starts at (10, 10) and the picture at (100, 50). The -500 before Wo pushes that run 6 points to
// the right (12 x 500 / 1000). The scales 0.5 and 2 cancel, so the filled square stays at
// 100..140, though its matrix was built in two steps.
const char* kMixed =
    "q 1 0 0 1 10 10 cm 0 0 m 30 0 l 30 20 l h S Q "
    "q 40 0 0 20 100 50 cm /Im1 Do Q "
    "BT /F1 12 Tf 20 150 Td (Hello) Tj [-500 (Wo) -50 (rld)] TJ ET "
    "q 0.5 0 0 0.5 0 0 cm 2 0 0 2 0 0 cm 0 0 1 rg 100 100 40 40 re f Q";

TEST(Transformation, MoveShiftsEveryObjectAndSurvivesTheSave) {
    EditFixture f({kMixed});
    DocumentState& doc = f.doc();
    const auto before = Positions(f);
    SelectAll(doc);
    // The count is taken before the move, so that the later check shows the command left as many
    // objects selected as it found.
    const int32_t selected = CountSelected(doc, 1);
    // The amounts are page points with y counting upwards: -5 lowers each object by 5.
    ASSERT_TRUE(MoveSelectionByPoints(doc, 10, -5));
    EXPECT_EQ(CountSelected(doc, 1), selected);
    const auto after = Positions(f);
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < before.size(); ++i) {
        EXPECT_NEAR(after[i][0], before[i][0] + 10, 0.01) << i;
        EXPECT_NEAR(after[i][1], before[i][1] - 5, 0.01) << i;
    }
    // A fresh reading of the saved file shows the same.
    const auto reopened = f.SaveAndReopen("moved.pdf");
    // The saved stream ends with its own line end.
    EXPECT_EQ(Trimmed(reopened->Content()), Trimmed(f.Content()));
    // Here two readings of the same content are compared, not a reading with a computed shift,
    // hence the tighter tolerance.
    const auto again = Positions(*reopened);
    ASSERT_EQ(again.size(), after.size());
    for (size_t i = 0; i < after.size(); ++i) {
        EXPECT_NEAR(again[i][0], after[i][0], 1e-4) << i;
        EXPECT_NEAR(again[i][1], after[i][1], 1e-4) << i;
    }
}

// What a reading of the page gives for each drawable: kind, position, colours and the box of a
// path's points.
struct Reading {
    uint8_t kind;
    std::array<float, 2> at;
    uint32_t col1, col2;
    std::array<float, 4> box;
};

// The fields are plain copies, so a list stays usable for comparison after the fixture's records
// change.
std::vector<Reading> Read(EditFixture& f) {
    std::vector<Reading> out;
    for (const ttext* t : f.Drawables()) {
        std::array<float, 4> box{0, 0, 0, 0};
        if (t->objtyp == kObjPath && !t->path.empty()) {
            // The box starts inside out, so that the first point sets all four sides: a point (10,
            // 10) gives 10, 10, 10, 10. Records that are no path keep the four zeros and so
            // compare equal on both sides.
            box = {1e9f, 1e9f, -1e9f, -1e9f};
            for (const TPathPoint& p : t->path) {
                box = {std::min(box[0], p.endx), std::min(box[1], p.endy), std::max(box[2], p.endx),
                       std::max(box[3], p.endy)};
            }
        }
        out.push_back({t->objtyp, Position(*t), t->col1, t->col2, box});
    }
    return out;
}

TEST(Transformation, EveryCommandReadsTheSameAfterSavingAndKeepsTheSelection) {
    struct Command {
        const char* name;
        bool (*run)(DocumentState&);
        // This is false for delete alone, which removes the very objects that were selected. For
        // the others the number of selected records is compared, not which ones they are.
        bool keepsselection;
    };
    // The lambdas capture nothing, so they convert to plain function pointers. The two paste
    // entries need something copied first: the comma runs CopyObjectClick and then returns just
    // the result of PasteObjects.
    const Command commands[] = {
        {"move", [](DocumentState& d) { return MoveSelectionByPoints(d, 10, -5); }, true},
        {"rotate", [](DocumentState& d) { return RotateSelection(d, 33); }, true},
        {"scale", [](DocumentState& d) { return ScaleSelection(d, 4, 80); }, true},
        {"skew", [](DocumentState& d) { return SkewSelection(d, 10, -20); }, true},
        {"mirror", [](DocumentState& d) { return MirrorSelection(d); }, true},
        {"flip", [](DocumentState& d) { return FlipSelection(d); }, true},
        {"align left", [](DocumentState& d) { return AlignSelectedObjects(d, 0); }, true},
        {"align middles", [](DocumentState& d) { return AlignSelectedObjects(d, 5); }, true},
        {"same size", [](DocumentState& d) { return AlignSelectedObjects(d, 8); }, true},
        {"delete", [](DocumentState& d) { return DelSelectedObjects(d); }, false},
        {"paste", [](DocumentState& d) { return CopyObjectClick(d), PasteObjects(d, false); }, true},
        {"paste behind", [](DocumentState& d) { return CopyObjectClick(d), PasteObjects(d, true); }, true},
        {"top", [](DocumentState& d) { return BringSelectedToTopExecute(d); }, true},
        {"bottom", [](DocumentState& d) { return BringSelectedToBackExecute(d); }, true},
    };
    for (const Command& c : commands) {
        // Each command gets a document of its own, so no result depends on the commands before it
        // in the table.
        EditFixture f({kMixed});
        DocumentState& doc = f.doc();
        SelectAll(doc);
        const int32_t selected = CountSelected(doc, 1);
        ASSERT_TRUE(c.run(doc)) << c.name;
        if (c.keepsselection) {
            EXPECT_EQ(CountSelected(doc, 1), selected) << c.name;
        }
        // This reading comes from the records as the command left them. The one from the reopened
        // file is built from the saved bytes alone, so a record that was changed without its
        // content shows up as a difference.
        const auto mine = Read(f);
        const auto reopened = f.SaveAndReopen("saved.pdf");
        const auto fresh = Read(*reopened);
        // The loop below indexes both lists with one counter, so a differing size has to stop the
        // test here.
        ASSERT_EQ(mine.size(), fresh.size()) << c.name;
        for (size_t i = 0; i < mine.size(); ++i) {
            EXPECT_EQ(mine[i].kind, fresh[i].kind) << c.name << " " << i;
            EXPECT_EQ(mine[i].col1, fresh[i].col1) << c.name << " " << i;
            EXPECT_EQ(mine[i].col2, fresh[i].col2) << c.name << " " << i;
            for (size_t k = 0; k < 2; ++k) EXPECT_NEAR(mine[i].at[k], fresh[i].at[k], 1e-3) << c.name << " " << i;
            for (size_t k = 0; k < 4; ++k) EXPECT_NEAR(mine[i].box[k], fresh[i].box[k], 1e-3) << c.name << " " << i;
        }
    }
}

TEST(Transformation, RotateTurnsTextAndPathsAboutTheCommonMiddle) {
    EditFixture f({"0 0 m 40 0 l S BT /F1 10 Tf 60 0 Td (Hi) Tj ET"});
    DocumentState& doc = f.doc();
    SelectAll(doc);
    // The box has to be taken before the turn. Afterwards it would surround the turned objects,
    // and the expected positions below would rest on the result instead of the input.
    const auto box = SelectionBox(doc);
    ASSERT_TRUE(box);
    ASSERT_TRUE(RotateSelection(doc, 90));
    const ViewGeometry v = PageViewOf(doc, 1);
    // The box is in view pixels, so its middle goes through PageX and PageY to get the centre of
    // the turn in page points.
    const float cx = PageX(v, static_cast<float>(box->minx + (box->maxx - box->minx) / 2));
    const float cy = PageY(v, static_cast<float>(box->miny + (box->maxy - box->miny) / 2));
    const auto drawn = f.Drawables();
    ASSERT_EQ(drawn.size(), 2u);
    // The line's start (0, 0) turned counter-clockwise by 90 degrees about (cx, cy).
    const auto p = Position(*drawn[0]);
    // A quarter turn sends (x, y) to (cx - (y - cy), cy + (x - cx)). For (0, 0) that leaves (cx +
    // cy, cy - cx).
    EXPECT_NEAR(p[0], cx + cy, 0.01);
    EXPECT_NEAR(p[1], cy - cx, 0.01);
    // The text got a new text matrix that turns it.
    const TMatrixx& m = drawn[1]->textobj->matrix2;
    // The first two matrix numbers are the cosine and sine of the angle, 0 and 1 at 90 degrees.
    EXPECT_NEAR(m[0], 0, 1e-5);
    EXPECT_NEAR(m[1], 1, 1e-5);
    const auto t = Position(*drawn[1]);
    // The same formula applied to the text's start at (60, 0).
    EXPECT_NEAR(t[0], cx - (0 - cy), 0.01);
    EXPECT_NEAR(t[1], cy + (60 - cx), 0.01);
    // The content had only a Td, which can shift a line but not turn it, so a Tm must have been
    // written.
    EXPECT_NE(f.Content().find("Tm"), std::string::npos);
}

TEST(Transformation, MirrorFlipScaleSkewMapBoxes) {
    struct Case {
        const char* name;
        bool (*run)(DocumentState&);
        float x1, y1, x2, y2;  // the path's first segment afterwards
    };
    // A segment from (20, 40) to (60, 40) and a point at (40, 80): the box is 20..60 x 40..80.
    const Case cases[] = {
        {"mirror", [](DocumentState& d) { return MirrorSelection(d); }, 60, 40, 20, 40},
        {"flip", [](DocumentState& d) { return FlipSelection(d); }, 20, 80, 60, 80},
        {"scale 50", [](DocumentState& d) { return ScaleSelection(d, 0, 50); }, 30, 50, 50, 50},
        {"skew x 45", [](DocumentState& d) { return SkewSelection(d, 45, 0); }, 0, 40, 40, 40},
    };
    // The middle of the box is (40, 60). Mirror maps x to 80 - x, so 20 becomes 60; flip maps y to
    // 120 - y, so 40 becomes 80. Half size brings (20, 40) to (30, 50). The 45 degree skew adds y
    // - 60 to x, which at y 40 is -20, so the segment 20..60 becomes 0..40.
    for (const Case& c : cases) {
        EditFixture f({"20 40 m 60 40 l 40 80 l S"});
        DocumentState& doc = f.doc();
        SelectAll(doc);
        ASSERT_TRUE(c.run(doc)) << c.name;
        const auto drawn = f.Drawables();
        ASSERT_EQ(drawn.size(), 1u) << c.name;
        // Each path point holds the end of its segment, so entry 1 gives where the first line ends
        // and SegmentStart supplies where it began.
        const TPathPoint& s = drawn[0]->path[1];
        const TPathXY start = SegmentStart(drawn[0]->path, 1);
        // View pixels round the box to whole pixels of 0.75 points.
        EXPECT_NEAR(start.x, c.x1, 0.76) << c.name;
        EXPECT_NEAR(start.y, c.y1, 0.76) << c.name;
        EXPECT_NEAR(s.endx, c.x2, 0.76) << c.name;
        EXPECT_NEAR(s.endy, c.y2, 0.76) << c.name;
    }
}

TEST(Transformation, NextLineShowsMoveWithTheirSpacing) {
    // Both " and ' step to the next line before they show their string. With 14 TL the three runs
    // start at y 150, 136 and 122, though only the first has a Td.
    EditFixture f({"BT /F1 12 Tf 14 TL 20 150 Td (A) Tj 3 1 (B) \" (C) ' ET"});
    DocumentState& doc = f.doc();
    const auto before = Positions(f);
    ASSERT_EQ(before.size(), 3u);
    SelectAll(doc);
    ASSERT_TRUE(MoveSelectionByPoints(doc, 10, -5));
    const auto after = Positions(f);
    ASSERT_EQ(after.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_NEAR(after[i][0], before[i][0] + 10, 0.01) << i;
        EXPECT_NEAR(after[i][1], before[i][1] - 5, 0.01) << i;
    }
    // The spacing operands stay with their operator.
    EXPECT_NE(f.Content().find(" Tm\r3 1 (B) \""), std::string::npos);
}

TEST(Transformation, MoveByMillimetresAndInches) {
    for (const bool inches : {false, true}) {
        EditFixture f({"10 10 m 20 20 l S"});
        SelectAll(f.doc());
        // 25.4 mm and 1 inch are both 72 points, 12.7 mm and half an inch both 36. A positive
        // second amount moves down here, unlike in MoveSelectionByPoints: x goes from 10 to 82 and
        // y from 10 to -26.
        ASSERT_TRUE(MoveSelection(f.doc(), inches ? 1.0f : 25.4f, inches ? 0.5f : 12.7f, inches));
        const auto p = Positions(f);
        EXPECT_NEAR(p[0][0], 82, 1e-3);
        EXPECT_NEAR(p[0][1], -26, 1e-3);
    }
}

TEST(Transformation, ScaleToAWidthOrHeight) {
    // A hairline box 72 x 36 points (96 x 48 pixels) scaled about its top-left corner to 2 inches.
    EditFixture f({"0 w 36 36 m 108 36 l 108 72 l S"});
    DocumentState& doc = f.doc();
    SelectAll(doc);
    // Two inches are 144 points, twice the width of 72. The height grows by the same factor, from
    // 36 to 72, although only a width was asked for.
    ASSERT_TRUE(ScaleSelectionToSize(doc, 1, 2, false));
    const auto drawn = f.Drawables();
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_NEAR(drawn[0]->path[1].endx - SegmentStart(drawn[0]->path, 1).x, 144, 0.01);
    // The top edge stays at y 72: the bottom edge goes from 36 to 0.
    EXPECT_NEAR(SegmentStart(drawn[0]->path, 1).y, 0, 0.01);
    // Nothing selected: nothing to measure.
    EditSelectnothing1Click(doc);
    EXPECT_FALSE(ScaleSelectionToSize(doc, 0, 1, true));
}

TEST(Transformation, SingularObjectMatrixLeavesTheObject) {
    EditFixture f({"q 0 0 0 20 10 10 cm /Im1 Do Q 0 0 m 5 5 l S"});
    DocumentState& doc = f.doc();
    SelectAll(doc);
    // The picture's matrix has the determinant 0 x 20 - 0 x 0 = 0 and thus no inverse to bring a
    // page move into its coordinates. The command still succeeds because the path can move.
    ASSERT_TRUE(MoveSelectionByPoints(doc, 10, 0));
    const std::string c = f.Content();
    // Searching backwards from position 0 can match only at the very start, so this checks that
    // the content begins with the untouched picture.
    EXPECT_EQ(c.rfind("q 0 0 0 20 10 10 cm /Im1 Do Q ", 0), 0u);
    EXPECT_EQ(c.find("nan"), std::string::npos);
    EXPECT_EQ(c.find("inf"), std::string::npos);
    // A scale to zero changes nothing either.
    const std::string before = f.Content();
    // A factor of 0 would squeeze the objects into a single point, so the content has to come out
    // byte for byte as it was.
    SelectAll(doc);
    ASSERT_TRUE(ScaleSelection(doc, 0, 0.0f) || true);
    EXPECT_EQ(f.Content().find("nan"), std::string::npos);
    EXPECT_EQ(f.Content(), before);
}

TEST(Transformation, AlignAndSpace) {
    // Three squares with tops at view y 100, 130 and 200 (1 point is 4/3 pixels; the page is 267
    // pixels high): boxes in points chosen on whole pixels.
    const auto square = [](float x, float topPixels) {
        // View y counts down from the page's top and page y counts up. A top at pixel 100 is (267
        // - 100) x 0.75 = 125.25 points, and the square reaches 15 points, or 20 pixels, below
        // that.
        const float top = (267 - topPixels) * 0.75f;
        return std::to_string(x) + " " + std::to_string(top - 15) + " 15 15 re S ";
    };
    EditFixture f({square(10, 100) + square(60, 130) + square(110, 200)});
    DocumentState& doc = f.doc();
    SelectAll(doc);
    ASSERT_TRUE(AlignSelectedObjects(doc, 9));
    std::vector<int32_t> tops;
    for (ttext& t : doc.texte) {
        // Records that draw no path and those that only mark a state have no square to measure.
        if (t.objtyp != kObjPath || IsStateMarker(t)) continue;
        // The quad is computed anew from the moved record before its top is read, so the check
        // does not rest on one left from the selection.
        ComputeSelectionQuad(doc, t, PageViewOf(doc, 1), QuadVariant::SelectAll);
        tops.push_back(QuadBox(RareOf(t).selectedhhrect).top);
    }
    // Command 9 keeps the outer squares and evens out the gaps. The squares are 20 pixels high, so
    // a middle top of 150 leaves 30 pixels on either side: 120 to 150 and 170 to 200.
    EXPECT_EQ(tops, (std::vector<int32_t>{100, 150, 200}));

    SelectAll(doc);
    ASSERT_TRUE(AlignSelectedObjects(doc, 0));
    std::vector<float> lefts;
    for (const ttext* t : f.Drawables()) lefts.push_back(t->path.front().endx);
    ASSERT_EQ(lefts.size(), 3u);
    // The lefts were 10, 60 and 110. They are compared with the first one, within about one view
    // pixel of 0.75 points.
    EXPECT_NEAR(lefts[1], lefts[0], 0.76);
    EXPECT_NEAR(lefts[2], lefts[0], 0.76);
}

TEST(Transformation, UndoGivesBackEveryStateByteForByte) {
    EditFixture f({kMixed});
    DocumentState& doc = f.doc();
    // Entry 0 is the hash of the untouched page and entry k the hash after the k-th command.
    std::vector<std::string> states{testing::Sha256Hex(PageContent(doc.pages[0]))};
    const size_t changes = doc.undo.undopages.size();
    const std::vector<bool (*)(DocumentState&)> commands{
        [](DocumentState& d) { return MoveSelectionByPoints(d, 10, -5); },
        [](DocumentState& d) { return RotateSelection(d, 30); },
        [](DocumentState& d) { return MirrorSelection(d); },
        [](DocumentState& d) { return ScaleSelection(d, 1, 120); },
        [](DocumentState& d) { return AlignSelectedObjects(d, 4); },
    };
    for (auto* command : commands) {
        SelectAll(doc);
        ASSERT_TRUE(command(doc));
        states.push_back(testing::Sha256Hex(PageContent(doc.pages[0])));
        // The list holds one hash more than there were commands, so this demands exactly one undo
        // entry for each command.
        EXPECT_EQ(doc.undo.undopages.size(), changes + states.size() - 1);
    }
    // The test runs before the decrement, so with six states the body sees 4 down to 0. State 5 is
    // the one the page is already in, and each click goes back by one.
    for (size_t i = states.size() - 1; i-- > 0;) {
        ASSERT_TRUE(UndoPossible(doc));
        RckgngigmachenbiszumgespeichertenZustand1Click(doc);
        EXPECT_EQ(testing::Sha256Hex(PageContent(doc.pages[0])), states[i]) << i;
    }
    // As many steps were taken back as commands were run, so nothing may be left to undo.
    EXPECT_FALSE(UndoPossible(doc));
}

TEST(Transformation, UnbalancedContentStillDrawsWhatIsAdded) {
    // A stray Q at the start and a q left open: moved objects and pasted ones land where promised.
    EditFixture f({"Q 2 0 0 2 0 0 cm q 0 0 m 10 0 l S"});
    DocumentState& doc = f.doc();
    SelectAll(doc);
    ASSERT_TRUE(MoveSelectionByPoints(doc, 5, 5));
    auto drawn = f.Drawables();
    ASSERT_EQ(drawn.size(), 1u);
    // The matrix doubles the line, so it runs from 0 to 20 on the page. The move is 5 page points
    // and must not be doubled too: the ends land on 5 and 25, not on 10 and 30.
    EXPECT_NEAR(SegmentStart(drawn[0]->path, 1).x, 5, 1e-3);
    EXPECT_NEAR(drawn[0]->path[1].endx, 25, 1e-3);
}

TEST(Transformation, PagesSharingOneStreamKeepTheirOwn) {
    EditFixture f({"0 0 m 10 10 l S", ""}, true);
    ASSERT_EQ(f.doc().pages.count, 2u);
    DocumentState& doc = f.doc();
    // Page 2 is recorded before page 1 is edited, as both its content and its positions must be
    // the same afterwards.
    f.ShowPage(2);
    const std::string page2 = f.Content(2);
    const auto before2 = Positions(f, 2);
    f.ShowPage(1);
    SelectAll(doc);
    ASSERT_TRUE(MoveSelectionByPoints(doc, 10, 0));
    // Writing the moved content into the common stream would shift page 2 as well, so the edit has
    // to give page 1 content of its own.
    EXPECT_EQ(f.Content(2), page2);
    EXPECT_EQ(Positions(f, 2), before2);
    // Keeping the pages apart in memory is not enough; the saved file must hold two different
    // contents as well. Page 2 is looked at first, then page 1.
    const auto reopened = f.SaveAndReopen("shared.pdf", 2);
    EXPECT_EQ(Trimmed(reopened->Content(2)), Trimmed(page2));
    EXPECT_EQ(Positions(*reopened, 2), before2);
    reopened->ShowPage(1);
    EXPECT_EQ(Trimmed(reopened->Content(1)), Trimmed(f.Content(1)));
}

TEST(Transformation, UndecodedPageIsRefusedWithMessage53) {
    EditFixture f({"0 0 m 10 10 l S"});
    DocumentState& doc = f.doc();
    SelectAll(doc);
    // The flag is cleared after selecting, so there is a selection to move and the refusal comes
    // from the page's state.
    doc.pages[0].loaded = false;
    const size_t changes = doc.undo.undopages.size();
    EXPECT_FALSE(MoveSelectionByPoints(doc, 10, 0));
    // A refused command may leave no undo entry and no change mark, or undo would offer a step
    // that changes nothing.
    EXPECT_EQ(doc.undo.undopages.size(), changes);
    EXPECT_FALSE(doc.pages[0].contentchanged);
    EXPECT_TRUE(f.services().messages.errorShown());
}

TEST(Selection, QuadsOfTheKinds) {
    EditFixture f({"10 50 m 70 50 l S q 30 0 0 15 100 100 cm /Im1 Do Q"});
    DocumentState& doc = f.doc();
    SelectAll(doc);
    const auto drawn = f.Drawables();
    ASSERT_EQ(drawn.size(), 2u);
    // A horizontal line: the flat box is widened by one unit each way.
    const TRect line = QuadBox(RareOf(*drawn[0]).selectedhhrect);
    const ViewGeometry v = PageViewOf(doc, 1);
    // The line lies at y 50, so the quad runs from 51 to 49. Top takes the larger page y because
    // view y counts downwards. Using ViewY on both sides keeps the rounding the same.
    EXPECT_EQ(line.top, ViewY(v, 51));
    EXPECT_EQ(line.bottom, ViewY(v, 49));
    const TRect pic = QuadBox(RareOf(*drawn[1]).selectedhhrect);
    EXPECT_EQ(pic.left, ViewX(v, 100));
    // The matrix makes the picture 30 points wide from x 100, which puts its right edge at 130.
    EXPECT_EQ(pic.right, ViewX(v, 130));
    // Only pictures: the path stays unselected.
    SelectAll(doc, SelectFilter::Pictures);
    EXPECT_EQ(CountSelected(doc, 1), 1);
    EXPECT_EQ(doc.interp.globalrrepage, 1);
    EXPECT_TRUE(doc.objectedit.actions.objects);
    // Stroked paths within 10 of the line swatch in each byte.
    doc.objectedit.filter = SelectFilter::All;
    // The path has no colour operator and is stroked in the default black, so each byte differs
    // from this swatch by 5. The picture has no stroke and is not counted.
    doc.objectedit.Shape1 = 0x050505;
    SelectLineColorBtnExecute(doc);
    EXPECT_EQ(CountSelected(doc, 1), 1);
    EXPECT_TRUE(drawn[0]->selected);
    // One byte now differs by exactly 10 and the path is no longer found: the difference has to be
    // below 10.
    doc.objectedit.Shape1 = 0x0A0000;
    SelectLineColorBtnExecute(doc);
    EXPECT_EQ(CountSelected(doc, 1), 0);
    EditSelectnothing1Click(doc);
    EXPECT_FALSE(doc.objectedit.actions.objects);
    EXPECT_FALSE(doc.objectedit.actions.deleteobjects);
}

TEST(Selection, RecomputedQuadsOfPicturesAndPathsOnQuarterTurnedPages) {
    EditFixture f({"10 50 m 70 50 l S q 30 0 0 15 100 100 cm /Im1 Do Q BT /F1 12 Tf 20 150 Td (Hi) Tj ET"});
    DocumentState& doc = f.doc();
    // A page wider than high, so that height - width is not 0.
    doc.pages[0].pagebox.x2 = doc.pages[0].pagebox.x1 + 300;
    struct Case {
        int32_t rotate;
        // True where the page is turned by an odd number of quarter turns, once the angle is
        // brought into 0 to 270: -90 counts as 270 and 450 as 90.
        bool shifted;
    };
    for (const Case c : {Case{0, false}, Case{90, true}, Case{180, false}, Case{270, true}, Case{-90, true},
                         Case{450, true}}) {
        SCOPED_TRACE(c.rotate);
        doc.pages[0].rotate = c.rotate;
        // Selecting again on each round sets the quads afresh, so that a shift from the round
        // before does not add up.
        SelectAll(doc);
        const auto drawn = f.Drawables();
        ASSERT_EQ(drawn.size(), 3u);
        const ViewGeometry v = PageViewOf(doc, 1);
        // On a quarter turned page the recomputed quads of paths and pictures sit lower or higher
        // by height less width; otherwise they stay where the box maps to.
        const int32_t dy = c.shifted ? v.height - v.width : 0;
        ASSERT_NE(v.height - v.width, 0);
        // Select all leaves the quads where the box maps to.
        EXPECT_EQ(QuadBox(RareOf(*drawn[1]).selectedhhrect).bottom, ViewY(v, 100));
        // The text's quad is copied before the recomputation so that it can be compared with
        // itself afterwards.
        const TRect text = QuadBox(RareOf(*drawn[2]).selectedhhrect);
        ReRenderSelectionHrect(doc);
        EXPECT_EQ(QuadBox(RareOf(*drawn[0]).selectedhhrect).top, ViewY(v, 50.5f) + dy);  // half the line width
        EXPECT_EQ(QuadBox(RareOf(*drawn[1]).selectedhhrect).bottom, ViewY(v, 100) + dy);
        // The picture is 15 points high from y 100, so its top is at 115.
        EXPECT_EQ(QuadBox(RareOf(*drawn[1]).selectedhhrect).top, ViewY(v, 115) + dy);
        EXPECT_EQ(QuadBox(RareOf(*drawn[2]).selectedhhrect).top, text.top);  // text is not moved
    }
}

}  // namespace
}  // namespace halvora
