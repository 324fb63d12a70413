// Path construction in page space, closing, painting flags and the byte ranges that editing cuts.
#include "interpreter_fixture.h"
#include "foundation/utf.h"
#include "pdf/content/path_operators.h"

#include <cmath>
#include <span>
#include <string>
#include <vector>

namespace halvora {
namespace {

using testing::InterpreterTest;

struct Pt {
    float x, y;
};

// Point i of the path, with the start it takes from the point before it.
void ExpectPoint(std::span<const TPathPoint> path, size_t i, Pt start, Pt c1, Pt c2, Pt end, const std::string& what) {
    SCOPED_TRACE(what);
    ASSERT_LT(i, path.size());
    const TPathPoint& p = path[i];
    EXPECT_FLOAT_EQ(SegmentStart(path, i).x, start.x);
    EXPECT_FLOAT_EQ(SegmentStart(path, i).y, start.y);
    EXPECT_FLOAT_EQ(p.c1x, c1.x);
    EXPECT_FLOAT_EQ(p.c1y, c1.y);
    EXPECT_FLOAT_EQ(p.c2x, c2.x);
    EXPECT_FLOAT_EQ(p.c2y, c2.y);
    EXPECT_FLOAT_EQ(p.endx, end.x);
    EXPECT_FLOAT_EQ(p.endy, end.y);
}

TEST_F(InterpreterTest, SegmentsAreMappedToThePageByTheCtm) {
    Run("2 0 0 2 10 10 cm 0 0 m 5 0 l 1 2 3 4 5 6 c 7 8 9 10 v 11 12 13 14 y S");
    const auto& path = OnlyPath().path;
    ASSERT_EQ(path.size(), 5u);
    // A move: from the start point (0, 0) to (0, 0), drawing nothing.
    EXPECT_EQ(path[0].draws, 0);
    ExpectPoint(path, 0, {10, 10}, {10, 10}, {10, 10}, {10, 10}, "m");
    // l maps its end.
    EXPECT_EQ(path[1].draws, 1);
    EXPECT_EQ(path[1].curve, 0);
    ExpectPoint(path, 1, {10, 10}, {10, 10}, {20, 10}, {20, 10}, "l");
    EXPECT_FLOAT_EQ(path[1].style->pagewidth, 2);
    // c: control points as given.
    EXPECT_EQ(path[2].curve, 1);
    ExpectPoint(path, 2, {20, 10}, {12, 14}, {16, 18}, {20, 22}, "c");
    // v: first control point at the current point.
    ExpectPoint(path, 3, {20, 22}, {20, 22}, {24, 26}, {28, 30}, "v");
    // y: second control point at the end.
    ExpectPoint(path, 4, {28, 30}, {32, 34}, {36, 38}, {36, 38}, "y");
}

TEST_F(InterpreterTest, RectangleAddsAMoveAndFourLinesAndKeepsItsCorner) {
    Run("10 20 -4 5 re 1 1 l S");
    const auto& path = OnlyPath().path;
    ASSERT_EQ(path.size(), 6u);
    ExpectPoint(path, 0, {10, 20}, {10, 20}, {10, 20}, {10, 20}, "move");
    EXPECT_EQ(path[0].draws, 0);
    ExpectPoint(path, 1, {10, 20}, {10, 20}, {6, 20}, {6, 20}, "bottom");
    ExpectPoint(path, 2, {6, 20}, {6, 20}, {6, 25}, {6, 25}, "side");
    ExpectPoint(path, 3, {6, 25}, {6, 25}, {10, 25}, {10, 25}, "top");
    ExpectPoint(path, 4, {10, 25}, {10, 25}, {10, 20}, {10, 20}, "closing");
    for (int i = 1; i <= 4; ++i) EXPECT_EQ(path[static_cast<size_t>(i)].draws, 1);
    EXPECT_EQ(path[4].closes, 1);
    EXPECT_EQ(path[3].closes, 0);
    // The current point after re is its corner.
    ExpectPoint(path, 5, {10, 20}, {10, 20}, {1, 1}, {1, 1}, "after re");
}

TEST_F(InterpreterTest, ClosingOperatorsAddASegmentBackToTheSubpathStart) {
    struct Case {
        const char* painter;
        size_t points;
    };
    for (const Case c : {Case{"s", 5}, {"S", 4}, {"f", 5}, {"F", 4}, {"f*", 5}, {"b", 5}, {"b*", 5}, {"B", 4},
                         {"B*", 4}, {"n", 4}, {"h S", 5}}) {
        SCOPED_TRACE(c.painter);
        Run(std::string("1 0 0 1 100 0 cm 0 0 m 10 0 l 10 10 l 0 10 l ") + c.painter);
        const auto& path = OnlyPath().path;
        ASSERT_EQ(path.size(), c.points);
        if (c.points == 5) {
            const TPathPoint& last = path[4];
            EXPECT_EQ(last.closes, 1);
            EXPECT_EQ(last.draws, 1);
            ExpectPoint(path, 4, {100, 10}, {100, 10}, {100, 0}, {100, 0}, "closing segment");
        }
    }
}

TEST_F(InterpreterTest, ClosingReturnsToTheStartOfTheCurrentSubpath) {
    // A subpath begun by m closes onto the move's end.
    Run("0 0 5 5 re 20 20 m 30 20 l 30 30 l h 40 40 l S");
    const auto& path = OnlyPath().path;
    ASSERT_EQ(path.size(), 10u);
    ExpectPoint(path, 8, {30, 30}, {30, 30}, {20, 20}, {20, 20}, "closing");
    // The current point is the subpath's start again.
    ExpectPoint(path, 9, {20, 20}, {20, 20}, {40, 40}, {40, 40}, "after h");

    // A path begun by a line (no m after the last painting) gets the move to the current point it
    // implies, and closes onto that line's start.
    Run("0 0 m 5 5 l S 10 10 l 20 10 l h S");
    const auto& second = Paths()[1]->path;
    ASSERT_EQ(second.size(), 4u);
    EXPECT_EQ(second[0].draws, 0);
    ExpectPoint(second, 0, {5, 5}, {5, 5}, {5, 5}, {5, 5}, "the implied move");
    ExpectPoint(second, 1, {5, 5}, {5, 5}, {10, 10}, {10, 10}, "the line");
    ExpectPoint(second, 3, {20, 10}, {20, 10}, {5, 5}, {5, 5}, "closing onto a line's start");
}

TEST_F(InterpreterTest, PaintingOperatorsSetStrokeFillAndClip) {
    struct Case {
        const char* content;
        bool stroke;
        uint8_t fill;
        uint8_t setclip;
        bool candelete;
        const char16_t* command;
    };
    const Case cases[] = {
        {"0 0 1 1 re S", true, 0, 0, true, u"S"},
        {"0 0 1 1 re s", true, 0, 0, true, u"s"},
        {"0 0 1 1 re f", false, 1, 0, true, u"f"},
        {"0 0 1 1 re F", false, 1, 0, true, u"F"},
        {"0 0 1 1 re f*", false, 2, 0, true, u"f*"},
        {"0 0 1 1 re B", true, 1, 0, true, u"B"},
        {"0 0 1 1 re B*", true, 2, 0, true, u"B*"},
        {"0 0 1 1 re b", true, 1, 0, true, u"b"},
        {"0 0 1 1 re b*", true, 2, 0, true, u"b*"},
        {"0 0 1 1 re n", false, 0, 0, false, u"n"},
        {"0 0 1 1 re W n", false, 0, 1, false, u"W n"},
        {"0 0 1 1 re W* n", false, 0, 2, false, u"W* n"},
        {"0 0 1 1 re W f", false, 1, 1, true, u"W f"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content);
        Run(c.content);
        const ttext& t = OnlyPath();
        EXPECT_EQ(t.stroke, c.stroke);
        EXPECT_EQ(t.fill, c.fill);
        EXPECT_EQ(t.setclip, c.setclip);
        EXPECT_EQ(t.candeleteasvector, c.candelete);
        EXPECT_EQ(t.textcommand, c.command);
        EXPECT_FALSE(t.issh);
        EXPECT_FLOAT_EQ(t.fsize, 12);
        EXPECT_FLOAT_EQ(t.hoch, 12);
    }
    // The clip request belongs to one painting operator only.
    Run("0 0 1 1 re W n 0 0 1 1 re f");
    EXPECT_EQ(Paths()[1]->setclip, 0);
    EXPECT_EQ(Paths()[1]->textcommand, u"f");
}

// A drawing paints tens of thousands of paths with a handful of operators: each text is held once.
TEST_F(InterpreterTest, PathsPaintedWithOneOperatorShareItsText) {
    std::string content = "0 0 m 1 1 l S 0 0 1 1 re W n 2 2 m 3 3 l S 0 0 1 1 re W n";
    for (int i = 0; i < 80; ++i) content += " /Sh" + std::to_string(i) + " sh";
    Run(content);
    const auto paths = Paths();
    ASSERT_EQ(paths.size(), 84u);
    EXPECT_EQ(paths[2]->textcommand, u"S");
    EXPECT_EQ(&paths[0]->textcommand.str(), &paths[2]->textcommand.str());
    EXPECT_EQ(paths[3]->textcommand, u"W n");
    EXPECT_EQ(&paths[1]->textcommand.str(), &paths[3]->textcommand.str());
    // However many shading names a page has, each record keeps its own.
    for (int i = 0; i < 80; ++i) EXPECT_EQ(paths[4 + i]->textcommand.str(), u"/Sh" + Latin1ToUtf16(std::to_string(i)) + u" sh");

    // A copy's points are its own: changing them leaves the page's path as it was.
    ttext copy = CopyPageObject(*paths[0]);
    copy.path[1].endx = 50;
    EXPECT_EQ(paths[0]->path[1].endx, 1);
    EXPECT_EQ(copy.path.size(), 2u);
}

TEST_F(InterpreterTest, PointsAddedInOneLineStyleShareIt) {
    // A drawing sets its width again before every path; a style in force earlier is found again.
    Run("2 w 0 0 m 1 1 l S 2 w 2 2 m 3 3 l S 3 w 0 0 m 1 1 l S 2 w 0 0 m 1 1 l S "
        "[4 2] 1 d 0 0 m 1 1 l S [4 2] 1 d 0 0 m 1 1 l S [4 3] 1 d 0 0 m 1 1 l S "
        "[] 0 d 0 w 0 0 m 1 1 l S -0 w 0 0 m 1 1 l S 1 w 0 0 m 1 1 l S q 2 0 0 2 0 0 cm 0 0 m 1 1 l S Q");
    const auto paths = Paths();
    ASSERT_EQ(paths.size(), 11u);
    const auto shares = [&paths](size_t a, size_t b) { return paths[a]->path[1].style.SharesWith(paths[b]->path[0].style); };
    struct Case {
        size_t a, b;
        bool shared;
        const char* why;
    };
    const Case cases[] = {
        {0, 0, true, "the points of one path"},
        {0, 1, true, "the same width set again"},
        {0, 2, false, "another width"},
        {0, 3, true, "a width in force earlier"},
        {4, 5, true, "equal dashes given anew"},
        {4, 6, false, "other dashes"},
        {7, 8, false, "a zero of the other sign"},
        {9, 10, false, "the same width under another matrix"},
    };
    for (const Case& c : cases) EXPECT_EQ(shares(c.a, c.b), c.shared) << c.why;
    EXPECT_FLOAT_EQ(paths[2]->path[0].style->linewidth, 3);
    EXPECT_EQ(DashLengths(paths[6]->path[0]), (std::vector<float>{4, 3}));
    EXPECT_TRUE(std::signbit(paths[8]->path[0].style->linewidth));
    EXPECT_FLOAT_EQ(paths[10]->path[0].style->pagewidth, 2);
    EXPECT_FLOAT_EQ(paths[3]->path[1].style->pagewidth, 2);
}

TEST_F(InterpreterTest, ShadingIsAFilledRecordWithoutPointsInMidGrey) {
    Run("1 0 0 rg /Sh7 sh");
    const ttext& t = OnlyPath();
    EXPECT_TRUE(t.issh);
    EXPECT_EQ(t.fill, 1);
    EXPECT_FALSE(t.stroke);
    EXPECT_TRUE(t.candeleteasvector);
    EXPECT_EQ(t.textcommand, u"/Sh7 sh");
    EXPECT_EQ(t.col2, 0x808080u);
    EXPECT_TRUE(t.path.empty());
    EXPECT_EQ(t.streamend2, t.streampos);
}

TEST_F(InterpreterTest, ByteRangesCoverAPathsOperators) {
    struct Case {
        const char* content;
        int32_t streampos, streamend, streamend2;
    };
    const Case cases[] = {
        {"0 0 m 10 0 l S\n", 13, 14, 0},
        {"q 0 0 m 10 0 l S\n", 15, 16, 2},
        {"1 0 0 1 5 5 cm 10 20 30 40 re f*\n", 30, 32, 15},
        {"0 0 1 1 re W n", 13, 14, 0},
        {"W n", 2, 3, 0},
        {"h 5 5 m S", 8, 9, 2},
        {"1 2 3 4 5 6 c S", 14, 15, 0},
        {"n", 0, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content);
        Run(c.content);
        const ttext& t = OnlyPath();
        EXPECT_EQ(t.streampos, c.streampos);
        EXPECT_EQ(t.streamend, c.streamend);
        EXPECT_EQ(t.streamend2, c.streamend2);
    }
    // The second path starts after the first painting operator.
    Run("0 0 m 1 1 l S 5 5 m 6 6 l S");
    EXPECT_EQ(Paths()[1]->streamend2, 14);
}

TEST_F(InterpreterTest, RecordsCarryTheStateInForceAtPainting) {
    Run("q 2 0 0 3 7 9 cm 0 0 1 rg 1 0 0 RG 0 0 m 1 1 l B Q");
    const ttext& t = OnlyPath();
    EXPECT_EQ(t.col2, 0xFF0000u);
    EXPECT_EQ(t.col1, 0x0000FFu);
    EXPECT_EQ(t.matrix0, (TMatrixx{2, 0, 0, 3, 7, 9}));
    EXPECT_FLOAT_EQ(t.xp, 7);
    EXPECT_FLOAT_EQ(t.yp, 9);
    EXPECT_FLOAT_EQ(t.xw, 2);
    EXPECT_FLOAT_EQ(t.yh, 3);
    EXPECT_EQ(t.gstate->gscm, kIdentityMatrix);
    EXPECT_EQ(t.page, 1);
}

TEST_F(InterpreterTest, LineStyleIsCopiedIntoEveryPoint) {
    Run("3 w 1 J 2 j [4 2] 300 d 0 0 m 10 0 l 1 0 2 0 v S");
    const auto& path = OnlyPath().path;
    ASSERT_EQ(path.size(), 3u);
    for (const TPathPoint& p : path) {
        EXPECT_FLOAT_EQ(p.style->linewidth, 3);
        EXPECT_FLOAT_EQ(p.style->pagewidth, 3);
        EXPECT_EQ(p.style->cap, 1);
        EXPECT_EQ(p.style->join, 2);
        EXPECT_EQ(p.style->dashphase, 44);  // 300, low eight bits
        EXPECT_EQ(DashLengths(p), (std::vector<float>{4, 2}));
    }
}

TEST_F(InterpreterTest, BadPathOperandsDropTheOperatorWithALine) {
    Run("0 0 m 5 x l 1 2 3 4 5 y6 c 1 1 2 z re 9 9 l S");
    const auto& path = OnlyPath().path;
    ASSERT_EQ(path.size(), 2u);
    ExpectPoint(path, 1, {0, 0}, {0, 0}, {9, 9}, {9, 9}, "only the good line");
    const auto log = Log();
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0], "Exception StrToFloat error Str to Convert: x;28 0 5 x");
    EXPECT_EQ(log[1], "Exception StrToFloat error Str to Convert: y6;16 0 1 2 3 4 5 y6");
    EXPECT_EQ(log[2], "Exception StrToFloat error Str to Convert: z;39 0 1 1 2 z");
}

