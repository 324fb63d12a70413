// The "cm" pair that frames a moved object: the numbers readers see.
#include "edit/objects/move_frame.h"

#include <gtest/gtest.h>

#include <string>

namespace halvora {
namespace {

TEST(MoveFrame, NumbersAreFixedWithoutExponentOrTrailingZeros) {
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {1, "1"},          {-9.375, "-9.375"},           {36 / 577.2, "0.06237006237006237"},
        {0.00001, "0.00001"}, {1e-13, "0"},              {-1e-13, "0"},
        {123456789.5, "123456789.5"}, {1.0 / 3, "0.3333333333333333"},
    };
    for (const auto& c : cases) EXPECT_EQ(FrameNumberText(c.value), c.text) << c.value;
}

TEST(MoveFrame, APlainMoveGivesThePlainNumbers) {
    // A picture strip 577.2 x 1.92 points (a page of 600-dpi strips under a 0.12 scale) moved by
    // (36, -18): in single precision the frame came out as 0.06237006 -9.374996, which puts the
    // strips' edges a millionth of a pixel before the pixel edges they lie on.
    MoveFrameTexts frame;
    const TMatrixx strip{577.2f, 0, 0, 1.92f, 0, 794.88f};
    const auto moved = frame.Insertions(strip, {1, 0, 0, 1, 36, -18}, 10, 20, 4);
    ASSERT_EQ(moved.size(), 2u);
    EXPECT_EQ(moved[0].offset, 10);
    EXPECT_EQ(moved[0].order, 4);
    EXPECT_EQ(moved[0].text, " \r1 0 0 1 0.06237006237006237 -9.375 cm\r\n");
    EXPECT_EQ(moved[1].offset, 20);
    EXPECT_EQ(moved[1].order, 5);
    EXPECT_EQ(moved[1].text, " \r1 0 0 1 -0.06237006237006237 9.375 cm\r\n");
    // A quarter turn about the origin of an object drawn under a scale of 2.
    const auto turned = frame.Insertions({2, 0, 0, 2, 0, 0}, {0, 1, -1, 0, 0, 0}, 0, 1, 0);
    ASSERT_EQ(turned.size(), 2u);
    EXPECT_EQ(turned[0].text, " \r0 1 -1 0 0 0 cm\r\n");
    EXPECT_EQ(turned[1].text, " \r0 -1 1 0 0 0 cm\r\n");
    // A singular matrix frames nothing.
    EXPECT_TRUE(frame.Insertions({0, 0, 0, 0, 5, 5}, {1, 0, 0, 1, 36, -18}, 0, 1, 0).empty());
    EXPECT_TRUE(frame.Insertions(strip, {0, 0, 0, 0, 0, 0}, 0, 1, 0).empty());
}

}  // namespace
}  // namespace halvora
