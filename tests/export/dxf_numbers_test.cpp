// The exact numbers of the DXF export: 32-bit values with 15 significant digits, the unit scale,
// the palette and its nearest colour, and arc bulges.
#include "export/aci_palette.h"
#include "export/dxf_output.h"
#include "export/dxf_page_writer.h"
#include "dxf_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace halvora {
namespace {

using testing::DxfLines;

TEST(DxfNumbers, CoordinatesPrintTheirThirtyTwoBitValue) {
    struct Case {
        float scale;
        float value;
        const char* text;
    } cases[] = {
        {1.0f, 0.1f, "0.100000001490116"},
        {72.0f / 25.39995f, 72.0f, "25.3999500274658"},  // one inch in millimetres
        {72.0f, 72.0f, "1"},
        {72.0f, -36.0f, "-0.5"},
        {72.0f, 0.0f, "0"},
    };
    for (const Case& c : cases) {
        DxfOutput out(c.scale);
        out.Coordinate(c.value);
        EXPECT_EQ(DxfLines(out.text()), std::vector<std::string>{c.text}) << c.value;
    }
}

TEST(DxfPalette, NamedColoursGreysAndNearest) {
    const auto& p = ACIPalette();
    auto rgb = [&](int i) {
        const TPaletteEntry& e = p[static_cast<size_t>(i)];
        return std::array<int, 3>{e.red, e.green, e.blue};
    };
    EXPECT_EQ(rgb(0), (std::array<int, 3>{0, 0, 0}));
    EXPECT_EQ(rgb(7), (std::array<int, 3>{255, 255, 255}));
    EXPECT_EQ(rgb(8), (std::array<int, 3>{128, 128, 128}));
    EXPECT_EQ(rgb(9), (std::array<int, 3>{192, 192, 192}));
    EXPECT_EQ(rgb(11), (std::array<int, 3>{255, 170, 170}));
    EXPECT_EQ(rgb(23), (std::array<int, 3>{189, 141, 126}));
    EXPECT_EQ(rgb(130), (std::array<int, 3>{0, 255, 255}));
    EXPECT_EQ(rgb(249), (std::array<int, 3>{79, 53, 59}));
    EXPECT_EQ(rgb(250), (std::array<int, 3>{51, 51, 51}));
    EXPECT_EQ(rgb(254), (std::array<int, 3>{214, 214, 214}));

    struct Case {
        uint32_t colour;  // red in the low byte
        int index;
    } cases[] = {
        {0x000000, 0},    // black
        {0xFFFFFF, 7},    // white, before 255
        {0x0000FF, 1},    // red, before 10
        {0x00FF00, 3},    // green
        {0xFF0000, 5},    // blue
        {0x808080, 8},
        {0x010101, 0},    // next to black
        {0x333333, 250},  // grey 51
        {0xAAAAFF, 11},   // red 255, green and blue 170
    };
    for (const Case& c : cases) EXPECT_EQ(NearestACIIndex(c.colour), c.index) << std::hex << c.colour;
}

TEST(DxfPalette, EqualDistancesGoToTheLowestIndex) {
    // Every palette colour maps back to the first entry that holds it.
    const auto& p = ACIPalette();
    for (int i = 0; i < 256; ++i) {
        const TPaletteEntry& e = p[static_cast<size_t>(i)];
        const uint32_t colour = e.red | (e.green << 8) | (e.blue << 16);
        const int nearest = NearestACIIndex(colour);
        EXPECT_LE(nearest, i);
        const TPaletteEntry& n = p[static_cast<size_t>(nearest)];
        EXPECT_TRUE(n.red == e.red && n.green == e.green && n.blue == e.blue) << i;
    }
    EXPECT_EQ(NearestACIIndex(0xFFFFFF), 7);  // 7 and 255 are both white
    EXPECT_EQ(NearestACIIndex(0x0000FF), 1);  // 1 and 10 are both red
}

TEST(DxfArcs, QuarterCircleBulgeAndDirection) {
    DxfExportOptions options;
    const float r = 100;
    const auto bulgeOf = [&](DxfPoint a, DxfPoint m, DxfPoint c) {
        DxfOutput out(1);
        DxfPageWriter writer(out, options);
        writer.BeginObject(0);
        EXPECT_TRUE(writer.WriteArcVertices(a, m, c));
        const auto lines = DxfLines(out.text());
        // POLYLINE header (8 lines), then the first vertex with its bulge line.
        const auto at = std::find(lines.begin(), lines.end(), "42");
        EXPECT_NE(at, lines.end());
        return std::stof(*(at + 1));
    };
    const float h = r * std::numbers::sqrt2_v<float> / 2;
    // Counter-clockwise from (r, 0) through 45 degrees to (0, r): tan(22.5 degrees).
    EXPECT_NEAR(bulgeOf({r, 0}, {h, h}, {0, r}), 0.41421356f, 1e-4);
    // The same arc run clockwise.
    EXPECT_NEAR(bulgeOf({0, r}, {h, h}, {r, 0}), -0.41421356f, 1e-4);

    DxfOutput out(1);
    DxfPageWriter writer(out, options);
    writer.BeginObject(0);
    EXPECT_FALSE(writer.WriteArcVertices({0, 0}, {1, 1}, {2, 2}));  // collinear
    EXPECT_TRUE(out.text().empty());
}

TEST(DxfArcs, QuarterCircleCurveInOnePieceBecomesOneArc) {
    // The usual four-curve circle's first quarter, counter-clockwise.
    const float k = 0.5522847f * 100;
    TPathPoint e;
    e.curve = 1;
    e.draws = 1;
    e.c1x = 100, e.c1y = k, e.c2x = k, e.c2y = 100, e.endx = 0, e.endy = 100;
    DxfExportOptions options;
    options.createarcsCheck = true;
    options.DivideEd = 1;
    DxfOutput out(1);
    DxfPageWriter writer(out, options);
    writer.BeginObject(0);
    writer.WriteCurveElement(e, {100, 0});
    const auto lines = DxfLines(out.text());
    std::vector<float> bulges;
    for (size_t i = 0; i + 1 < lines.size(); ++i) {
        if (lines[i] == "42") bulges.push_back(std::stof(lines[i + 1]));
    }
    // Both arc vertices carry the bulge; the end point follows with 0.
    ASSERT_EQ(bulges.size(), 3u);
    EXPECT_NEAR(bulges[0], 0.4142f, 2e-3);
    EXPECT_EQ(bulges[0], bulges[1]);
    EXPECT_EQ(bulges[2], 0.0f);
}

TEST(DxfCurves, PiecesSampleTheCurveAndRepeatTheEnd) {
    TPathPoint e;
    e.curve = 1;
    e.draws = 1;
    e.c1x = 0, e.c1y = 30, e.c2x = 30, e.c2y = 30, e.endx = 30, e.endy = 0;
    for (const int n : {1, 3, 10}) {
        DxfExportOptions options;
        options.DivideEd = n;
        DxfOutput out(1);
        DxfPageWriter writer(out, options);
        writer.BeginObject(0);
        writer.WriteCurveElement(e, {0, 0});
        const auto lines = DxfLines(out.text());
        std::vector<std::pair<float, float>> points;
        for (size_t i = 0; i + 3 < lines.size(); ++i) {
            if (lines[i] == "10") points.emplace_back(std::stof(lines[i + 1]), std::stof(lines[i + 3]));
        }
        // P0, B(1/n) ... B(1), P3.
        ASSERT_EQ(points.size(), static_cast<size_t>(n + 2)) << n;
        EXPECT_EQ(points.front(), std::make_pair(0.0f, 0.0f));
        EXPECT_EQ(points[static_cast<size_t>(n)], std::make_pair(30.0f, 0.0f));
        EXPECT_EQ(points.back(), std::make_pair(30.0f, 0.0f));
        const float t = 1.0f / static_cast<float>(n);
        EXPECT_NEAR(points[1].first, BezierPoint(0, 0, 30, 30, 1.0L / n), 1e-4) << n;
        EXPECT_NEAR(points[1].second, 90 * t * (1 - t), 1e-3) << n;
    }
}

}  // namespace
}  // namespace halvora
