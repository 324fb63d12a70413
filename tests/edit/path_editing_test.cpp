// Point and painting commands on one path, and the splitting of several: the content they leave
// and the path records the page then holds.
#include "edit/objects/path_editing.h"
#include "edit/objects/selection.h"
#include "edit_fixture.h"

#include <gtest/gtest.h>

namespace halvora {
namespace {

using testing::EditFixture;

// Index in texte of the n-th path of page 1 (from 0), not counting q/Q markers.
int32_t PathIndex(DocumentState& doc, int32_t n = 0) {
    for (size_t i = 0; i < doc.texte.count; ++i) {
        const ttext& t = doc.texte[i];
        // n is counted down last in the condition, so only real paths of page 1 use it up. With n
        // = 1 the first path leaves 0 and the second one matches.
        if (t.page == 1 && t.objtyp == kObjPath && !IsStateMarker(t) && n-- == 0) return static_cast<int32_t>(i);
    }
    // Callers that index texte directly must know the path exists, because -1 cast to size_t lies
    // far outside the list.
    return -1;
}

TEST(PathEditing, PaintOperatorTable) {
    struct Case {
        // stroke and fill describe how the path is painted now: fill 0 is none, 1 the nonzero
        // rule, 2 the odd-even rule. The strings are the operators expected after each command.
        bool stroke;
        uint8_t fill;
        const char* close;
        const char* open;
        const char* oddevenclosed;
        const char* oddevenopen;
        const char* nonzeroclosed;
        const char* nonzeroopen;
    };
    for (const Case& c : {Case{true, 1, "b", "B", "b*", "B*", "b", "B"}, Case{true, 2, "b*", "B*", "b*", "B*", "b", "B"},
                          Case{false, 1, "f", "F", "f*", "f*", "f", "F"}, Case{false, 2, "f*", "F", "f*", "f*", "f", "F"},
                          Case{true, 0, "s", "S", "s", "S", "s", "S"}, Case{false, 0, "s", "S", "s", "S", "s", "S"}}) {
        SCOPED_TRACE(std::to_string(c.stroke) + "," + std::to_string(c.fill));
        // The last argument tells whether the path is closed already. Close is asked of an open
        // path and Open of a closed one, so the command has to decide the result and not the old
        // state. For the two fill rules the closed state is kept: stroke with fill 1 gives b* when
        // closed and B* when open.
        EXPECT_EQ(NewPaintOperator(PaintChange::Close, c.stroke, c.fill, false), c.close);
        EXPECT_EQ(NewPaintOperator(PaintChange::Open, c.stroke, c.fill, true), c.open);
        EXPECT_EQ(NewPaintOperator(PaintChange::OddEven, c.stroke, c.fill, true), c.oddevenclosed);
        EXPECT_EQ(NewPaintOperator(PaintChange::OddEven, c.stroke, c.fill, false), c.oddevenopen);
        EXPECT_EQ(NewPaintOperator(PaintChange::NonZero, c.stroke, c.fill, true), c.nonzeroclosed);
        EXPECT_EQ(NewPaintOperator(PaintChange::NonZero, c.stroke, c.fill, false), c.nonzeroopen);
    }
}

TEST(PathEditing, OperatorOnlyChangesKeepTheNextToken) {
    // The dash operator follows the fill operator without a blank.
    EditFixture f({"0 0 m 10 0 l 10 10 l h f*[]0 d 20 20 m 30 30 l S"});
    DocumentState& doc = f.doc();
    ASSERT_TRUE(ChangePaintOperator(doc, PathIndex(doc), PaintChange::Close));
    // A line break now parts the operator from the bracket that touched it, so the dash array
    // stays a token of its own.
    EXPECT_EQ(f.Content(), "0 0 m 10 0 l 10 10 l h f*\r\n[]0 d 20 20 m 30 30 l S\n");
    ASSERT_TRUE(ChangePaintOperator(doc, PathIndex(doc), PaintChange::Open));
    // Each change adds its own line break, hence two of them after the second command. Everything
    // outside the operator keeps its bytes.
    EXPECT_EQ(f.Content(), "0 0 m 10 0 l 10 10 l h F\r\n\r\n[]0 d 20 20 m 30 30 l S\n");
    // A stroked open path under "Odd even" stays "S"; the unpainted closed one becomes "s".
    ASSERT_TRUE(ChangePaintOperator(doc, PathIndex(doc, 1), PaintChange::OddEven));
    EXPECT_TRUE(f.Content().ends_with("30 30 l S\r\n\n"));
    EditFixture g({"0 0 m 10 0 l 10 10 l h n"});
    ASSERT_TRUE(ChangePaintOperator(g.doc(), PathIndex(g.doc()), PaintChange::OddEven));
    // The path had n, which paints nothing. With no fill to give a rule to, the command makes it a
    // stroke, and the h before it selects the closing form s.
    EXPECT_EQ(g.Content(), "0 0 m 10 0 l 10 10 l h s\r\n\n");
}

TEST(PathEditing, LineAndSplineAtThePickedPoint) {
    EditFixture f({"0 0 m 30 60 l S"});
    DocumentState& doc = f.doc();
    int32_t i = PathIndex(doc);
    Rare(doc.texte[static_cast<size_t>(i)]).linenr = 1;  // the line's end
    ASSERT_TRUE(InKurveActionExecute(doc, i));
    // The index is looked up again after the command instead of relying on the old record still
    // being in place.
    i = PathIndex(doc);
    const ttext& curve = doc.texte[static_cast<size_t>(i)];
    ASSERT_EQ(curve.path.size(), 2u);
    EXPECT_TRUE(curve.path[1].curve);
    // A straight line written as a curve has its control points at one and two thirds of the way:
    // from 0 0 to 30 60 these are 10 20 and 20 40, so the shape does not change.
    EXPECT_FLOAT_EQ(curve.path[1].c1x, 10);
    EXPECT_FLOAT_EQ(curve.path[1].c1y, 20);
    EXPECT_FLOAT_EQ(curve.path[1].c2x, 20);
    EXPECT_FLOAT_EQ(curve.path[1].c2y, 40);
    EXPECT_NE(f.Content().find("10 20 20 40 30 60 c"), std::string::npos) << f.Content();

    // "Line" with the curve's second control point picked straightens the whole curve; a picked
    // move point passes to the element after it.
    for (int32_t picked : {2, 0}) {
        EditFixture g({"0 0 m 10 20 20 40 30 60 c S"});
        const int32_t k = PathIndex(g.doc());
        // linenr counts points, not path elements: 0 is the move, 1 and 2 are the control points
        // and 3 is the curve's end, although the path has only two elements.
        Rare(g.doc().texte[static_cast<size_t>(k)]).linenr = picked;
        ASSERT_TRUE(StraightLineActionExecute(g.doc(), k));
        EXPECT_EQ(g.Content().find(" c\r\n"), std::string::npos) << picked;
        // This check is needed beside the one above: the untouched content has "c S" on one line
        // and would pass the search for a missing "c" with a line break.
        EXPECT_NE(g.Content().find("30 60 l\r\n"), std::string::npos) << picked;
    }
}

TEST(PathEditing, PointPositionAskedInInchesFromTheTop) {
    EditFixture f({"0 0 m 72 144 l S"});
    DocumentState& doc = f.doc();
    const int32_t i = PathIndex(doc);
    ttext& t = doc.texte[static_cast<size_t>(i)];
    t.selected = true;
    Rare(t).linenr = 1;
    const float top = doc.pages[0].pagebox.y2;
    double askedx = 0, askedy = 0;
    // The callback gets the point in inches from the left and the top, and its answer is read the
    // same way. The x of 72 points is asked as 1.0; the answer 2.0, 1.0 becomes x = 144 and y =
    // top - 72, since PDF counts y upwards.
    ASSERT_TRUE(Pointposition1Click(doc, i, [&](double x, double y) {
        askedx = x;
        askedy = y;
        return std::optional<std::pair<double, double>>({2.0, 1.0});
    }));
    EXPECT_DOUBLE_EQ(askedx, 1.0);
    EXPECT_NEAR(askedy, (top - 144) / 72.0, 1e-6);
    const std::string moved = "144 " + std::to_string(static_cast<int>(top - 72)) + " l";
    EXPECT_NE(f.Content().find(moved), std::string::npos) << f.Content();

    // Cancel still writes the path anew with its points unchanged.
    const int32_t j = PathIndex(doc);
    doc.texte[static_cast<size_t>(j)].selected = true;
    Rare(doc.texte[static_cast<size_t>(j)]).linenr = 1;
    const std::string before = f.Content();
    // An empty answer still returns true, so a caller cannot tell a cancel from a move by the
    // result.
    ASSERT_TRUE(Pointposition1Click(doc, j, [](double, double) { return std::optional<std::pair<double, double>>(); }));
    EXPECT_NE(f.Content().find(moved), std::string::npos);
    // Unselected: nothing happens.
    doc.texte[static_cast<size_t>(PathIndex(doc))].selected = false;
    EXPECT_FALSE(Pointposition1Click(doc, PathIndex(doc), [](double, double) { return std::nullopt; }));
}

TEST(PathEditing, UngroupAllSplitsSubpathsAndLeavesTextAlone) {
    EditFixture f({"0 0 m 10 0 l S BT /F1 12 Tf 100 700 Td (A) Tj ET 0 0 m 5 5 l 20 20 m 30 20 l 40 40 m 50 50 l f"});
    DocumentState& doc = f.doc();
    ASSERT_TRUE(UngroupAllActionExecute(doc));
    const std::string content = f.Content();
    EXPECT_NE(content.find("BT /F1 12 Tf 100 700 Td (A) Tj ET"), std::string::npos) << content;
    int32_t paths = 0;
    while (PathIndex(doc, paths) >= 0) ++paths;
    // The first path has one subpath and the filled one three, which makes 1 + 3 = 4 separate
    // paths.
    EXPECT_EQ(paths, 4);

    // Split into lines needs a selection and makes a path of every segment.
    EditFixture g({"0 0 m 10 0 l 10 10 l 0 10 l S"});
    EXPECT_FALSE(SplitIntoLinesActionExecute(g.doc()));
    g.doc().texte[static_cast<size_t>(PathIndex(g.doc()))].selected = true;
    ASSERT_TRUE(SplitIntoLinesActionExecute(g.doc()));
    int32_t pieces = 0;
    for (int32_t k = 0; PathIndex(g.doc(), k) >= 0; ++k) {
        const ttext& t = g.doc().texte[static_cast<size_t>(PathIndex(g.doc(), k))];
        // A piece counts only if it is one move and one drawn element. The open path has four
        // points and so three segments.
        if (t.path.size() == 2 && t.path[1].draws) ++pieces;
    }
    EXPECT_EQ(pieces, 3);
}

TEST(PathEditing, DeleteOneAndUnknownObjects) {
    EditFixture f({"0 0 m 10 0 l S 5 5 m 6 6 l S"});
    DocumentState& doc = f.doc();
    // An index below 0 or past the end of the list is refused before the real deletion is tried.
    EXPECT_FALSE(DeleteOneVektorObjectExecute(doc, -1));
    EXPECT_FALSE(DeleteOneVektorObjectExecute(doc, 100000));
    ASSERT_TRUE(DeleteOneVektorObjectExecute(doc, PathIndex(doc)));
    // The path goes together with its paint operator; the blank that followed the operator stays.
    EXPECT_EQ(f.Content(), " 5 5 m 6 6 l S\n");
}

}  // namespace
}  // namespace halvora
