#include "edit/objects/hit_geometry.h"
#include "edit/objects/selection.h"
#include "edit_fixture.h"

#include <gtest/gtest.h>

#include <numbers>

namespace halvora {
namespace {

using testing::EditFixture;

const ttext& OnlyPath(EditFixture& f) {
    const auto drawn = f.Drawables();
    if (drawn.size() != 1) throw std::runtime_error("one path expected");
    return *drawn[0];
}

TEST(HitGeometry, SnapWinkToEighthTurns) {
    const float pi = std::numbers::pi_v<float>;
    const std::pair<float, float> cases[] = {{0.6f, 0.6f}, {0.7f, pi / 4}, {-3.1f, -pi}, {1.62f, pi / 2}, {2.0f, 2.0f}};
    for (const auto& [in, want] : cases) {
        float w = in;
        SnapWink(w);
        EXPECT_FLOAT_EQ(w, want) << in;
    }
}

TEST(HitGeometry, SnapsAtTwoPixelsNotThree) {
    const std::vector<TRect> text{{100, 50, 180, 70}};
    TRect near{88, 200, 140, 260};  // inner left edge 98: 2 pixels from the text's left
    const auto guides = SnapRectToObjects(text, near);
    EXPECT_EQ(near.left, 90);
    EXPECT_EQ(near.right, 142);
    ASSERT_EQ(guides.size(), 1u);
    EXPECT_EQ(guides[0].x1, 100);
    TRect far{87, 200, 140, 260};
    EXPECT_TRUE(SnapRectToObjects(text, far).empty());
    EXPECT_EQ(far.left, 87);
}

TEST(HitGeometry, BorderLineWithinHalfTheWidthAndThreePixels) {
    EditFixture f({"4 w 10 10 m 110 10 l S"});
    const ttext& line = OnlyPath(f);
    // At 100 % and 72 dpi one pixel is one point: the tolerance is 2 + 3 = 5 points.
    EXPECT_TRUE(ClickOnBorderLine(line, 50, 14.9f, 1));
    EXPECT_FALSE(ClickOnBorderLine(line, 50, 15, 1));
    EXPECT_FALSE(ClickOnBorderLine(line, 118, 10, 1));
    EXPECT_TRUE(ClickOnBorderLine(line, 114, 10, 1));
}

TEST(HitGeometry, FilledAreaByWindingRule) {
    // A ring: outer square, inner square in the same direction.
    const std::string ring = "0 0 m 100 0 l 100 100 l 0 100 l h 30 30 m 70 30 l 70 70 l 30 70 l h ";
    for (const auto& [op, hole] : {std::pair{"f*", false}, std::pair{"f", true}}) {
        EditFixture f({ring + op});
        const ttext& t = OnlyPath(f);
        EXPECT_EQ(PointInFilledPath(t, 50, 50, true), hole) << op;
        EXPECT_TRUE(PointInFilledPath(t, 10, 50, true)) << op;
        EXPECT_FALSE(PointInFilledPath(t, 150, 50, true)) << op;
        // Without vector display and not highlighted nothing is hit.
        EXPECT_FALSE(PointInFilledPath(t, 10, 50, false)) << op;
    }
    // A curved shape: a point inside the bulge of the curve counts.
    EditFixture c({"0 0 m 100 0 l 100 100 0 100 0 0 c f"});
    EXPECT_TRUE(PointInFilledPath(OnlyPath(c), 60, 50, true));
}

TEST(HitGeometry, BorderLinesCrossingTheRectangle) {
    EditFixture f({"10 10 m 20 20 l S"});
    const ttext& t = OnlyPath(f);
    EXPECT_FALSE(SelectedBorderLines(t, 0, 0, 0, 0, 100, 100));  // wholly inside
    EXPECT_TRUE(SelectedBorderLines(t, 0, 0, 15, 0, 100, 100));   // crosses the left edge
    EXPECT_FALSE(SelectedBorderLines(t, 0, 0, 30, 30, 100, 100));
}

TEST(HitGeometry, RectangleAgainstQuad) {
    const TTextMarkInt diamond{50, 0, 100, 50, 50, 100, 0, 50};
    EXPECT_TRUE(SchnittRectTextMark({40, 40, 60, 60}, diamond));   // inside
    EXPECT_TRUE(SchnittRectTextMark({-10, -10, 200, 200}, diamond));  // around
    EXPECT_FALSE(SchnittRectTextMark({0, 0, 10, 10}, diamond));    // the empty corner
    EXPECT_TRUE(SchnittRectTextMark({70, -5, 90, 35}, diamond));   // over an edge
}

TEST(HitGeometry, MarkupQuadsInView) {
    TComment c;
    *c.quads.Add() = TTextMark{1, 1, 2, 1, 1, 1.5f, 2, 1.5f};
    *c.quads.Add() = TTextMark{0.5f, 3, 1, 3, 0.5f, 3.25f, 1, 3.25f};
    TRect r;
    // 96 dpi at 100 %, the page box starting at x = 36 points (half an inch).
    CalcCompleteQuadsRect(r, c, 100, 96, 36);
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.right, 144);
    EXPECT_EQ(r.top, 96);
    EXPECT_EQ(r.bottom, 312);
    float x0, y0, x1, y1;
    calcMinMaxText(x0, y0, x1, y1, c.quads[0]);
    EXPECT_EQ((std::array<float, 4>{x0, y0, x1, y1}), (std::array<float, 4>{1, 1, 2, 1.5f}));
}

TEST(HitGeometry, InkVerticesStretchAndReBox) {
    TComment c;
    c.lline = {1, 2, 3, 4};
    *EditLists(c).ink.Add() = {1, 1};
    *EditLists(c).ink.Add() = {2, 0.5f};
    StreckeInk(c, 2, 3);
    EXPECT_EQ(c.lline, (std::array<float, 4>{2, 6, 6, 12}));
    EXPECT_FLOAT_EQ(ListsOf(c).ink[1].x, 4);
    EXPECT_FLOAT_EQ(ListsOf(c).ink[1].y, 1.5f);

    // Vertices (2, 3) and (4, 1.5) relative to (1, 1): the box starts at (3, 2.5), 2 x 1.5.
    c.ox1 = 1, c.oy1 = 1;
    RenderRectforInk(c);
    EXPECT_FLOAT_EQ(c.x1, 3);
    EXPECT_FLOAT_EQ(c.y1, 2.5f);
    EXPECT_FLOAT_EQ(c.x2, 5);
    EXPECT_FLOAT_EQ(c.y2, 4);
    EXPECT_FLOAT_EQ(ListsOf(c).ink[0].x, 0);
    EXPECT_FLOAT_EQ(ListsOf(c).ink[0].y, 1.5f);
    EXPECT_FLOAT_EQ(ListsOf(c).ink[1].x, 2);
    EXPECT_FLOAT_EQ(ListsOf(c).ink[1].y, 0);

    TComment empty;
    empty.x1 = 7, empty.y2 = 9;
    RenderRectforInk(empty);
    EXPECT_EQ(empty.x1, 7);
    EXPECT_EQ(empty.y2, 9);
}

}  // namespace
}  // namespace halvora
