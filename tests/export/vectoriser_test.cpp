// The vectoriser's working picture, scale and line recognition on small pictures.
#include "export/vector_boundary_points.h"
#include "export/vector_midlines.h"
#include "export/vector_outlines.h"
#include "export/vector_picture.h"
#include "export/vector_simplify.h"
#include "export/vectoriser.h"
#include "platform/dib/dib_library.h"

#include "vector_test_support.h"

#include <gtest/gtest.h>

#include <cmath>

namespace halvora {
namespace {

using testing::CancelAfter;
using testing::InkPicture;
using testing::MaskOf;
using testing::PixelRect;
using testing::SameRing;
using testing::Text;

// Reduces a one-pixel picture of the given depth and colour and tells whether it became drawing.
bool Dark(int32_t bits, uint8_t r, uint8_t g, uint8_t b, int32_t threshold = 50) {
    dib d;
    newdib(d, 1, 1, bits);
    if (bits <= 8) {
        d.SetPaletteEntry(3, r, g, b);
        setpixel(d, 0, 0, 3);
    } else if (bits == 16) {
        // 5-5-5: full channels only in these cases
        const uint32_t v = (r >> 3) << 10 | (g >> 3) << 5 | (b >> 3);
        d.TopRow(0)[0] = static_cast<uint8_t>(v & 0xFF);
        d.TopRow(0)[1] = static_cast<uint8_t>(v >> 8);
    } else {
        setpixel(d, 0, 0, static_cast<uint32_t>(r | g << 8 | b << 16));
    }
    EXPECT_TRUE(VectoriserDepthDown(d, threshold));
    EXPECT_EQ(DibBitCount(d), 1);
    return getpixel(d, 0, 0) == 0;
}

TEST(VectoriserPicture, EveryDepthBecomesOneBitWithDrawingAtIndexZero) {
    struct Case {
        int32_t bits;
        uint8_t r, g, b;
        int32_t threshold;
        bool dark;
    };
    const Case cases[] = {
        {24, 100, 100, 100, 50, true},   // mean 100 below 127
        {24, 200, 200, 200, 50, false},
        {24, 255, 0, 0, 50, true},       // mean 85
        {24, 127, 127, 127, 50, false},  // not below t = 127
        {24, 126, 127, 127, 50, true},
        {8, 255, 0, 0, 50, true},        // luminance 76
        {8, 255, 0, 0, 29, false},       // t = 73
        {4, 200, 200, 200, 50, false},
        {32, 100, 100, 100, 50, true},   // like 24 bits, not left as they were
        {32, 200, 200, 200, 50, false},
        {16, 96, 96, 96, 50, true},
        {16, 248, 248, 248, 50, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Dark(c.bits, c.r, c.g, c.b, c.threshold), c.dark)
            << c.bits << " bits (" << int(c.r) << "," << int(c.g) << "," << int(c.b) << ") at " << c.threshold;
    }
    EXPECT_EQ(ThresholdLevel(50), 127);
}

TEST(VectoriserPicture, AOneBitPictureWithPaperFirstIsInverted) {
    dib d;
    newdib(d, 8, 1, 1);
    d.SetPaletteEntry(0, 255, 255, 255);
    d.SetPaletteEntry(1, 0, 0, 0);
    d.TopRow(0)[0] = 0x80;  // pixel 0 index 1: black, the rest white
    ASSERT_TRUE(VectoriserDepthDown(d, 50));
    EXPECT_EQ(getpixel(d, 0, 0), 0u);
    EXPECT_EQ(getpixel(d, 1, 0), 1u);
    EXPECT_EQ(d.pmi->bmiColors[0].rgbRed, 0);
    EXPECT_EQ(InkMask(d), (std::vector<uint8_t>{1, 0, 0, 0, 0, 0, 0, 0}));
}

TEST(VectoriserPicture, ZoomFillsTheViewWidth) {
    EXPECT_EQ(ZoomToFit(1000, 2000), 50);
    EXPECT_EQ(ZoomToFit(1000, 100000), 10);
    EXPECT_EQ(ZoomToFit(1000, 50), 1000);
    EXPECT_EQ(ZoomToFit(1000, 0), 100);
}

TEST(VectoriserScale, DrawnSegmentSetsUnitsPerPixelAndAZeroSegmentIsRefused) {
    Vectoriser v;
    ASSERT_TRUE(v.UseScannedDib(InkPicture(1000, 1000)));
    EXPECT_DOUBLE_EQ(v.DxfFactor(), 0.01);  // the width becomes 10 units
    ASSERT_TRUE(v.SetScale(10, 20, 130, 180, 50));  // 200 pixels long
    EXPECT_DOUBLE_EQ(v.scalezoom(), 0.25);
    EXPECT_DOUBLE_EQ(v.DxfFactor(), 0.25);
    v.settings.scaleOut = 200;
    EXPECT_DOUBLE_EQ(v.DxfFactor(), 0.5);
    EXPECT_FALSE(v.SetScale(40, 40, 40, 40, 7));
    EXPECT_FALSE(v.SetScale(0, 0, 10, 0, 0));
    EXPECT_DOUBLE_EQ(v.scalezoom(), 0.25);
    // The scale stays for the next picture.
    ASSERT_TRUE(v.UseScannedDib(InkPicture(20, 20)));
    EXPECT_TRUE(v.scaleSet());
    EXPECT_DOUBLE_EQ(v.scalezoom(), 0.25);
}

TEST(VectoriserScale, APictureWithoutPixelsChangesNothing) {
    Vectoriser v;
    ASSERT_TRUE(v.UseScannedDib(InkPicture(30, 20, {{1, 1, 2, 2}})));
    RecognitionSink sink;
    ASSERT_TRUE(v.Recognise(false, sink));
    EXPECT_FALSE(v.UseScannedDib(dib{}));
    EXPECT_FALSE(v.OpenPic("/nonexistent/picture.png"));
    EXPECT_EQ(v.width(), 30);
    EXPECT_EQ(v.plines().size(), 1u);
}

std::vector<VecPolyline> Outlines(const std::vector<uint8_t>& mask, int32_t w, int32_t h, double d) {
    RecognitionSink sink;
    std::vector<VecPolyline> lines;
    EXPECT_FALSE(RecogniseOutlines(mask, w, h, d, sink, lines));
    return lines;
}

std::vector<uint8_t> Mask(const dib& picture) { return InkMask(picture); }

TEST(VectoriserOutlines, PixelAndSquare) {
    const dib pixel = InkPicture(12, 12, {{5, 5, 5, 5}});
    // d = 0 keeps every point: a lone pixel's sides are all steps, so the ring runs through their
    // middles.
    std::vector<VecPolyline> lines = Outlines(Mask(pixel), 12, 12, 0);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], (VecPolyline{{5, 5.5}, {5.5, 6}, {6, 5.5}, {5.5, 5}, {5, 5.5}})) << Text(lines[0]);
    // Each side's middle lies half a pixel from the others' pieces: at the default deviation the
    // pixel keeps its outline.
    lines = Outlines(Mask(pixel), 12, 12, 1);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(SameRing(lines[0], {{5, 5.5}, {5.5, 6}, {6, 5.5}, {5.5, 5}, {5, 5.5}})) << Text(lines[0]);

