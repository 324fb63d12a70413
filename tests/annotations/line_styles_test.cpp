// The line-style buttons' cycles and the line-width hint.
#include "annotations/line_styles.h"

#include <gtest/gtest.h>

#include <vector>

namespace halvora {
namespace {

// Checks that repeated presses of a line-style button step through its styles and wrap to 0, and
// that the width hint turns points into millimetres with four decimals.
TEST(LineStyles, ButtonsCycleThroughTheirStyles) {
    for (const auto& [count, expected] : {std::pair{kLineCaps, std::vector<int32_t>{1, 2, 0, 1}},
                                          std::pair{kLineJoins, std::vector<int32_t>{1, 2, 0, 1}},
                                          std::pair{kLineDashes, std::vector<int32_t>{1, 2, 3, 4, 0, 1}}}) {
        int32_t style = 0;
        std::vector<int32_t> seen;
        for (size_t k = 0; k < expected.size(); ++k) seen.push_back(style = NextLineStyle(style, count));
        EXPECT_EQ(seen, expected) << count;
    }
    // 7 + 1 = 8, and 8 modulo the three caps is 2.
    EXPECT_EQ(NextLineStyle(7, kLineCaps), 2) << "a style out of range comes back into it";
}

TEST(LineStyles, WidthHintInMillimetres) {
    // One point is 1/72 inch, so 25.4 / 72 rounds to 0.3528.
    EXPECT_EQ(LineWidthHint(1), "0.3528 mm");
    EXPECT_EQ(LineWidthHint(72), "25.4000 mm");
    EXPECT_EQ(LineWidthHint(0.25), "0.0882 mm");
}

}  // namespace
}  // namespace halvora