TEST_F(InterpreterTest, UnpaintedPathsAndEmptyClosingsMakeNoRecord) {
    Run("h 0 0 m 10 10 l");
    EXPECT_TRUE(Paths().empty());
    Run("S");
    EXPECT_TRUE(OnlyPath().path.empty());
}

TEST_F(InterpreterTest, AnOpenPathSurvivesQAndAPaintedPathIsRestoredByIt) {
    Run("0 0 m q 2 0 0 2 0 0 cm 10 10 l Q 5 5 l S");
    auto path = OnlyPath().path;
    ASSERT_EQ(path.size(), 2u);
    // The current point is not part of the saved state (the line's first control point is where
    // the last line ended), but the line starts where the path that Q put back ends, as it is drawn.
    ExpectPoint(path, 1, {0, 0}, {10, 10}, {5, 5}, {5, 5}, "the line drawn after Q");

    // The path saved by q comes back after being painted inside, and can be painted again.
    Run("0 0 m 1 1 l q S Q 2 2 l S");
    const auto paths = Paths();
    ASSERT_EQ(paths.size(), 2u);
    EXPECT_EQ(paths[0]->path.size(), 2u);
    ASSERT_EQ(paths[1]->path.size(), 3u);
    ExpectPoint(paths[1]->path, 1, {0, 0}, {0, 0}, {1, 1}, {1, 1}, "kept point");
}

TEST_F(InterpreterTest, ClosingAfterQUsesAStartThatStillExists) {
    // The subpath start recorded inside q lies beyond the path that Q puts back.
    Run("0 0 m 10 0 l q 5 5 m 6 6 l 7 7 l Q h S");
    const auto& path = OnlyPath().path;
    ASSERT_EQ(path.size(), 3u);
    ExpectPoint(path, 2, {10, 0}, {7, 7}, {0, 0}, {0, 0}, "closing to the first point");
}

}  // namespace
}  // namespace halvora
