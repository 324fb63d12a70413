// The brush engine and its variants, lines, shapes and the flood fill.
#include "imageeditor/painting_tools.h"

#include "frame_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace halvora {
namespace {

using test::Flat;
using test::FrameFixture;
using test::MaskRows;

// The pixels of value v as a mask picture's rows.
std::string Painted(const dib& d, uint32_t v) {
    std::string s;
    for (int32_t y = 0; y < DibHeight(d); ++y) {
        for (int32_t x = 0; x < DibWidth(d); ++x) s += getpixel(d, x, y) == v ? '#' : '.';
        s += '\n';
    }
    return s;
}

TEST(Brush, SizesShapesAndDensity) {
    FrameFixture fx;
    ImageFrame& f = fx.frame;
    // (size, shape, painted rows of a 5 x 5 picture stamped once at (2, 2))
    const std::vector<std::tuple<int32_t, int32_t, std::string>> cases = {
        {1, 0, ".....\n.....\n..#..\n.....\n.....\n"},
        {2, 0, ".....\n.....\n..##.\n..##.\n.....\n"},
        {3, 0, ".....\n.###.\n.###.\n.###.\n.....\n"},
        {5, 1, ".###.\n#####\n#####\n#####\n.###.\n"},
        {3, 4, ".....\n.....\n.###.\n.###.\n.....\n"},
        {3, 5, ".....\n..##.\n..##.\n..##.\n.....\n"},
    };
    for (const auto& [size, shape, rows] : cases) {
        ASSERT_TRUE(f.LoadPicture(Flat(5, 5, 8, 0), u"t"));
        f.settings.SizeEdit = size;
        f.settings.FormBox = shape;
        BrushLine(f, 2, 2, 2, 2, 7);
        EXPECT_EQ(Painted(f.di, 7), rows) << size << " " << shape;
    }
    // Density 1 paints about one pixel in a hundred (the random source is seeded).
    ASSERT_TRUE(f.LoadPicture(Flat(100, 100, 8, 0), u"t"));
    f.settings.SizeEdit = 100;
    f.settings.FormBox = 0;
    f.settings.DensEdit = 1;
    BrushLine(f, 50, 50, 50, 50, 1);
    int32_t painted = 0;
    for (int32_t y = 0; y < 100; ++y)
        for (int32_t x = 0; x < 100; ++x) painted += getpixel(f.di, x, y) == 1;
    EXPECT_NEAR(painted, 100, 30);
}

TEST(Brush, BlendingHardnessAndVariants) {
    FrameFixture fx;
    ImageFrame& f = fx.frame;
    // Transparency 50, size 3 (no hardness map), black onto white: 127.
    ASSERT_TRUE(f.LoadPicture(Flat(5, 5, 24, 0xFFFFFF), u"t"));
    f.settings.SizeEdit = 3;
    f.settings.OpaCityEdit = 50;
    BrushLine(f, 2, 2, 2, 2, 0);
    EXPECT_EQ(getpixel(f.di, 1, 1), 0x7F7F7Fu);
    // Paletted pictures take the value whatever the transparency.
    ASSERT_TRUE(f.LoadPicture(Flat(5, 5, 8, 3), u"t"));
    BrushLine(f, 2, 2, 2, 2, 9);
    EXPECT_EQ(getpixel(f.di, 1, 1), 9u);
    // Hardness 0 with a round brush fades to full transparency at the edge; the centre is opaque.
    ASSERT_TRUE(f.LoadPicture(Flat(9, 9, 24, 0xFFFFFF), u"t"));
    f.settings = {};
    f.settings.SizeEdit = 9;
    f.settings.FormBox = 1;
    f.settings.HardEdit = 0;
    BrushLine(f, 4, 4, 4, 4, 0);
    EXPECT_EQ(getpixel(f.di, 4, 4), 0u);
    EXPECT_EQ(getpixel(f.di, 0, 4), 0xFFFFFFu);
    EXPECT_GT(getpixel(f.di, 2, 4) & 0xFF, 0u);
    // Replace with tolerance 0 changes exactly RepColor; retouch "Lighten" caps at 255.
    dib two = Flat(4, 1, 24, 0x101010);
    setpixel(two, 1, 0, 0x111111);
    ASSERT_TRUE(f.LoadPicture(std::move(two), u"t"));
    f.settings = {};
    f.settings.SizeEdit = 8;
    f.settings.HardEdit = 100;
    f.settings.TolEdit = 0;
    f.Replace = true;
    f.RepColor = 0x101010;
    BrushLine(f, 1, 0, 1, 0, 0x0000FF);
    EXPECT_EQ(getpixel(f.di, 0, 0), 0x0000FFu);
    EXPECT_EQ(getpixel(f.di, 1, 0), 0x111111u);
    f.Replace = false;
    ASSERT_TRUE(f.LoadPicture(Flat(3, 3, 24, 0xFAFAFA), u"t"));
    f.Retouch = true;
    f.settings.SizeEdit = 1;
    BrushLine(f, 1, 1, 1, 1, 0);
    EXPECT_EQ(getpixel(f.di, 1, 1), 0xFFFFFFu);
    f.Retouch = false;
}

TEST(Brush, CloneAlignedAndNotAligned) {
    FrameFixture fx;
    ImageFrame& f = fx.frame;
    dib d = Flat(10, 1, 8, 0);
    for (int32_t x = 0; x < 10; ++x) setpixel(d, x, 0, static_cast<uint32_t>(x + 10));
    for (int32_t aligned : {0, 1}) {
        ASSERT_TRUE(f.LoadPicture(MakeDIBCopy(d), u"t"));
        f.settings.tool = FrameTool::Clone;
        f.settings.SizeEdit = 1;
        f.settings.CloneBox = aligned;
        f.CloneSet = false;
        f.MouseDown(MouseButton::Left, {}, 5, 0);
        EXPECT_FALSE(fx.messages.shown().empty());  // no source yet
        f.MouseDown(MouseButton::Left, {.shift = true}, 0, 0);  // source at column 0
        f.MouseUp(MouseButton::Left, {}, 0, 0);
        f.MouseDown(MouseButton::Left, {}, 5, 0);  // first stroke: 5 takes 0
        f.MouseUp(MouseButton::Left, {}, 6, 0);
        f.MouseDown(MouseButton::Left, {}, 8, 0);  // second stroke
        f.MouseUp(MouseButton::Left, {}, 9, 0);
        EXPECT_EQ(getpixel(f.di, 5, 0), 10u);
        // Aligned: the same offset (8 takes 3); not aligned: the stroke starts at the source again.
        EXPECT_EQ(getpixel(f.di, 8, 0), aligned == 0 ? 13u : 10u) << aligned;
    }
}

TEST(LinesAndShapes, WidthsAndFigures) {
    FrameFixture fx;
    ImageFrame& f = fx.frame;
    auto draw = [&](FrameTool tool, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
        ASSERT_TRUE(f.LoadPicture(Flat(7, 7, 8, 0), u"t"));
        f.setcol1(5);
        f.settings.tool = tool;
        f.MouseDown(MouseButton::Left, {}, x1, y1);
        f.MouseMove({}, x2, y2);
        f.MouseUp(MouseButton::Left, {}, x2, y2);
    };
    f.settings.BreitEdit = 3;
    draw(FrameTool::Line, 1, 3, 6, 4);  // the release point is exclusive: (5, 3)
    EXPECT_EQ(Painted(f.di, 5), ".......\n.......\n.#####.\n.#####.\n.#####.\n.......\n.......\n");
    draw(FrameTool::Line, 3, 1, 4, 6);
    EXPECT_EQ(Painted(f.di, 5), ".......\n..###..\n..###..\n..###..\n..###..\n..###..\n.......\n");
    f.settings.StilBox = 0;
    draw(FrameTool::Shape, 1, 1, 6, 5);
    EXPECT_EQ(Painted(f.di, 5), ".......\n.#####.\n.#...#.\n.#...#.\n.#####.\n.......\n.......\n");
    f.settings.StilBox = 1;
    draw(FrameTool::Shape, 1, 1, 6, 5);
    EXPECT_EQ(Painted(f.di, 5), ".......\n.#####.\n.#####.\n.#####.\n.#####.\n.......\n.......\n");
}

TEST(LinesAndShapes, DrawingUnderAFloatingSelection) {
    FrameFixture fx;
    ImageFrame& f = fx.frame;
    ASSERT_TRUE(f.LoadPicture(Flat(6, 3, 8, 0), u"t"));
    setpixel(f.di, 2, 1, 9);
    setpixel(f.seldib, 2, 1, 1);
    f.UpdateSelddib();
    f.MakeSelectionDragable();
    f.setcol1(4);
    f.settings.tool = FrameTool::Line;
    f.settings.BreitEdit = 1;
    f.MouseDown(MouseButton::Left, {}, 0, 1);
    f.MouseMove({}, 6, 2);
    f.MouseUp(MouseButton::Left, {}, 6, 2);
    EXPECT_EQ(getpixel(f.di, 2, 1), 9u);  // the floating pixel stays on top
    EXPECT_EQ(getpixel(f.di, 3, 1), 4u);
    EXPECT_EQ(getpixel(f.tempdi, 2, 1), 4u);
}

TEST(FloodFill, AreasToleranceSelectionAndSamples) {
    FrameFixture fx;
    ImageFrame& f = fx.frame;
    dib d = Flat(5, 3, 24, 0x000000);
    for (int32_t y = 0; y < 3; ++y) setpixel(d, 2, y, 0xFFFFFF);
    setpixel(d, 0, 1, 0x0A0A0A);
    ASSERT_TRUE(f.LoadPicture(std::move(d), u"t"));
    f.settings.tool = FrameTool::Fill;
    f.settings.TolEdit = 0;
    f.setcol1(0x0000FF);
    f.MouseDown(MouseButton::Left, {}, 1, 1);
    EXPECT_EQ(Painted(f.di, 0x0000FF), "##...\n.#...\n##...\n");
    EXPECT_EQ(f.CanUndo, 1);
    // With a selection the fill stays inside it.
    f.LoadFromUndo();
    f.settings.TolEdit = 20;
    setpixel(f.seldib, 0, 0, 1);
    setpixel(f.seldib, 0, 1, 1);
    f.UpdateSelddib();
    f.MouseDown(MouseButton::Left, {}, 0, 0);
    EXPECT_EQ(Painted(f.di, 0x0000FF), "#....\n#....\n.....\n");
    // "Sample" without a sample: the message, nothing changes.
    f.settings.FillStyleBox = 1;
    const int32_t levels = f.CanUndo;
    f.MouseDown(MouseButton::Left, {}, 4, 0);
    EXPECT_EQ(fx.messages.shown().back(), u"You have to select a sample first!");
    EXPECT_EQ(f.CanUndo, levels);
    // A paletted sample onto a true-colour picture, tiled from the picture's corner.
    dib sample = Flat(2, 1, 1, 0);
    setpixel(sample, 1, 0, 1);
    f.settings.pattern = std::move(sample);
    f.SelectNone();
    f.MouseDown(MouseButton::Left, {}, 4, 0);
    EXPECT_EQ(getpixel(f.di, 3, 0), 0xFFFFFFu);
    EXPECT_EQ(getpixel(f.di, 4, 0), 0u);
    EXPECT_EQ(getpixel(f.di, 3, 1), 0xFFFFFFu);
}

TEST(FloodFill, GradientsRunFromTheFirstToTheSecondColour) {
    FrameFixture fx;
    ImageFrame& f = fx.frame;
    for (int32_t style = 2; style <= 5; ++style) {
        ASSERT_TRUE(f.LoadPicture(Flat(11, 11, 24, 0), u"t"));
        f.settings.tool = FrameTool::Fill;
        f.settings.FillStyleBox = style;
        f.settings.DirectBox = 1;  // north to south
        f.setcol1(0x000000);
        f.setcol2(0xFFFFFF);
        f.MouseDown(MouseButton::Right, {}, 5, 5);  // the right button paints col2 first
        EXPECT_NE(getpixel(f.di, 5, 0), getpixel(f.di, 5, 10)) << style;
    }
    ASSERT_TRUE(f.LoadPicture(Flat(11, 11, 24, 0), u"t"));
    f.settings.FillStyleBox = 2;
    f.MouseDown(MouseButton::Left, {}, 5, 5);
    EXPECT_EQ(getpixel(f.di, 5, 0), 0u);
    EXPECT_EQ(getpixel(f.di, 5, 10), 0xFFFFFFu);
    EXPECT_EQ(getpixel(f.di, 0, 5), getpixel(f.di, 10, 5));
}

}  // namespace
}  // namespace halvora
