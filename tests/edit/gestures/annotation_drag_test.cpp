// Dragging an annotation's handles: resize with mirroring, move, the form grid, line ends and
// vertices, the release over the page's records, and the arrow keys by page rotation.
#include "edit/gestures/annotation_drag.h"

#include "edit/gestures/handle_zones.h"
#include "model/page_record.h"

#include <gtest/gtest.h>

#include <limits>

namespace halvora {
namespace {

// 72 dpi at zoom 100: a pixel is a point, 72 to the inch.
AnnotationDragView View(int32_t dpi = 72) {
    AnnotationDragView v;
    v.dpi = dpi;
    return v;
}

// A box (1, 1)-(3, 2) inches: pixels 72 .. 216, 72 .. 144.
TComment Box(int32_t kind = kAnnotSquare) {
    TComment c;
    c.kind = kind;
    c.x1 = 1, c.y1 = 1, c.x2 = 3, c.y2 = 2;
    c.ox1 = c.x1, c.oy1 = c.y1, c.ox2 = c.x2, c.oy2 = c.y2;
    return c;
}

// The press as setdragmod finds it.
AnnotationDrag Press(const TComment& c, int32_t x, int32_t y, int32_t dpi = 72) {
    HandleView v;
    v.pointerTool = true;
    v.dpi = dpi;
    const AnnotationHandleHit h = setdragmod(v, &c, x, y);
    AnnotationDrag d;
    d.dragmod = h.dragmod;
    d.ausx = h.ausx, d.ausy = h.ausy;
    d.opointx = h.opointx, d.opointy = h.opointy, d.opointx2 = h.opointx2, d.opointy2 = h.opointy2;
    d.inknrtodrag = h.inknrtodrag;
    return d;
}

TEST(AnnotationDrag, CornerDraggedOverTheOppositeEdgeMirrors) {
    TComment c = Box();
    AnnotationDrag d = Press(c, 62, 62);  // the top-left handle
    ASSERT_EQ(d.dragmod, 1);
    // The new left edge 30 pixels right of the old right edge (216): a box 30 wide from 216.
    ASSERT_TRUE(dragit(c, d, View(), 216 + 30 - 10, 62));
    EXPECT_EQ(d.dragmod, 2);
    EXPECT_FLOAT_EQ(c.x1, 3);
    EXPECT_FLOAT_EQ(c.x2, 3 + 30 / 72.0f);
    EXPECT_FLOAT_EQ(c.y1, 1);
    // The drag goes on from the press: 10 pixels further right, the box is 40 wide from the same edge.
    ASSERT_TRUE(dragit(c, d, View(), 216 + 40 - 10, 62));
    EXPECT_EQ(d.dragmod, 2);
    EXPECT_FLOAT_EQ(c.x1, 3);
    EXPECT_FLOAT_EQ(c.x2, 3 + 40 / 72.0f);
    // And back over the edge it is the top-left handle again.
    ASSERT_TRUE(dragit(c, d, View(), 62 + 36, 62));
    EXPECT_EQ(d.dragmod, 1);
    EXPECT_FLOAT_EQ(c.x1, 1.5f);
    EXPECT_FLOAT_EQ(c.x2, 3);
}

TEST(AnnotationDrag, ResizeByEachHandleWithoutMovementKeepsTheBox) {
    for (const auto& [x, y] : std::initializer_list<std::pair<int32_t, int32_t>>{
             {62, 62}, {226, 62}, {62, 154}, {226, 154}, {144, 62}, {144, 154}, {62, 108}, {226, 108}}) {
        TComment c = Box();
        AnnotationDrag d = Press(c, x, y);
        ASSERT_GE(d.dragmod, 1);
        ASSERT_LE(d.dragmod, 8);
        ASSERT_TRUE(dragit(c, d, View(), x, y));
        EXPECT_FLOAT_EQ(c.x1, 1) << d.dragmod;
        EXPECT_FLOAT_EQ(c.y1, 1) << d.dragmod;
        EXPECT_FLOAT_EQ(c.x2, 3) << d.dragmod;
        EXPECT_FLOAT_EQ(c.y2, 2) << d.dragmod;
    }
}

TEST(AnnotationDrag, MoveKeepsTheSizeAndStaysReachable) {
    TComment c = Box();
    c.x2 = c.ox2 = 3.0001f;  // a width that no pixel count gives exactly
    const float width = c.x2 - c.x1;
    AnnotationDrag d = Press(c, 144, 108);
    ASSERT_EQ(d.dragmod, handle::kMove);
    ASSERT_TRUE(dragit(c, d, View(), 144 + 37, 108 - 5));
    EXPECT_FLOAT_EQ(c.x2 - c.x1, width);
    EXPECT_FLOAT_EQ(c.x1, 1 + 37 / 72.0f);
    // Far off the left and top: the right edge stops on the page's left edge, the bottom on its top.
    ASSERT_TRUE(dragit(c, d, View(), 144 - 1000, 108 - 1000));
    EXPECT_NEAR(c.x2, 0, 1e-3);
    EXPECT_NEAR(c.y2, 0, 1e-5);
}

TEST(AnnotationDrag, FormGridSnapsOnlyTheDraggedEdges) {
    TComment c = Box();
    c.x2 = c.ox2 = 3.03f;
    // At 100 dpi the box is 100 .. 303 pixels wide, its left handle at (90, 150).
    AnnotationDragView v = View(100);
    v.grid = true;
    v.gridwidth = 0.25f;
    AnnotationDrag d = Press(c, 90, 150, 100);
    ASSERT_EQ(d.dragmod, 7);
    // The left edge to 1.13 inches is written as 1.25; the other edges keep their values.
    ASSERT_TRUE(dragit(c, d, v, 90 + 13, 150));
    EXPECT_FLOAT_EQ(c.x1, 1.25f);
    EXPECT_FLOAT_EQ(c.x2, 3.03f);
    EXPECT_FLOAT_EQ(c.y1, 1);
    EXPECT_FLOAT_EQ(c.y2, 2);
}

TEST(AnnotationDrag, LineEndsAndVertices) {
    TComment line = Box(kAnnotLine);
    line.lline = {0, 0, 2, 1};  // from the box's top-left to its bottom-right
    AnnotationDrag d = Press(line, 72, 72);
    ASSERT_EQ(d.dragmod, handle::kLineStart);
    // The first end half an inch above and left of where it was: the box starts at the moved
    // point and both ends stay inside it.
    ASSERT_TRUE(dragit(line, d, View(), 72 - 36, 72 - 36));
    EXPECT_FLOAT_EQ(line.x1, 0.5f);
    EXPECT_FLOAT_EQ(line.y1, 0.5f);
    EXPECT_FLOAT_EQ(line.x2, 3);
    EXPECT_FLOAT_EQ(line.y2, 2);
    for (const float p : line.lline) EXPECT_GE(p, 0);
    EXPECT_FLOAT_EQ(line.lline[0], 0);
    EXPECT_FLOAT_EQ(line.lline[2], 2.5f);

    TComment ink = Box(kAnnotPolygon);
    *EditLists(ink).ink.Add() = {0.5f, 0.5f};
    *EditLists(ink).ink.Add() = {1.5f, 0.5f};
    AnnotationDrag v = Press(ink, 72 + 108, 72 + 36);
    ASSERT_EQ(v.dragmod, handle::kVertex);
    ASSERT_EQ(v.inknrtodrag, 1);
    ASSERT_TRUE(dragit(ink, v, View(), 72 + 108 + 36, 72 + 36));
    EXPECT_FLOAT_EQ(ListsOf(ink).ink[1].x, 2);
    EXPECT_FLOAT_EQ(ink.x1, 1);  // the box is recomputed at the release, not here
    v.inknrtodrag = 7;
    EXPECT_FALSE(dragit(ink, v, View(), 0, 0));
}

TEST(AnnotationDrag, AbsurdStartBoxesChangeNothing) {
    for (const float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), 1e30f}) {
        TComment c = Box();
        c.ox2 = bad;
        AnnotationDrag d;
        d.dragmod = 4;
        EXPECT_FALSE(dragit(c, d, View(), 300, 300));
        EXPECT_FLOAT_EQ(c.x2, 3);
    }
}

