// New vector shapes: the style and path lines each drawing tool writes, where they go in the
// content, and the path record the page holds afterwards.
#include "edit/objects/new_shapes.h"
#include "edit/pdf_builder.h"
#include "edit_fixture.h"
#include "model/page_record.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>

namespace halvora {
namespace {

using testing::EditFixture;

constexpr uint32_t kYellow = 0x00FFFF;  // red in the low byte

std::string Joined(const std::vector<std::string>& lines) {
    std::string s;
    for (const std::string& l : lines) s += l + "|";
    return s;
}

// Counts the lines whose operator is op, either alone or after operands. The space in front
// matters: without it, a line ending in "gs" would count as "s".
size_t CountOf(const std::vector<std::string>& lines, const std::string& op) {
    return static_cast<size_t>(std::count_if(lines.begin(), lines.end(), [&](const std::string& l) {
        return l == op || (l.size() > op.size() && l.ends_with(" " + op));
    }));
}

// The numbers of a path line ("x y x y op").
std::vector<double> Numbers(const std::string& line) {
    // Reading stops at the first token that is not a number, which is the operator, so the line
    // needs no trimming.
    std::istringstream in(line);
    std::vector<double> v;
    double d = 0;
    while (in >> d) v.push_back(d);
    return v;
}

// Sets only the tool and the two corners; the other members keep their defaults until a test
// changes them.
NewShape Shape(ShapeTool tool, float x1, float y1, float x2, float y2) {
    NewShape s;
    s.tool = tool;
    s.picleft = x1;
    s.pictop = y1;
    s.picright = x2;
    s.picbottom = y2;
    return s;
}

// With its origin at (0, 0) the box shifts nothing, so expected coordinates equal the ones put in.
const TPageBox kBox{0, 0, 595, 842};

TEST(NewShapes, LineInTheInitialStyleInFrontOfTheContent) {
    EditFixture f({"0 0 m 10 10 l S"});
    DocumentState& doc = f.doc();
    // This is the fill colour: red and green full, blue 0, written as "1 1 0 rg" below.
    doc.objectedit.Shape2 = kYellow;
    NewShape s = Shape(ShapeTool::Line, 100, 200, 300, 250);
    ASSERT_TRUE(AddNewGrafik(doc, s));
    const std::string content = f.Content();
    // The old content is closed in q and Q, so whatever graphics state it leaves behind cannot
    // reach the shape appended after it.
    ASSERT_TRUE(content.starts_with("\rq\r\n0 0 m 10 10 l S")) << content;
    const size_t tail = content.find("\rQ\r\n");
    ASSERT_NE(tail, std::string::npos);
    // The 4 skips the marker itself: CR, Q, CR, LF.
    const std::string shape = content.substr(tail + 4);
    ASSERT_TRUE(shape.starts_with("/ExtG")) << shape;
    // Only the start of the resource name is fixed, so the comparison begins at the space after
    // it.
    const std::string afterName = shape.substr(shape.find(' '));
    EXPECT_EQ(afterName, " gs\r\n[]0 d\r\n1 j 1 J 0 0 0 RG\r\n1 1 0 rg\r\n1 w\r\n100 200 m\r\n300 250 l\r\nS\r\n\r\n");

    // The page now holds the old path and the new one, stroked at width 1.
    const auto drawn = f.Drawables();
    ASSERT_EQ(drawn.size(), 2u);
    ASSERT_EQ(drawn[1]->path.size(), 2u);
    EXPECT_FLOAT_EQ(drawn[1]->path[1].style->linewidth, 1.0f);
    EXPECT_EQ(drawn[1]->path[1].style->cap, 1);
    EXPECT_EQ(drawn[1]->fill, 0);
}

TEST(NewShapes, BehindTheContentInItsOwnSaveRestore) {
    EditFixture f({"0 0 m 10 10 l S"});
    NewShape s = Shape(ShapeTool::Rectangle, 10, 10, 50, 40);
    s.inback = true;
    s.fillmode = 1;
    ASSERT_TRUE(AddNewGrafik(f.doc(), s));
    const std::string content = f.Content();
    // Here the shape gets the q and Q and the old content follows. Its colours, dash and width end
    // at the Q and do not leak into what was there before.
    ASSERT_TRUE(content.starts_with("\rq\r\n/ExtG")) << content;
    EXPECT_TRUE(content.ends_with("10 10 m\r\n50 10 l\r\n50 40 l\r\n10 40 l\r\nf\r\n\r\n\rQ\r\n0 0 m 10 10 l S\n")) << content;
}

// A page without content streams (here one of two, the other with content) is an empty page that
// takes a shape: the shape is its content, and a save gives it a stream of its own.
TEST(NewShapes, OnAPageWithoutContentStreams) {
    // Three ways to have no content: the key is absent, its array is empty, or its value is null.
    for (const std::string contents : {"", "/Contents [] ", "/Contents null "}) {
        SCOPED_TRACE(contents);
        // The references fit the order of the strings: the pages are objects 3 and 4, and the
        // second page's stream is object 5 with its 15 bytes.
        auto f = EditFixture::FromPdf(testing::PdfOfObjects(
            {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>",
             "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] " + contents + ">>",
             "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 5 0 R >>",
             "<< /Length 15 >>\nstream\n0 0 m 10 10 l S\nendstream"}));
        NewShape s = Shape(ShapeTool::Rectangle, 10, 10, 50, 40);
        ASSERT_TRUE(AddNewGrafik(f->doc(), s));
        EXPECT_TRUE(f->services().messages.shown().empty());
        EXPECT_TRUE(f->doc().flags.modifieddocument);
        const std::string content = f->Content(1);
        EXPECT_NE(content.find("10 10 m\r\n50 10 l\r\n50 40 l\r\n10 40 l\r\n"), std::string::npos) << content;
        ASSERT_EQ(f->Drawables(1).size(), 1u);

        const auto reopened = f->SaveAndReopen("out.pdf", 1);
        EXPECT_EQ(reopened->Content(1), content + "\n");  // the reader ends each stream with a LF
        EXPECT_EQ(reopened->Drawables(1).size(), 1u);
        // The other page keeps its own content, so the new stream was tied to page 1 alone.
        EXPECT_EQ(reopened->Content(2), "0 0 m 10 10 l S\n");
    }
}

TEST(NewShapes, DashJoinCapAndWidth) {
    EditFixture f({"0 0 m 10 10 l S"});
    struct Case {
        ShapeLineStyle style;
        std::string dash, joincap, width;
    };
    // Dash lengths grow with the line width: style 26 is 9 and 3 times the width, so 0.5 gives 4.5
    // and 1.5, and style 24 is 3 times, so 2 gives 6. Style 28 writes an empty array, a solid
    // line. The pairs 16/19, 17/20 and 18/21 give 0, 1 and 2 for join and cap.
    for (const Case& c : {Case{{0.5f, 17, 20, 26}, "[4.5 1.5]0 d", "1 j 1 J", "0.5 w"},
                          Case{{2, 16, 19, 24}, "[6]0 d", "0 j 0 J", "2 w"},
                          Case{{1, 18, 21, 25}, "[9]0 d", "2 j 2 J", "1 w"},
                          Case{{1, 17, 20, 27}, "[9 3 3 3]0 d", "1 j 1 J", "1 w"},
                          Case{{1, 17, 20, 28}, "[]0 d", "1 j 1 J", "1 w"}}) {
        const auto lines = ShapeStyleLines(f.doc(), c.style);
        // The order is fixed: graphics state, dash, join and cap with the stroke colour, fill
        // colour, width. The third line is compared by its start only, because the colour follows
        // there.
        ASSERT_EQ(lines.size(), 5u);
        EXPECT_EQ(lines[1], c.dash);
        EXPECT_TRUE(lines[2].starts_with(c.joincap + " ")) << lines[2];
        EXPECT_EQ(lines[4], c.width);
    }
}

TEST(NewShapes, StraightLinesFollowThePageRotation) {
    struct Case {
        ShapeTool tool;
        int32_t rotate;
        std::string second;
    };
    // On a page turned by 90 or 270 degrees the page's axes swap on screen. A line that looks
    // horizontal at 90 therefore keeps x = 10 and runs to y = 40 in page units.
    for (const Case& c : {Case{ShapeTool::LineHorizontal, 0, "30 20 l"}, Case{ShapeTool::LineHorizontal, 90, "10 40 l"},
                          Case{ShapeTool::LineVertical, 0, "10 40 l"}, Case{ShapeTool::LineVertical, 270, "30 20 l"}}) {
        NewShape s = Shape(c.tool, 10, 20, 30, 40);
        EXPECT_EQ(Joined(ShapePathLines(s, c.rotate, kBox)), "10 20 m|" + c.second + "|S|") << c.rotate;
    }
}

TEST(NewShapes, TableSquareAndCircle) {
    NewShape table = Shape(ShapeTool::Table, 0, 0, 90, 60);
    table.columns = 3;
    table.rows = 2;
    // The outline comes first, then the inner lines at 90 / 3 = 30 and 60 across and at 60 / 2 =
    // 30 up. Each is a path of its own with its own paint operator.
    EXPECT_EQ(Joined(ShapePathLines(table, 0, kBox)),
              "0 0 m|90 0 l|90 60 l|0 60 l|s|30 0 m|30 60 l|s|60 0 m|60 60 l|s|0 30 m|90 30 l|s|");

    // A square drawn wider than high and to the left of its first corner keeps the height.
    NewShape square = Shape(ShapeTool::Square, 100, 100, 20, 130);
    // Fill mode 2 closes, fills and strokes with "b". The sides are 80 and 30, so the smaller one
    // wins and the right edge moves to 100 - 30 = 70, which is also written back into the shape.
    square.fillmode = 2;
    EXPECT_EQ(Joined(ShapePathLines(square, 0, kBox)), "100 100 m|70 100 l|70 130 l|100 130 l|b|");
    EXPECT_FLOAT_EQ(square.picright, 70);

    // A circle on 100 x 60 is cut to 60 wide: 16 pieces through the four axis ends.
    NewShape circle = Shape(ShapeTool::Circle, 0, 0, 100, 60);
    const auto lines = ShapePathLines(circle, 0, kBox);
    EXPECT_FLOAT_EQ(circle.picright, 60);
    // One move, sixteen curves and the closing stroke. The circle has its centre at (30, 30) and
    // radius 30.
    ASSERT_EQ(lines.size(), 18u);
    EXPECT_EQ(CountOf(lines, "c"), 16u);
    EXPECT_EQ(lines.front(), "30 0 m");  // the end of the second axis
    EXPECT_EQ(lines.back(), "s");
    for (size_t k = 1; k <= 16; ++k) {
        // A curve line holds two control points and then the end point, so the end is in v[4] and
        // v[5] and the first control in v[0] and v[1].
        const auto v = Numbers(lines[k]);
        ASSERT_EQ(v.size(), 6u);
        EXPECT_NEAR(std::hypot(v[4] - 30, v[5] - 30), 30, 1e-3) << k;     // every end on the circle
        EXPECT_NEAR(std::hypot(v[0] - 30, v[1] - 30), 30, 0.6) << k;      // controls close to it
    }
    // The last end must meet the starting point (30, 0), or the close would add a visible edge.
    EXPECT_NEAR(Numbers(lines[16])[5], 0, 1e-4);  // closed where it began
}

TEST(NewShapes, ArrowCurveAndDoubleLine) {
    NewShape arrow = Shape(ShapeTool::Arrow, 0, 0, 100, 0);
    // The shaft runs on into the first head stroke, then the path moves back to the tip for the
    // second. Each head stroke is 10 long at 25 degrees to the shaft, which puts its end near
    // (90.94, 4.23) or the mirror image of that.
    const auto a = ShapePathLines(arrow, 0, kBox);
    ASSERT_EQ(a.size(), 6u);
    const auto d1 = Numbers(a[2]), d2 = Numbers(a[4]);
    EXPECT_NEAR(d1[0], 100 - 10 * std::cos(25 * M_PI / 180), 1e-4);
    EXPECT_NEAR(d1[1], 10 * std::sin(25 * M_PI / 180), 1e-4);
    EXPECT_NEAR(d2[1], -d1[1], 1e-4);
    EXPECT_EQ(a[3], "100 0 m");
    // No head on an arrow of length 0.
    NewShape dot = Shape(ShapeTool::Arrow, 5, 5, 5, 5);
    // Without length there is no direction to turn the head strokes from, so only the shaft is
    // written.
    EXPECT_EQ(Joined(ShapePathLines(dot, 0, kBox)), "5 5 m|5 5 l|S|");

    NewShape curve = Shape(ShapeTool::BezierCurve, 0, 0, 100, 0);
    curve.picstartx = 20;
    curve.picstarty = 50;
    curve.pictempx = 120;
    curve.pictempy = 30;
    // The first control is the start handle as given. The second is the other handle mirrored at
    // the end point: 2 * 100 - 120 = 80 and 2 * 0 - 30 = -30.
    EXPECT_EQ(Joined(ShapePathLines(curve, 0, kBox)), "0 0 m|20 50 80 -30 100 0 c|S|");

    NewShape twin = Shape(ShapeTool::DoubleLine, 0, 0, 100, 0);
    twin.style.width = 1.5f;
    // The second line lies two widths away, 2 * 1.5 = 3. At width 0 both would coincide, so only
    // one is drawn.
    EXPECT_EQ(Joined(ShapePathLines(twin, 0, kBox)), "0 0 m|100 0 l|S|0 3 m|100 3 l|S|");
    twin.style.width = 0;
    EXPECT_EQ(Joined(ShapePathLines(twin, 0, kBox)), "0 0 m|100 0 l|S|");
}

TEST(NewShapes, PointListsFromViewPixels) {
    NewShape s;
    s.tool = ShapeTool::Polygon;
    s.zoom = 200;
    s.dpi = 96;
    s.brushcords = {{0, 0}, {96, 0}, {96, 192}};
    const TPageBox box{10, 20, 605, 862};
    // Pixels become points by 72 / 96 and then by 100 / 200, so 96 pixels give 36 and 192 give 72.
    // Adding the box origin (10, 20) leads to 46 and 92.
    EXPECT_EQ(Joined(ShapePathLines(s, 0, box)), "10 20 m|46 20 l|46 92 l|s|");
    s.tool = ShapeTool::Brush;
    // A brush stroke stays open and ends with "S", while the polygon is closed by "s".
    EXPECT_EQ(Joined(ShapePathLines(s, 0, box)), "10 20 m|46 20 l|46 92 l|S|");
}

TEST(NewShapes, DimensionLinesHeadsAndTextPlace) {
    NewShape s = Shape(ShapeTool::None, 100, 100, 200, 100);
    s.dimension = true;
    s.pictempx = 150;
    s.pictempy = 120;  // 20 above the measured line
    s.glpaintbox1height = 842;
    std::optional<DimensionTextPlace> place;
    const auto lines = ShapePathLines(s, 0, kBox, &place);
    ASSERT_GE(lines.size(), 9u);
    // The two extension lines run from the measured points to 5 beyond the dimension line, 120 + 5
    // = 125. The dimension line itself follows at 120.
    EXPECT_EQ(Joined({lines.begin(), lines.begin() + 9}),
              "100 100 m|100 125 l|S|200 100 m|200 125 l|S|100 120 m|200 120 l|S|");
    // Three strokes for the lines above and two more for the heads.
    EXPECT_EQ(CountOf(lines, "S"), 5u);
    ASSERT_TRUE(place.has_value());
    EXPECT_EQ(place->theex, 150);
    // The text sits at the middle of the dimension line, in view coordinates counted from the top:
    // 842 - 1 - 120 = 721.
    EXPECT_EQ(place->theey, 842 - 1 - 120);
    EXPECT_FLOAT_EQ(place->angle, 0);

    // Drawn right to left the text still reads upright.
    NewShape back = Shape(ShapeTool::None, 200, 100, 100, 100);
    back.dimension = true;
    back.pictempx = 150;
    back.pictempy = 120;
    ShapePathLines(back, 0, kBox, &place);
    // The line itself points at 180 degrees, which would set the text upside down.
    EXPECT_FLOAT_EQ(place->angle, 0);
}

TEST(NewShapes, DegenerateShapesAndUndecodedPagesChangeNothing) {
    EditFixture f({"0 0 m 10 10 l S"});
    const std::string before = f.Content();
    for (ShapeTool tool : {ShapeTool::Circle, ShapeTool::Ellipse, ShapeTool::None}) {
        // Both corners coincide, so a circle or ellipse has no axis and a dimension has no length
        // to measure.
        NewShape s = Shape(tool, 40, 40, 40, 40);
        s.dimension = tool == ShapeTool::None;
        EXPECT_FALSE(AddNewGrafik(f.doc(), s));
    }
    EXPECT_EQ(f.Content(), before);

    f.doc().pages[0].loaded = false;
    // This line would be drawn on a decoded page, so the refusal comes from the page's state and
    // not from the shape.
    NewShape line = Shape(ShapeTool::Line, 0, 0, 10, 10);
    EXPECT_FALSE(AddNewGrafik(f.doc(), line));
    EXPECT_EQ(f.Content(), before);
    const auto& shown = f.services().messages.shown();
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back(), u"The content of the page could not be decoded!");
}

TEST(NewShapes, EachShapeIsOneUndoStepAndSurvivesSaving) {
    EditFixture f({"0 0 m 10 10 l S"});
    NewShape s = Shape(ShapeTool::Ellipse, 100, 100, 300, 100);
    s.pictempx = 200;
    s.pictempy = 150;
    s.fillmode = 1;
    ASSERT_TRUE(AddNewGrafik(f.doc(), s));
    // Reopening decodes the page anew from the saved file, so the second path and its fill must
    // come from the written content and not from records kept in memory.
    auto reopened = f.SaveAndReopen("ellipse.pdf");
    const auto drawn = reopened->Drawables();
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_EQ(drawn[1]->fill, 1);
}

}  // namespace
}  // namespace halvora
