// The interface's length unit and the inch-millimetre conversion.
#include "foundation/length_units.h"
#include "foundation/translation.h"

#include <gtest/gtest.h>

#include <cmath>

namespace halvora {
namespace {

TEST(LengthUnits, InchesOnlyForEnglishInInches) {
    struct Case {
        int32_t language;
        bool englishMillimetres;
        LengthUnit unit;
    };
    for (const Case& c : {Case{0, false, LengthUnit::Inch}, Case{0, true, LengthUnit::Millimetre},
                          Case{1, false, LengthUnit::Millimetre}, Case{1, true, LengthUnit::Millimetre},
                          Case{19, false, LengthUnit::Millimetre}}) {
        EXPECT_EQ(InterfaceLengthUnit(c.language, c.englishMillimetres), c.unit) << c.language;
    }
}

TEST(LengthUnits, ConversionUsesTheProgramsInch) {
    // German: a 2-inch width shows 50.8 mm; 50.8 typed stores 2.0 within single precision.
    const double shown = ShownLength(2.0, LengthUnit::Millimetre);
    EXPECT_NEAR(shown, 50.7999, 1e-9);
    EXPECT_EQ(std::round(shown * 10) / 10, 50.8);
    EXPECT_NEAR(InchesFromShown(50.8, LengthUnit::Millimetre), 2.0, 5e-6);
    // Inches are shown as they are.
    EXPECT_EQ(ShownLength(2.0, LengthUnit::Inch), 2.0);
    EXPECT_EQ(InchesFromShown(8.5, LengthUnit::Inch), 8.5);
    // Not 25.4: A4 in inches.
    EXPECT_NEAR(InchesFromMillimetres(210), 8.2677, 5e-5);
    EXPECT_NEAR(InchesFromMillimetres(297), 11.6929, 5e-5);
    EXPECT_NE(MillimetresFromInches(1), 25.4);
}

TEST(LengthUnits, LabelIsMessage47OrInch) {
    Translation translation;
    EXPECT_EQ(LengthUnitLabel(translation, LengthUnit::Millimetre), u"mm");
    EXPECT_EQ(LengthUnitLabel(translation, LengthUnit::Inch), u"inch");
}

}  // namespace
}  // namespace halvora
