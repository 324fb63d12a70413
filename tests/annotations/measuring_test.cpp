// The measuring figures: the shoelace area over a chain, the live segment and the scale rule,
// and the command-line view of the same labels.
#include "annotations/measuring.h"

#include "integration/subprocess.h"
#include "test_paths.h"

#include <chrono>

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace halvora::testing {
namespace {

using Chain = std::vector<std::pair<float, float>>;

// Sides of 72 points are one inch each. The first point is repeated at the end because chains are
// not closed automatically; without it the perimeter would lack its fourth side.
const Chain kClosedSquare = {{0, 0}, {72, 0}, {72, 72}, {0, 72}, {0, 0}};

// Reads as s1 units u1 on the page standing for s2 units u2 in the drawing. The unit names must be
// known ones, since the optional index is dereferenced unchecked.
MeasureScale Scale(double s1, std::string_view u1, double s2, std::string_view u2, int32_t digits) {
    return {s1, s2, *MeasureUnitIndex(u1), *MeasureUnitIndex(u2), digits};
}

// The segment label shows the last segment alone. At 1 inch = 100 m, 36 points are half an inch
// and give 50 m. The open chain over 2 by 1 inch measures 3 inches along its two segments, and its
// fan is a triangle of 2 x 1 / 2 = 1 square inch.
TEST(Measuring, LabelsOfChains) {
    struct Case {
        const char* what;
        Chain chain;
        // The end that follows the mouse, counted as one more point behind the chain; nullopt when
        // there is none.
        std::optional<std::pair<float, float>> live;
        MeasureScale scale;
        // All three are empty when the scale cannot give a printable figure, whereas a chain
        // without points still gives labels with zeros.
        std::string segment, perimeter, area;
    } cases[] = {
        {"closed square, 1 inch = 1 inch", kClosedSquare, std::nullopt, Scale(1, "inch", 1, "inch", 4),
         "Length of segment: 1.0000 inch", "Perimeter: 4.0000 inch", "Area: 1.0000 inch\u00B2"},
        {"1 inch = 100 m", {{0, 0}, {36, 0}}, std::nullopt, Scale(1, "inch", 100, "m", 2),
         "Length of segment: 50.00 m", "Perimeter: 50.00 m", "Area: 0.00 m\u00B2"},
        {"one inch in miles", {{10, 10}, {82, 10}}, std::nullopt, Scale(1, "mi", 1, "mi", 7),
         "Length of segment: 0.0000158 mi", "Perimeter: 0.0000158 mi", "Area: 0.0000000 mi\u00B2"},
        // The live segment to the mouse counts in all three figures.
        {"open chain, live end", {{0, 0}, {72, 0}}, std::pair{72.f, 72.f}, Scale(1, "inch", 1, "inch", 1),
         "Length of segment: 1.0 inch", "Perimeter: 2.0 inch", "Area: 0.5 inch\u00B2"},
        // No closing edge: the fan from the smallest corner over the segments.
        {"open chain, fan area", {{0, 0}, {144, 0}, {144, 72}}, std::nullopt, Scale(1, "inch", 1, "inch", 2),
         "Length of segment: 1.00 inch", "Perimeter: 3.00 inch", "Area: 1.00 inch\u00B2"},
        {"scale 2 inch = 1 ft", {{0, 0}, {144, 0}}, std::nullopt, Scale(2, "inch", 1, "ft", 0),
         "Length of segment: 1 ft", "Perimeter: 1 ft", "Area: 0 ft\u00B2"},
        {"scale 0 on the page side", kClosedSquare, std::nullopt, Scale(0, "inch", 1, "inch", 4), "", "", ""},
        {"a value too large for fixed notation", {{0, 0}, {72, 0}}, std::nullopt, Scale(1e-30, "inch", 1, "inch", 2),
         "", "", ""},
        {"no points", {}, std::nullopt, Scale(1, "inch", 1, "inch", 1), "Length of segment: 0.0 inch",
         "Perimeter: 0.0 inch", "Area: 0.0 inch\u00B2"},
    };
    for (const Case& c : cases) {
        const MeasureLabels l = CalcMeasure(c.chain, c.live, c.scale);
        EXPECT_EQ(l.segment, c.segment) << c.what;
        EXPECT_EQ(l.perimeter, c.perimeter) << c.what;
        EXPECT_EQ(l.area, c.area) << c.what;
    }
}

TEST(Measuring, UnitFactorsTurnOneInchIntoEachUnit) {
    // 72 points are one inch; 25.39995 mm per inch as everywhere in the program.
    const double mm = 25.39995;
    // Here nm is the nautical mile of 1852 metres, not the nanometre. Each number is the length of
    // one inch in that unit.
    const std::pair<const char*, double> units[] = {
        {"inch", 1},           {"ft", 1.0 / 12},   {"yd", 1.0 / 36},     {"mi", mm / 1000 / 1609.344},
        {"nm", mm / 1000 / 1852}, {"mm", mm},      {"cm", mm / 10},      {"m", mm / 1000},
        {"km", mm / 1e6},
    };
    for (const auto& [name, inch] : units) {
        const int32_t u = *MeasureUnitIndex(name);
        EXPECT_EQ(MeasureUnitName(u), name);
        // The tolerance is a millionth of the expected value, so tiny results such as miles are
        // checked as strictly as millimetres.
        EXPECT_NEAR(72 * MeasureUnitFactor(u), inch, inch * 1e-6) << name;
    }
    EXPECT_FALSE(MeasureUnitIndex("furlong"));
    // The units have indexes 0 to 8; the first index beyond them gives a factor of 0.
    EXPECT_EQ(MeasureUnitFactor(9), 0);
}

TEST(Measuring, DimensionLabel) {
    // 36 points are half an inch, so 50 m.
    EXPECT_EQ(GetMeasureText({0, 0}, {0, 36}, Scale(1, "inch", 100, "m", 3)), "50.000 m");
    // The offsets 30 and 40 make a distance of 50 points, and 50 / 72 of 25.4 mm is about 17.6 mm.
    EXPECT_EQ(GetMeasureText({0, 0}, {30, 40}, Scale(1, "mm", 1, "mm", 1)), "17.6 mm");
    // One inch on the page for one millimetre: the page's 50 points are 0.69 inch.
    EXPECT_EQ(GetMeasureText({0, 0}, {30, 40}, Scale(1, "inch", 1, "mm", 2)), "0.69 mm");
    EXPECT_EQ(GetMeasureText({0, 0}, {30, 40}, Scale(0, "inch", 1, "mm", 1)), "");
}

// Runs the real program and expects the same figures as the library tests above, one label to a
// line.
TEST(Measuring, CommandLineView) {
    const auto run = [](std::vector<std::string> args) {
        // The arguments are taken by value, so the program path can be put in front without
        // touching the caller's list.
        args.insert(args.begin(), HALVORA_MEASURE_PATH);
        return integration::RunProcess(args, std::chrono::seconds(60));
    };
    auto finished = run({"--scale", "1", "inch", "1", "inch", "--digits", "4", "0", "0", "72", "0", "72", "72", "0",
                         "72", "0", "0"});
    EXPECT_TRUE(finished.Exited(0));
    EXPECT_EQ(finished.out, "Length of segment: 1.0000 inch\nPerimeter: 4.0000 inch\nArea: 1.0000 inch\u00B2\n");
    // --live: the chain is still open and follows the mouse.
    auto live = run({"--scale", "1", "inch", "1", "inch", "--digits", "1", "--live", "72", "72", "0", "0", "72", "0"});
    EXPECT_EQ(live.out, "Length of segment: 1.0 inch\nPerimeter: 2.0 inch\nArea: 0.5 inch\u00B2\n");
    EXPECT_NE(run({"--scale", "1", "furlong", "1", "inch", "0", "0"}).exitcode, 0);
    // Three coordinates leave a point without its y, which must end in an error exit.
    EXPECT_NE(run({"--digits", "2", "0", "0", "1"}).exitcode, 0);
}

}  // namespace
}  // namespace halvora::testing