TEST(AnnotationDrag, ReleaseMovesEverySelectedAndScalesVerticesOfTheCurrent) {
    TPageRec page;
    for (int i = 0; i < 3; ++i) *AddNewComment(page.comments) = Box(kAnnotInk);
    page.comments[0].selected = page.comments[2].selected = true;
    page.acomment = 3;
    AnnotationDrag move = Press(page.comments[2], 144, 108);
    ASSERT_EQ(move.dragmod, handle::kMove);
    RememberStartBoxes(page);
    ASSERT_TRUE(EndAnnotationDrag(page, move, View(), 144 + 72, 108));
    EXPECT_FLOAT_EQ(page.comments[0].x1, 2);
    EXPECT_FLOAT_EQ(page.comments[1].x1, 1);
    EXPECT_FLOAT_EQ(page.comments[2].x1, 2);

    // A corner drag of an ink annotation scales its vertices with the box.
    TComment& ink = page.comments[2];
    *EditLists(ink).ink.Add() = {2, 1};
    RememberStartBoxes(page);
    AnnotationDrag corner = Press(ink, 226 + 72, 154);
    ASSERT_EQ(corner.dragmod, 4);
    ASSERT_TRUE(EndAnnotationDrag(page, corner, View(), 226 + 72 + 144, 154));
    EXPECT_FLOAT_EQ(ink.x2 - ink.x1, 4);
    EXPECT_FLOAT_EQ(ListsOf(ink).ink[0].x, 4);
    EXPECT_FLOAT_EQ(ListsOf(ink).ink[0].y, 1);
    // No current annotation: nothing to drag.
    page.acomment = 0;
    EXPECT_FALSE(EndAnnotationDrag(page, corner, View(), 0, 0));
}

