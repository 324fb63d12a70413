// The status bar's pointer position: inches with four decimals, millimetres with two, at any zoom.
#include "edit/gestures/pointer_position.h"

#include <gtest/gtest.h>

namespace halvora {
namespace {

TEST(PointerPosition, InchesAndMillimetresFromThePageCorner) {
    struct Case {
        int32_t x, y;
        double zoom;
        LengthUnit unit;
        std::u16string text;
    };
    const Case cases[] = {
        {120, 48, 100, LengthUnit::Inch, u"(1.2500 inch, 0.5000 inch)"},
        {120, 48, 100, LengthUnit::Millimetre, u"(31.75 mm, 12.70 mm)"},
        {240, 96, 200, LengthUnit::Inch, u"(1.2500 inch, 0.5000 inch)"},
        {0, 0, 100, LengthUnit::Millimetre, u"(0.00 mm, 0.00 mm)"},
        {120, 48, 0, LengthUnit::Inch, u"(0.0000 inch, 0.0000 inch)"},
    };
    for (const Case& c : cases) EXPECT_EQ(PointerPositionText(c.x, c.y, c.zoom, 96, c.unit), c.text) << c.x << " " << c.zoom;
}

}  // namespace
}  // namespace halvora