    // Corners between longer sides stay where they are.
    const dib square = InkPicture(30, 30, {{10, 10, 19, 19}});
    for (const double d : {0.0, 1.0, 3.0}) {
        lines = Outlines(Mask(square), 30, 30, d);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_TRUE(SameRing(lines[0], {{10, 10}, {10, 20}, {20, 20}, {20, 10}, {10, 10}})) << Text(lines[0]);
    }
}

TEST(VectoriserOutlines, StepsAreCutThroughTheMiddlesOfTheirSides) {
    // Open polylines keep their ends; repeated and straight-through points go before the cut.
    EXPECT_EQ(StepMiddles({{0, 0}, {3, 0}, {3, 0}, {3, 1}, {6, 1}, {6, 3}}),
              (VecPolyline{{0, 0}, {2.5, 0}, {3, 0.5}, {3.5, 1}, {6, 1}, {6, 3}}));
    // Three pixels in an L: the corner between two sides two pixels long stays, the steps go.
    const VecPolyline ring = StepMiddles({{0, 0}, {0, 2}, {1, 2}, {1, 1}, {2, 1}, {2, 0}, {1, 0}, {0, 0}});
    EXPECT_TRUE(SameRing(ring, {{0, 0}, {0, 1.5}, {0.5, 2}, {1, 1.5}, {1.5, 1}, {2, 0.5}, {1.5, 0}, {0, 0}}))
        << Text(ring);
}