TEST(AnnotationDrag, ArrowKeysFollowThePageRotation) {
    const float mm = 1 / 25.39995f;
    struct Case {
        ArrowKey key;
        int32_t rotation;
        float dx, dy;
    };
    for (const Case& k : {Case{ArrowKey::Up, 0, 0, -1}, Case{ArrowKey::Up, 90, -1, 0}, Case{ArrowKey::Up, 180, 0, 1},
                          Case{ArrowKey::Up, 270, 1, 0}, Case{ArrowKey::Down, 90, 1, 0}, Case{ArrowKey::Down, 270, -1, 0},
                          Case{ArrowKey::Left, 0, -1, 0}, Case{ArrowKey::Left, 90, 0, 1}, Case{ArrowKey::Left, 180, 1, 0},
                          Case{ArrowKey::Left, 270, 0, -1}, Case{ArrowKey::Right, 90, 0, -1},
                          Case{ArrowKey::Right, 270, 0, 1}}) {
        TComment c = Box();
        ASSERT_TRUE(ArrowKeyMove(c, k.key, k.rotation, false, View(), false));
        EXPECT_NEAR(c.x1, 1 + k.dx * mm, 1e-6) << static_cast<int>(k.key) << " " << k.rotation;
        EXPECT_NEAR(c.y1, 1 + k.dy * mm, 1e-6) << static_cast<int>(k.key) << " " << k.rotation;
        EXPECT_NEAR(c.x2 - c.x1, 2, 1e-6);
    }
    // Ctrl: one screen pixel; the grid: its width, the edges on the grid.
    TComment c = Box();
    ASSERT_TRUE(ArrowKeyMove(c, ArrowKey::Right, 0, true, View(), false));
    EXPECT_FLOAT_EQ(c.x1, 1 + 1 / 72.0f);
    AnnotationDragView grid = View();
    grid.grid = true;
    grid.gridwidth = 0.25f;
    c = Box();
    c.x1 = 1.1f;
    ASSERT_TRUE(ArrowKeyMove(c, ArrowKey::Right, 0, false, grid, false));
    EXPECT_FLOAT_EQ(c.x1, 1.25f);
    EXPECT_FLOAT_EQ(c.x2, 3.25f);
    // A form field whose position is fixed stays.
    TComment field = Box(kAnnotWidget);
    EXPECT_FALSE(ArrowKeyMove(field, ArrowKey::Down, 0, false, View(), true));
    EXPECT_FLOAT_EQ(field.y1, 1);
    EXPECT_TRUE(ArrowKeyMove(field, ArrowKey::Down, 0, false, View(), false));
}

}  // namespace
}  // namespace halvora
