// Where a press lands on the page: rotation codes, the unrotated press, points and pixels, the
// text-flow limit zones.
#include "edit/gestures/press_mapping.h"

#include <gtest/gtest.h>

namespace halvora {
namespace {

TEST(PressMapping, RotationTableCombinesViewAndPage) {
    struct Case {
        int32_t pagerotate;
        std::array<int32_t, 4> combined;  // for view codes 0 1 2 3
    };
    for (const Case& c : {Case{0, {0, 1, 2, 3}}, Case{90, {2, 0, 3, 1}}, Case{180, {3, 2, 1, 0}},
                          Case{270, {1, 3, 0, 2}}, Case{-90, {1, 3, 0, 2}}, Case{450, {2, 0, 3, 1}}}) {
        for (int32_t view = 0; view < 4; ++view) {
            EXPECT_EQ(CombineRotation(view, c.pagerotate), c.combined[static_cast<size_t>(view)])
                << "rotate " << c.pagerotate << " view " << view;
        }
    }
    EXPECT_FALSE(QuarterTurned(0));
    EXPECT_TRUE(QuarterTurned(CombineRotation(0, 90)));
    EXPECT_TRUE(QuarterTurned(CombineRotation(0, 270)));
}

TEST(PressMapping, PressIsUnrotatedToPagePixels) {
    constexpr int32_t W = 600, H = 800;
    // The page turned by +90 in an upright view: (10, 20) from its shown top-left is X 20, Y H - 11.
    EXPECT_EQ(UnrotatePress(CombineRotation(0, 90), W, H, 10, 20), (PixelPoint{20, H - 11}));
    EXPECT_EQ(UnrotatePress(0, W, H, 10, 20), (PixelPoint{10, 20}));
    EXPECT_EQ(UnrotatePress(1, W, H, 10, 20), (PixelPoint{W - 21, 10}));
    EXPECT_EQ(UnrotatePress(3, W, H, 10, 20), (PixelPoint{W - 11, H - 21}));
}

TEST(PressMapping, PixelsAndPointsAtZoomAndResolution) {
    const PixelScale s{100, 96, 1123};
    EXPECT_DOUBLE_EQ(s.k(), 0.75);
    EXPECT_DOUBLE_EQ(PixelToPointX(s, 48), 36);
    EXPECT_DOUBLE_EQ(PixelToPointY(s, 1122), 0);
    EXPECT_EQ(PointToPixelX(s, 36), 48);
    EXPECT_EQ(PointToPixelY(s, PixelToPointY(s, 100)), 100);
    const PixelScale z200{200, 72, 100};
    EXPECT_DOUBLE_EQ(z200.k(), 0.5);
}

TEST(PressMapping, FlowLimitZones) {
    // At zoom 100 and 72 dpi a point is a pixel: every limit at 100 has its line at v = 100.
    const FlowLimits l{100, 100, 100, 100};
    struct Case {
        int32_t x, y;
        FlowLimitHit hit;
    };
    for (const Case& c : {Case{100, 0, FlowLimitHit::X}, Case{102, 0, FlowLimitHit::X}, Case{0, 101, FlowLimitHit::Y},
                          Case{99, 0, FlowLimitHit::X2}, Case{98, 0, FlowLimitHit::X2}, Case{97, 0, FlowLimitHit::None},
                          Case{103, 0, FlowLimitHit::None}, Case{0, 99, FlowLimitHit::None}}) {
        EXPECT_EQ(FlowLimitAt(l, 100, 72, c.x, c.y), c.hit) << c.x << "," << c.y;
    }
    // The bottom limit is found when the others are elsewhere.
    EXPECT_EQ(FlowLimitAt({500, 500, 500, 200}, 100, 72, 0, 201), FlowLimitHit::Y2);
    // At zoom 200 the line lies twice as far.
    EXPECT_EQ(FlowLimitAt({100, 900, 900, 900}, 200, 72, 200, 0), FlowLimitHit::X);
}

}  // namespace
}  // namespace halvora
