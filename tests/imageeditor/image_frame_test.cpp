// The frame's selection outline, rectangle, ellipse, lasso and wand selections, floating
// selections, undo levels and zoom arithmetic.
#include "imageeditor/image_frame.h"

#include "frame_fixture.h"
#include "platform/dib/dib_library.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>
#include <vector>

namespace halvora {
namespace {

using test::Flat;
using test::FrameFixture;
using test::MaskRows;

void Drag(ImageFrame& f, KeyState keys, int32_t x1, int32_t y1, int32_t x2, int32_t y2, MouseButton b = MouseButton::Left) {
    f.MouseDown(b, keys, x1, y1);
    f.MouseMove(keys, x2, y2);
    f.MouseUp(b, keys, x2, y2);
}

TEST(ImageFrameOutline, EdgeInteriorAndEmptyMasks) {
    FrameFixture fx;
    ImageFrame& f = fx.frame;
    ASSERT_TRUE(f.LoadPicture(Flat(6, 5, 24, 0), u"t"));
    EXPECT_FALSE(f.selaktiv);
    // One interior pixel: every outline point is that pixel, found from several neighbours.
    setpixel(f.seldib, 2, 3, 1);
    f.UpdateSelddib();
    ASSERT_TRUE(f.selaktiv);
    EXPECT_GT(f.selpunkte.size(), 1u);
    for (const TPoint& p : f.selpunkte) EXPECT_EQ(p, (TPoint{2, 3}));
    EXPECT_EQ(f.selrect.Left, 2);
    EXPECT_EQ(f.selrect.Right, 2);
    EXPECT_EQ(f.selrect.Top, 3);
    EXPECT_EQ(f.selrect.Bottom, 3);
    // A selected corner lies on the picture's edge: it is an outline point itself.
    f.SelectNone();
    EXPECT_FALSE(f.selaktiv);
    setpixel(f.seldib, 5, 4, 1);
    f.UpdateSelddib();
    ASSERT_TRUE(f.selaktiv);
    EXPECT_NE(std::find(f.selpunkte.begin(), f.selpunkte.end(), TPoint{5, 4}), f.selpunkte.end());
}

TEST(ImageFrameSelection, RectangleAndEllipseWithShiftAndCtrl) {
    FrameFixture fx;
    ImageFrame& f = fx.frame;
    ASSERT_TRUE(f.LoadPicture(Flat(8, 6, 24, 0), u"t"));
    f.settings.tool = FrameTool::Select;
    Drag(f, {}, 1, 1, 5, 4);  // release point exclusive: columns 1..4, rows 1..3
    EXPECT_EQ(MaskRows(f.seldib), "........\n.####...\n.####...\n.####...\n........\n........\n");
    Drag(f, {.shift = true}, 6, 4, 8, 6);
    EXPECT_EQ(MaskRows(f.seldib), "........\n.####...\n.####...\n.####...\n......##\n......##\n");
    Drag(f, {.ctrl = true}, 2, 0, 4, 6);
    EXPECT_EQ(MaskRows(f.seldib), "........\n.#..#...\n.#..#...\n.#..#...\n......##\n......##\n");
    // Without a modifier the ellipse inscribed in (0, 0)-(6, 4) replaces the selection; the
    // release point's row and column stay out.
    f.settings.TypBox = 2;
    Drag(f, {}, 0, 0, 7, 5);
    EXPECT_EQ(MaskRows(f.seldib), ".#####..\n#######.\n#######.\n#######.\n.#####..\n........\n");
}

TEST(ImageFrameSelection, LassoIsEvenOddWithShiftAddingAndCtrlRemoving) {
    FrameFixture fx;
    ImageFrame& f = fx.frame;
    ASSERT_TRUE(f.LoadPicture(Flat(12, 9, 8, 0), u"t"));
    f.settings.tool = FrameTool::FreeSel;
    auto lasso = [&](KeyState keys, std::vector<TPoint> pts) {
        f.MouseDown(MouseButton::Left, keys, pts[0].x, pts[0].y);
        for (size_t i = 1; i < pts.size(); ++i) f.MouseMove(keys, pts[i].x, pts[i].y);
        f.MouseUp(MouseButton::Left, keys, pts.back().x, pts.back().y);
    };
    lasso({}, {{1, 1}, {5, 1}, {5, 5}, {1, 5}});
    EXPECT_EQ(MaskRows(f.seldib),
              "............\n.#####......\n.#####......\n.#####......\n.#####......\n.#####......\n"
              "............\n............\n............\n");
    lasso({.shift = true}, {{8, 6}, {10, 6}, {10, 8}, {8, 8}});
    lasso({.ctrl = true}, {{3, 3}, {3, 3}});  // a one-point lasso removes that pixel
    EXPECT_EQ(MaskRows(f.seldib),
              "............\n.#####......\n.#####......\n.##.##......\n.#####......\n.#####......\n"
              "........###.\n........###.\n........###.\n");
    // The frame loop goes twice around its middle (an overlapping square), which even-odd leaves out.
    lasso({}, {{0, 0}, {8, 0}, {8, 8}, {2, 8}, {2, 2}, {11, 2}, {11, 6}, {0, 6}});
    EXPECT_EQ(getpixel(f.seldib, 5, 4), 0u);
    EXPECT_EQ(getpixel(f.seldib, 1, 4), 1u);
    EXPECT_EQ(getpixel(f.seldib, 10, 4), 1u);
    EXPECT_EQ(getpixel(f.seldib, 5, 7), 1u);
    EXPECT_EQ(getpixel(f.seldib, 2, 4), 1u);  // outline pixels are inside
}

TEST(ImageFrameSelection, MagicWand) {
    FrameFixture fx;
    ImageFrame& f = fx.frame;
    dib d = Flat(6, 4, 24, 0x808080);
    for (int32_t y = 0; y < 4; ++y) setpixel(d, 3, y, 0xFFFFFF);  // a wall between two grey areas
    setpixel(d, 1, 1, 0x030303);
    setpixel(d, 1, 2, 0x000000);
    ASSERT_TRUE(f.LoadPicture(std::move(d), u"t"));
    f.settings.tool = FrameTool::Magic;
    f.settings.TolEdit = 0;
    f.MouseDown(MouseButton::Left, {}, 0, 0);
    EXPECT_EQ(MaskRows(f.seldib), "###...\n#.#...\n#.#...\n###...\n");
    f.MouseDown(MouseButton::Left, {.shift = true}, 5, 0);
    EXPECT_EQ(MaskRows(f.seldib), "###.##\n#.#.##\n#.#.##\n###.##\n");
    // A dark area whose tolerance takes in black: black pixels belong to it as well.
    f.settings.TolEdit = 5;
    f.MouseDown(MouseButton::Left, {}, 1, 1);
    EXPECT_EQ(MaskRows(f.seldib), "......\n.#....\n.#....\n......\n");
}

TEST(ImageFrameFloating, LiftingLeavesTheBackgroundColourAndClipsAtTheEdge) {
    FrameFixture fx;
    ImageFrame& f = fx.frame;
    dib d = Flat(6, 4, 24, 0x0000FF);
    setpixel(d, 1, 1, 0x00FF00);
    ASSERT_TRUE(f.LoadPicture(std::move(d), u"t"));
    f.setcol2(0x123456);
    f.settings.tool = FrameTool::Select;
    Drag(f, {}, 1, 1, 3, 3);  // pixels (1..2, 1..2)
    // Dragging the selection by (4, 0): its second column lies past the right edge.
    Drag(f, {}, 1, 1, 5, 1);
    EXPECT_TRUE(f.DragingNotFinished);
    EXPECT_EQ(getpixel(f.di, 1, 1), 0x123456u);
    EXPECT_EQ(getpixel(f.di, 2, 2), 0x123456u);
    EXPECT_EQ(getpixel(f.di, 5, 1), 0x00FF00u);
    EXPECT_EQ(getpixel(f.di, 5, 2), 0x0000FFu);
    EXPECT_EQ(MaskRows(f.seldib), "......\n.....#\n.....#\n......\n");
    // Carried back in: the clipped column comes along; the hole stays, the old place is background.
    Drag(f, {}, 5, 1, 3, 2);
    EXPECT_EQ(getpixel(f.di, 1, 1), 0x123456u);
    EXPECT_EQ(getpixel(f.di, 5, 1), 0x0000FFu);
    EXPECT_EQ(getpixel(f.di, 3, 2), 0x00FF00u);
    EXPECT_EQ(MaskRows(f.seldib), "......\n......\n...##.\n...##.\n");
    f.FinishDraging();
    EXPECT_FALSE(f.DragingNotFinished);
    EXPECT_EQ(f.tempdi.poi, nullptr);
    EXPECT_EQ(DibWidth(f.seldib), 6);
}

TEST(ImageFrameFloating, TransparentPictureStaysTransparentWhenCarriedAgain) {
    FrameFixture fx;
    ImageFrame& f = fx.frame;
    ASSERT_TRUE(f.LoadPicture(Flat(5, 3, 24, 0x0000FF), u"t"));
    f.setcol2(0xFFFFFF);
    dib block = Flat(2, 1, 24, 0xFFFFFF);
    setpixel(block, 1, 0, 0x00FF00);
    f.InitDraging(std::move(block), dib{}, false, true, kPaintPlacePicture, true);
    f.MouseMove({}, 1, 1);
    f.MouseDown(MouseButton::Left, {}, 1, 1);  // puts it down at (1, 1)
    EXPECT_EQ(getpixel(f.di, 1, 1), 0x0000FFu);
    EXPECT_EQ(getpixel(f.di, 2, 1), 0x00FF00u);
    EXPECT_EQ(MaskRows(f.seldib), ".....\n..#..\n.....\n");
    f.settings.tool = FrameTool::Select;
    Drag(f, {}, 2, 1, 3, 0);  // carried one right and one up
    EXPECT_EQ(getpixel(f.di, 2, 1), 0x0000FFu);
    EXPECT_EQ(getpixel(f.di, 2, 0), 0x0000FFu);
    EXPECT_EQ(getpixel(f.di, 3, 0), 0x00FF00u);
    EXPECT_EQ(MaskRows(f.seldib), "...#.\n.....\n.....\n");
}

TEST(ImageFrameUndo, ThreeLevelsAndAResize) {
    FrameFixture fx;
    ImageFrame& f = fx.frame;
    ASSERT_TRUE(f.LoadPicture(Flat(4, 4, 8, 0), u"t"));
    int zooms = 0;
    f.hooks.setZoom = [&](int32_t, int32_t) { ++zooms; };
    for (uint32_t v = 1; v <= 4; ++v) {
        f.SaveForUndo();
        setpixel(f.di, 0, 0, v);
    }
    EXPECT_EQ(f.CanUndo, 3);
    EXPECT_TRUE(f.changed);
    for (uint32_t v : {3u, 2u, 1u}) {
        f.LoadFromUndo();
        EXPECT_EQ(getpixel(f.di, 0, 0), v);
    }
    EXPECT_EQ(f.CanUndo, 0);
    f.LoadFromUndo();  // nothing left: the oldest state (0) was dropped
    EXPECT_EQ(getpixel(f.di, 0, 0), 1u);
    // A selected state, then a bigger picture: undo brings back size, mask and selection.
    setpixel(f.seldib, 1, 1, 1);
    f.UpdateSelddib();
    f.SaveForUndo();
    ASSERT_TRUE(f.ReplacePicture(Flat(9, 7, 8, 5)));
    EXPECT_EQ(DibWidth(f.seldib), 9);
    EXPECT_FALSE(f.selaktiv);
    f.LoadFromUndo();
    EXPECT_EQ(DibWidth(f.di), 4);
    EXPECT_EQ(DibWidth(f.seldib), 4);
    EXPECT_TRUE(f.selaktiv);
    EXPECT_EQ(zooms, 1);
    // A state without selection restored over a picture of another size gets a blank mask of its size.
    f.SelectNone();
    f.SaveForUndo();
    ASSERT_TRUE(f.ReplacePicture(Flat(2, 3, 8, 5)));
    f.LoadFromUndo();
    EXPECT_EQ(DibWidth(f.seldib), 4);
    EXPECT_EQ(DibHeight(f.seldib), 4);
    EXPECT_FALSE(f.selaktiv);
}

TEST(ImageFrameUndo, FloatingStateComesBack) {
    FrameFixture fx;
    ImageFrame& f = fx.frame;
    ASSERT_TRUE(f.LoadPicture(Flat(4, 4, 24, 0x111111), u"t"));
    setpixel(f.seldib, 1, 1, 1);
    f.UpdateSelddib();
    f.MakeSelectionDragable();
    ASSERT_TRUE(f.DragingNotFinished);
    f.SaveForUndo();
    f.FinishDraging();
    f.SelectNone();
    f.LoadFromUndo();
    EXPECT_TRUE(f.DragingNotFinished);
    EXPECT_TRUE(f.selaktiv);
    EXPECT_EQ(DibWidth(f.dragdi1), 1);
    EXPECT_NE(f.dragdi2.poi, nullptr);
}

TEST(ImageFrameZoom, StepsIndexesAndScrollLimits) {
    FrameFixture fx;
    ImageFrame& f = fx.frame;
    ASSERT_TRUE(f.LoadPicture(Flat(100, 80, 24, 0), u"pic"));
    f.view.clientWidth = 50;
    f.view.clientHeight = 40;
    // (zoom in steps from 1:1, zoomin, zoomout, zoom-box index)
    for (const auto& [steps, in, out, index] : std::vector<std::tuple<int, int, int, int>>{
             {1, 2, 1, 14}, {15, 16, 1, 0}, {16, 16, 1, 0}, {-1, 1, 2, 16}, {-15, 1, 16, 30}, {-20, 1, 16, 30}}) {
        f.SetZoomFactors(1, 1);
        for (int i = 0; i < std::abs(steps); ++i) (steps > 0 ? f.ZoomInAt(10, 10) : f.ZoomOutAt(10, 10));
        EXPECT_EQ(f.zoomin, in) << steps;
        EXPECT_EQ(f.zoomout, out) << steps;
        EXPECT_EQ(f.ZoomBoxIndex(), index) << steps;
    }
    // Zooming in at the bottom-right corner keeps each scroll position within its own range.
    f.SetZoomFactors(1, 1);
    f.ZoomInAt(99, 79);
    EXPECT_EQ(f.view.h, 200 - 50);
    EXPECT_EQ(f.view.v, 160 - 40);
    // Zooming in at 16:1 changes nothing but centres the clicked point.
    f.SetZoomFactors(16, 1);
    f.view.h = f.view.v = 0;
    f.ZoomInAt(16 * 30, 16 * 20);
    EXPECT_EQ(f.zoomin, 16);
    EXPECT_EQ(f.view.h, 16 * 30 - 25);
    EXPECT_EQ(f.view.v, 16 * 20 - 20);
    EXPECT_EQ(f.Caption(u"Editor"), u"Editor - pic [16:1]");
}

}  // namespace
}  // namespace halvora