TEST(VectoriserOutlines, SlantedEdgesFillBackAsTheyWereDrawn) {
    // Shapes whose edges are staircases: filled back by pixel centres, the outlines give the
    // picture again; straightened within one pixel they lose at most a pixel here and there,
    // where pieces from corner to corner of the steps cut off half the pixels along each edge.
    const int32_t w = 80, h = 60;
    struct Shape {
        const char* name;
        bool (*inside)(int32_t x, int32_t y);
        size_t allowed;  // differing pixels at d = 1
    };
    const Shape shapes[] = {
        {"wedge 1:3", [](int32_t x, int32_t y) { return y > 5 && y < 50 && 3 * (y - 5) > x && x > 2; }, 1},
        {"disc", [](int32_t x, int32_t y) { return (x - 40) * (x - 40) + (y - 30) * (y - 30) < 400; }, 6},
        {"bar 2:5", [](int32_t x, int32_t y) { return std::abs(5 * (y - 5) - 2 * x) < 12 && x > 3 && x < 75; }, 2},
    };
    for (const Shape& shape : shapes) {
        std::vector<uint8_t> mask(static_cast<size_t>(w) * h, 0);
        for (int32_t y = 0; y < h; ++y) {
            for (int32_t x = 0; x < w; ++x) mask[static_cast<size_t>(y) * w + static_cast<size_t>(x)] = shape.inside(x, y);
        }
        EXPECT_EQ(testing::Differing(testing::FillBack(Outlines(mask, w, h, 0), w, h), mask), 0u) << shape.name;
        const size_t differing = testing::Differing(testing::FillBack(Outlines(mask, w, h, 1), w, h), mask);
        EXPECT_LE(differing, shape.allowed) << shape.name;
    }
}

TEST(VectoriserOutlines, TheFirstRowCountsAsOutside) {
    // A bar from the top: its pixels in row 0 are squares of their own, and row 1 gets an edge
    // above it although row 0 is drawing there too.
    const std::vector<uint8_t> mask = MaskOf({"..#..", "..#..", "..#..", "....."});
    const std::vector<VecPolyline> lines = Outlines(mask, 5, 4, 0);
    bool edge = false;
    std::string all;
    for (const VecPolyline& line : lines) {
        for (size_t i = 0; i + 1 < line.size(); ++i) {
            const VecPoint a = line[i], b = line[i + 1];
            if (a.y == 1 && b.y == 1 && std::fabs(a.x - b.x) > 0) edge = true;
        }
        all += Text(line) + " ";
    }
    EXPECT_TRUE(edge) << all;
}

TEST(VectoriserOutlines, StripesJoinAcrossTheirBorders) {
    // 101 rows: stripes of 100 rows and 1 row. A frame and a bar that reach into the last row
    // come back as whole closed outlines.
    const dib picture = InkPicture(40, 101, {{2, 5, 30, 7}, {2, 5, 4, 100}, {28, 5, 30, 100}, {2, 98, 30, 100},
                                              {35, 0 + 50, 37, 100}});
    const std::vector<VecPolyline> lines = Outlines(Mask(picture), 40, 101, 0.5);
    ASSERT_EQ(lines.size(), 3u);
    for (const VecPolyline& line : lines) EXPECT_EQ(line.front(), line.back()) << Text(line);
    bool bar = false, outer = false, inner = false;
    for (const VecPolyline& line : lines) {
        const VecPolyline corners = testing::Corners(line);
        bar = bar || SameRing(corners, {{35, 50}, {35, 101}, {38, 101}, {38, 50}, {35, 50}});
        outer = outer || SameRing(corners, {{2, 5}, {2, 101}, {31, 101}, {31, 5}, {2, 5}});
        inner = inner || SameRing(corners, {{5, 8}, {28, 8}, {28, 98}, {5, 98}, {5, 8}});
    }
    EXPECT_TRUE(bar && outer && inner) << Text(lines[0]) << " " << Text(lines[1]) << " " << Text(lines[2]);
}

TEST(VectoriserOutlines, CancelKeepsWhatWasLinked) {
    std::vector<PixelRect> dots;
    for (int32_t i = 0; i < 40; ++i) dots.push_back({4 * i + 1, 5, 4 * i + 2, 6});
    const dib picture = InkPicture(170, 20, dots);
    CancelAfter sink(10);
    std::vector<VecPolyline> lines;
    EXPECT_TRUE(RecogniseOutlines(Mask(picture), 170, 20, 1, sink, lines));
    EXPECT_GT(lines.size(), 0u);
    EXPECT_LT(lines.size(), 40u);
    EXPECT_EQ(sink.polylines, lines.size());  // each one was shown as it was linked
    for (const VecPolyline& line : lines) EXPECT_EQ(line.front(), line.back());
    // Through the model: results stay, and the caption does not claim a finished run.
    Vectoriser v;
    ASSERT_TRUE(v.UseScannedDib(InkPicture(170, 20, dots)));
    CancelAfter again(10);
    EXPECT_FALSE(v.Recognise(false, again));
    EXPECT_GT(v.plines().size(), 0u);
    EXPECT_EQ(std::count(again.captions.begin(), again.captions.end(), 201), 0);
}

