// The geometric predicates of the mouse handlers, including values no real file should carry.
#include "edit/gestures/predicates.h"

#include "edit/objects/hit_geometry.h"
#include "edit/objects/selection.h"

#include <gtest/gtest.h>

#include <limits>

namespace halvora {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(Predicates, PointsInBoxes) {
    EXPECT_TRUE(PointInBoxInt(5, 5, 10, 10, 0, 0));
    EXPECT_FALSE(PointInBoxInt(11, 5, 0, 0, 10, 10));
    EXPECT_TRUE(PointInBoxInt(10, 0, 0, 0, 10, 10));  // edges count
    EXPECT_TRUE(PointInRect(0, 10, 0, 0, 10, 10));
    EXPECT_FALSE(PointInRect(5, 5, 10, 10, 0, 0));  // corners must be in order
    EXPECT_TRUE(PointInBoxF(1.5, 2, 1.5, 2, 3, 4));
    EXPECT_FALSE(PointInBoxF(kNaN, 2, 0, 0, 3, 4));
    EXPECT_FALSE(PointInBoxF(1, 1, 0, kNaN, 3, 4));
    EXPECT_TRUE(NearPoint(10, 10, 13, 7));
    EXPECT_FALSE(NearPoint(10, 10, 14, 10));
    // Far-apart pixels do not overflow into a hit.
    EXPECT_FALSE(NearPoint(std::numeric_limits<int32_t>::min(), 0, std::numeric_limits<int32_t>::max(), 0));
}

TEST(Predicates, RectanglesSelectRectangles) {
    const TRect band{0, 0, 100, 100};
    struct Case {
        TRect object;
        bool meets, inside;
    };
    for (const Case& c : {Case{{10, 10, 20, 20}, true, true}, Case{{100, 100, 120, 120}, true, false},  // touching
                          Case{{101, 0, 120, 10}, false, false}, Case{{120, 120, 101, 101}, false, false},
                          Case{{90, 50, 110, 60}, true, false}, Case{{100, 100, 0, 0}, true, true}}) {
        EXPECT_EQ(RectSelectsRect(false, band, c.object), c.meets);
        EXPECT_EQ(RectSelectsRect(true, band, c.object), c.inside);
        const RectF f{double(c.object.left), double(c.object.top), double(c.object.right), double(c.object.bottom)};
        EXPECT_EQ(RectSelectsRectF(false, {0, 0, 100, 100}, f), c.meets);
        EXPECT_EQ(RectSelectsRectF(true, {100, 100, 0, 0}, f), c.inside);
        EXPECT_EQ(RectInsideRectF({0, 100, 100, 0}, f), c.inside);
    }
    for (const double bad : {kNaN, kInf, -kInf}) {
        EXPECT_FALSE(RectSelectsRectF(false, {0, 0, 100, 100}, {bad, 0, 10, 10}));
        EXPECT_FALSE(RectSelectsRectF(false, {-kInf, -kInf, bad, kInf}, {0, 0, 10, 10}));
        EXPECT_FALSE(RectInsideRectF({0, 0, 100, 100}, {10, 10, 20, bad}));
    }
}

TEST(Predicates, TrianglesAndTextMarksAreStrict) {
    EXPECT_TRUE(PointInTriangle(2, 2, 0, 0, 10, 0, 0, 10));
    EXPECT_FALSE(PointInTriangle(5, 0, 0, 0, 10, 0, 0, 10));  // on an edge
    EXPECT_FALSE(PointInTriangle(5, 5, 0, 0, 10, 0, 0, 10));  // on the hypotenuse
    EXPECT_FALSE(PointInTriangle(1, 1, 0, 0, 5, 5, 10, 10));  // degenerate

    // An upright mark from (10, 10) to (50, 30) in RectToTextmark order.
    const TTextMarkInt q{10, 10, 50, 10, 50, 30, 10, 30};
    EXPECT_TRUE(clickontextmark(20, 20, q));
    EXPECT_FALSE(clickontextmark(10, 20, q));  // the left edge: on the box, outside the triangles
    EXPECT_FALSE(clickontextmark(30, 10, q));
    EXPECT_FALSE(clickontextmark(60, 20, q));
    // A turned mark: the box passes, the quadrilateral does not.
    const TTextMarkInt d{30, 0, 60, 30, 30, 60, 0, 30};
    EXPECT_TRUE(clickontextmark(40, 30, d));
    EXPECT_FALSE(clickontextmark(5, 5, d));
}

TEST(Predicates, LineDistanceAndColours) {
    EXPECT_DOUBLE_EQ(PointLineDistance(0, 0, 10, 0, 5, 3), 3);
    EXPECT_DOUBLE_EQ(PointLineDistance(0, 0, 10, 0, 5, -3), -3);
    EXPECT_DOUBLE_EQ(PointLineDistance(4, 4, 4, 4, 0, 0), 1000);
    EXPECT_DOUBLE_EQ(PointLineDistance(0, 0, kNaN, 0, 1, 1), 1000);
    EXPECT_DOUBLE_EQ(PointLineDistance(0, 0, 10, 0, kInf, 1), 1000);

    const auto rgb = [](uint32_t r, uint32_t g, uint32_t b) { return r | g << 8 | b << 16; };
    EXPECT_TRUE(ColoursMatch(rgb(255, 0, 0), rgb(246, 9, 9)));
    EXPECT_FALSE(ColoursMatch(rgb(245, 0, 0), rgb(255, 0, 0)));
    EXPECT_TRUE(ColoursMatch(rgb(1, 2, 3) | 0xFF000000u, rgb(1, 2, 3)));  // the fourth byte is not a colour
}

}  // namespace
}  // namespace halvora
