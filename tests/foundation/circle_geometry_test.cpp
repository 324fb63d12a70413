#include "foundation/circle_geometry.h"

#include <gtest/gtest.h>

namespace halvora {
namespace {

TEST(CircleGeometry, CentreThroughThreePoints) {
    struct Case {
        const char* what;
        TPoint p1, p2, p3;
        bool found;
        TPoint centre;
    };
    const TPoint untouched{-77, 77};
    const Case cases[] = {
        {"example", {0, 0}, {4, 2}, {10, 0}, true, {5, -5}},
        {"first chord horizontal: exchanged", {0, 10}, {10, 0}, {0, -10}, true, {0, 0}},
        {"cx 2.5 rounds to even", {0, 0}, {1, 3}, {5, 0}, true, {2, 1}},
        {"cx 3.5 and cy 0.5 round to even", {0, 0}, {1, 3}, {7, 0}, true, {4, 0}},
        {"the exchange makes the first chord vertical", {0, 0}, {10, 0}, {0, 10}, false, untouched},
        {"vertical line", {0, 0}, {0, 5}, {0, 10}, false, untouched},
        {"horizontal line", {0, 0}, {5, 0}, {10, 0}, false, untouched},
        {"diagonal line", {0, 0}, {1, 1}, {2, 2}, false, untouched},
        {"equal points", {3, 4}, {3, 4}, {3, 4}, false, untouched},
        {"nearly collinear: centre beyond any coordinate", {0, 0}, {1000000, 1}, {2000000, 3}, false, untouched},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TPoint centre = untouched;
        EXPECT_EQ(CircleCenterFrom3Points(c.p1, c.p2, c.p3, centre), c.found);
        EXPECT_EQ(centre, c.centre);
    }
}

TEST(CircleGeometry, RadiusThroughThreePoints) {
    struct Case {
        TPoint p1, p2, p3;
        float radius;
    };
    const Case cases[] = {
        {{0, 0}, {4, 2}, {10, 0}, 7.0711f},
        {{0, 10}, {10, 0}, {0, -10}, 10.0f},
        {{0, 0}, {60000, 0}, {0, 60000}, 42426.41f},  // squared sides pass 32 bits
        {{0, 0}, {5, 0}, {10, 0}, 0.0f},               // no area, no circle
        {{1, 1}, {1, 1}, {1, 1}, 0.0f},
    };
    for (const Case& c : cases) EXPECT_NEAR(CircleRadiusFrom3Points(c.p1, c.p2, c.p3), c.radius, c.radius * 1e-4f + 1e-6f);
}

TEST(CircleGeometry, SwapPoints) {
    TPoint a{1, 2}, b{3, 4};
    SwapPoints(a, b);
    EXPECT_EQ(a, (TPoint{3, 4}));
    EXPECT_EQ(b, (TPoint{1, 2}));
}

}  // namespace
}  // namespace halvora