TEST(VectoriserSimplify, RunsAndDeviation) {
    CornerPolyline line{{0, 0}, {0, 1}, {0, 2}, {0, 3}, {1, 3}, {2, 3}, {2, 2}};
    DropStraightRuns(line);
    EXPECT_EQ(line, (CornerPolyline{{0, 0}, {0, 3}, {2, 3}, {2, 2}}));
    // A staircase within d = 1 of its diagonal becomes one piece.
    VecPolyline stairs{{0, 0}, {1, 0}, {1, 1}, {2, 1}, {2, 2}, {3, 2}, {3, 3}};
    SimplifyPolyline(stairs, 1);
    EXPECT_EQ(stairs, (VecPolyline{{0, 0}, {3, 3}}));
    EXPECT_DOUBLE_EQ(LineDistance(VecPoint{5, 5}, VecPoint{1, 1}, VecPoint{1, 1}), 1000);
    EXPECT_DOUBLE_EQ(std::fabs(LineDistance(VecPoint{0, 1}, VecPoint{0, 0}, VecPoint{4, 0})), 1);
}

TEST(VectoriserMidLines, OneNeighbourPixelsStay) {
    const std::array<bool, 256>& removable = RemovableCodes();
    EXPECT_TRUE(removable[0]);                        // a lone pixel goes
    for (int bit = 0; bit < 8; ++bit) EXPECT_FALSE(removable[static_cast<size_t>(1 << bit)]);
    EXPECT_TRUE(removable[0b00000011]);               // (-1,-1) and (0,-1) touch
    EXPECT_FALSE(removable[0b00011000]);              // left and right: the pixel joins them
    EXPECT_FALSE(removable[0b10000001]);              // opposite corners
    EXPECT_TRUE(removable[0b11111111]);
}

TEST(VectoriserMidLines, ABarGivesItsCentreLineAndARingAClosedCurve) {
    // A bar 5 pixels thick along rows 10 ... 14.
    const dib bar = InkPicture(60, 30, {{5, 10, 54, 14}});
    CancelAfter sink(1 << 30);
    std::vector<VecPolyline> lines;
    EXPECT_FALSE(RecogniseMidLines(Mask(bar), 60, 30, 1, sink, lines));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(sink.polylines, 1u);
    double minX = 1000, maxX = 0;
    for (const VecPoint& p : lines[0]) {
        EXPECT_NEAR(p.y, 12, 1) << Text(lines[0]);
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
    }
    EXPECT_LE(minX, 8);
    EXPECT_GE(maxX, 51);
    EXPECT_LE(lines[0].size(), 3u);

    // A square ring 5 pixels thick: its mid line runs round within the band.
    const dib ring = InkPicture(60, 60, {{10, 10, 44, 14}, {10, 40, 44, 44}, {10, 10, 14, 44}, {40, 10, 44, 44}});
    lines.clear();
    EXPECT_FALSE(RecogniseMidLines(Mask(ring), 60, 60, 1, sink, lines));
    ASSERT_FALSE(lines.empty());
    double length = 0;
    for (const VecPolyline& line : lines) {
        for (size_t i = 0; i < line.size(); ++i) {
            const VecPoint p = line[i];
            const bool inBand = p.x >= 10 && p.x <= 44 && p.y >= 10 && p.y <= 44 &&
                                (p.x <= 14 || p.x >= 40 || p.y <= 14 || p.y >= 40);
            EXPECT_TRUE(inBand) << Text(line);
            if (i > 0) length += std::hypot(p.x - line[i - 1].x, p.y - line[i - 1].y);
        }
    }
    EXPECT_GT(length, 0.9 * 4 * 30);  // the centre square is 30 pixels a side
}

TEST(VectoriserMidLines, ThinStrokesKeepTheirEnds) {
    // A diagonal stroke two pixels wide and an L of width 1 keep mid lines of nearly their length.
    const std::vector<uint8_t> mask = MaskOf({
        "............",
        ".##.........",
        "..##........",
        "...##.......",
        "....##......",
        ".....##.....",
        "............",
        "...#######..",
        "...#........",
        "...#........",
        "............",
    });
    RecognitionSink sink;
    std::vector<VecPolyline> lines;
    EXPECT_FALSE(RecogniseMidLines(mask, 12, 11, 1, sink, lines));
    // The diagonal in one piece, the L's two arms traced one after the other (its corner pixel
    // goes: its two neighbours touch each other).
    ASSERT_EQ(lines.size(), 3u);
    const VecPoint a = lines[0].front(), b = lines[0].back();
    EXPECT_GE(std::hypot(a.x - b.x, a.y - b.y), 5) << Text(lines[0]);
    EXPECT_EQ(lines[1].front(), (VecPoint{4, 7})) << Text(lines[1]);
    EXPECT_EQ(lines[1].back(), (VecPoint{9, 7})) << Text(lines[1]);
    EXPECT_EQ(lines[2].front(), (VecPoint{3, 8})) << Text(lines[2]);
    EXPECT_EQ(lines[2].back(), (VecPoint{3, 9})) << Text(lines[2]);
}

}  // namespace
}  // namespace halvora
