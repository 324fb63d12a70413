// Selecting, moving, deleting, copying, restacking and undoing text objects, and placing pictures.
#include "platform/headless_services.h"
#include "tools/scanned/page_blits.h"
#include "tools/scanned/scanned_page.h"
#include "scanned_fixture.h"

#include <gtest/gtest.h>

namespace halvora {
namespace {

using scanned_test::Page;
using scanned_test::Pixel;
using scanned_test::SamePixels;

// Three separate blobs: A (2x2 at 2,2), B (3x3 at 10,2), C (1x4 at 20,10); found bottom row first.
class ScannedEdits : public ::testing::Test {
protected:
    // Draws the three blobs and lets the page split them, so each test starts from real found
    // objects. C reaches the lowest row and so is index 0, which the undo and restacking tests
    // rely on. A fatal failure here keeps the test body from running, so the bodies may index the
    // list freely.
    void SetUp() override {
        std::vector<std::pair<int, int>> ink;
        for (int y = 2; y < 4; ++y)
            for (int x = 2; x < 4; ++x) ink.push_back({x, y});
        for (int y = 2; y < 5; ++y)
            for (int x = 10; x < 13; ++x) ink.push_back({x, y});
        for (int y = 10; y < 14; ++y) ink.push_back({20, y});
        ASSERT_TRUE(page.OpenFromdib(Page(32, 16, {235, 235, 235}, ink)));
        ASSERT_EQ(page.charobjs.size(), 3u);
    }
    // Finds an object by its top-left corner, since list order changes with restacking. The first
    // match wins: with a copy pasted exactly over its original, the original further back is
    // returned. 99 means not found; it must not be used as an index.
    size_t IndexAt(int x, int y) const {
        for (size_t i = 0; i < page.charobjs.size(); ++i)
            if (page.charobjs[i].x == x && page.charobjs[i].y == y) return i;
        return 99;
    }
    // Declared before the page, because members are initialised in declaration order and the page
    // is constructed with it.
    StderrMessageSink messages;
    ScannedPage page{messages, 3};
};

TEST_F(ScannedEdits, ClickPicksTheFrontmostAndModifiersAddOrRemove) {
    // Two overlapping objects: a copy of B pasted at B's place lies in front of it.
    page.charobjs[IndexAt(10, 2)].selected = true;
    page.Copy();
    page.PasteAt(10, 2);
    ASSERT_EQ(page.charobjs.size(), 4u);
    // A band with equal corners is a click. Pixel (11, 3) lies in both B and its copy, and only
    // index 3, the later in the list, may end up selected.
    page.SelectBand(11, 3, 11, 3, false, false);
    EXPECT_FALSE(page.charobjs[IndexAt(10, 2)].selected);
    EXPECT_TRUE(page.charobjs[3].selected);
    // Shift adds the frontmost one under another click; ctrl removes it.
    page.SelectBand(2, 2, 2, 2, true, false);
    EXPECT_TRUE(page.charobjs[IndexAt(2, 2)].selected);
    EXPECT_TRUE(page.charobjs[3].selected);
    page.SelectBand(2, 2, 2, 2, false, true);
    EXPECT_FALSE(page.charobjs[IndexAt(2, 2)].selected);
    EXPECT_TRUE(page.charobjs[3].selected);
}

TEST_F(ScannedEdits, BandSkipsLockedAndDeletedButSelectAllTakesThem) {
    page.charobjs[IndexAt(2, 2)].inbackground = true;
    page.charobjs[IndexAt(20, 10)].deleted = true;
    // The band covers the whole 32 x 16 page, so an object left out is left out for its state and
    // not for its place.
    page.SelectBand(0, 0, 31, 15, false, false);
    EXPECT_FALSE(page.charobjs[IndexAt(2, 2)].selected);
    EXPECT_FALSE(page.charobjs[IndexAt(20, 10)].selected);
    EXPECT_TRUE(page.charobjs[IndexAt(10, 2)].selected);
    page.SelectAll();
    for (const TCharObj& o : page.charobjs) EXPECT_TRUE(o.selected);
    // All three are selected at this point, so inverting must leave none.
    page.InvertSelection();
    EXPECT_FALSE(page.SomethingSelected());
}

TEST_F(ScannedEdits, DragMovesBySelectionInPicturePixelsAtTheZoom) {
    page.ZoomEd = 300;
    page.charobjs[IndexAt(10, 2)].selected = true;
    EXPECT_TRUE(page.PressOnSelection(31, 7));    // inside B's view rectangle 30..36
    // View point (60, 60) is picture pixel (20, 20) at this zoom, below the 16 rows of the page,
    // so it hits no object.
    EXPECT_FALSE(page.PressOnSelection(60, 60));
    // The view distance is divided by the zoom and cut towards zero, so B goes from (10, 2) to
    // (16, 0). Rounding down would give -3 for the vertical step.
    page.FinishDrag(31, 7, 31 + 20, 7 - 7);       // 20 / 3 -> 6, -7 / 3 -> -2
    EXPECT_NE(IndexAt(16, 0), 99u);
    EXPECT_EQ(page.anzundos(), 1);
    page.FinishDrag(40, 40, 40, 40);              // no movement still records a level
    EXPECT_EQ(page.anzundos(), 2);
    // MoveSelection takes picture pixels whatever the zoom: 16 - 10 = 6, where a drag of 10 view
    // pixels would move only 3.
    page.MoveSelection(-10, 0);                   // Ctrl+Left
    EXPECT_NE(IndexAt(6, 0), 99u);
}

TEST_F(ScannedEdits, MovingAnObjectMovesExactlyItsPixels) {
    const dib before = page.GetResultAsDIB();
    const size_t b = IndexAt(10, 2);
    page.charobjs[b].selected = true;
    page.MoveSelection(5, 7);
    const dib after = page.GetResultAsDIB();
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 32; ++x) {
            // The old and new places of B do not overlap, so each pixel falls into exactly one of
            // three cases: B's pixels shifted by (5, 7), the filled background where B was, or
            // unchanged.
            const bool wasB = x >= 10 && x < 13 && y >= 2 && y < 5;
            const bool isB = x >= 15 && x < 18 && y >= 9 && y < 12;
            if (isB) EXPECT_EQ(Pixel(after, x, y), Pixel(before, x - 5, y - 7)) << x << "," << y;
            else if (wasB) EXPECT_EQ(Pixel(after, x, y), Pixel(page.dibk, x, y)) << x << "," << y;
            else EXPECT_EQ(Pixel(after, x, y), Pixel(before, x, y)) << x << "," << y;
        }
}

TEST_F(ScannedEdits, TwentyOneUndoableActionsLeaveTwentyLevels) {
    page.charobjs[0].selected = true;
    // Each move records a level, and the 21st pushes out the oldest. Object 0 is C at x = 20, so
    // undoing the 20 kept levels stops at 21, the place after the first move.
    for (int i = 0; i < 21; ++i) page.MoveSelection(1, 0);
    EXPECT_EQ(page.anzundos(), 20);
    EXPECT_TRUE(page.changed);
    while (page.ReStoreFromUndo()) {
    }
    // The first move can no longer be undone.
    EXPECT_EQ(page.charobjs[0].x, 20 + 1);
    EXPECT_FALSE(page.ReStoreFromUndo());
}

TEST_F(ScannedEdits, DeleteHidesAndUndoBringsBack) {
    const dib before = page.GetResultAsDIB();
    page.SelectAll();
    page.DeleteSelection();
    // With every object deleted the result is the background picture alone, without any gaps left
    // by the text.
    EXPECT_TRUE(SamePixels(page.GetResultAsDIB(), page.dibk));
    for (const TCharObj& o : page.charobjs) EXPECT_FALSE(o.selected);
    ASSERT_TRUE(page.ReStoreFromUndo());
    EXPECT_TRUE(SamePixels(page.GetResultAsDIB(), before));
}

TEST_F(ScannedEdits, FrontAndBackReverseTheMovedObjects) {
    // A = index 1, B = index 2 in list order (A earlier).
    page.charobjs[1].selected = true;
    page.charobjs[2].selected = true;
    // The picture handles identify the objects after restacking, when their indices no longer do.
    const auto a = page.charobjs[1].dichar, b = page.charobjs[2].dichar, c = page.charobjs[0].dichar;
    // The selected objects go to the end of the list in reverse order: c, a, b becomes c, b, a.
    // The selection moves with them, so ToBack then takes b, a and puts a, b at the start.
    page.ToFront();
    EXPECT_EQ(page.charobjs[0].dichar, c);
    EXPECT_EQ(page.charobjs[1].dichar, b);
    EXPECT_EQ(page.charobjs[2].dichar, a);
    page.ToBack();  // reversed again, at the start
    EXPECT_EQ(page.charobjs[0].dichar, a);
    EXPECT_EQ(page.charobjs[1].dichar, b);
    EXPECT_EQ(page.charobjs[2].dichar, c);
    EXPECT_TRUE(page.charobjs[0].selected && page.charobjs[1].selected);
    // Restacking records no undo level, unlike moving or pasting.
    EXPECT_EQ(page.anzundos(), 0);
}

TEST_F(ScannedEdits, PasteSharesPicturesAndPlacesCopies) {
    page.charobjs[IndexAt(10, 2)].selected = true;
    page.Copy();
    page.Paste();
    page.Paste();
    ASSERT_EQ(page.charobjs.size(), 5u);
    // Paste puts the copy 10 pixels to the right of the copied object: 10 + 10 = 20.
    EXPECT_EQ(page.charobjs[3].x, 20);
    EXPECT_EQ(page.charobjs[4].x, 20);  // the same buffer twice: the same place
    EXPECT_EQ(page.charobjs[3].dichar, page.charobjs[IndexAt(10, 2)].dichar);
    EXPECT_TRUE(page.charobjs[4].selected);
    page.ZoomEd = 200;
    page.PasteAt(41, 9);  // view point -> picture (20, 4)
    EXPECT_EQ(page.charobjs.back().x, 20);
    EXPECT_EQ(page.charobjs.back().y, 4);
    EXPECT_EQ(page.anzundos(), 3);
}

TEST_F(ScannedEdits, LockingTakesObjectsOutOfTheSelection) {
    page.SelectAll();
    page.AddToBackground();
    EXPECT_FALSE(page.SomethingSelected());
    page.SelectBand(0, 0, 31, 15, false, false);
    EXPECT_FALSE(page.SomethingSelected());
    // Nothing is selected here, so unlocking cannot depend on the selection.
    page.FreeFromBackground();
    page.SelectBand(0, 0, 31, 15, false, false);
    EXPECT_EQ(std::count_if(page.charobjs.begin(), page.charobjs.end(), [](auto& o) { return o.selected; }), 3);
}

TEST(ScannedPicture, FitKeepsProportionsInTheBox) {
    struct Case {
        int pw, ph, w, h, fw, fh;
    };
    // Each row holds the picture size, the box size and the expected fit. For 10 x 40 in 50 x 25
    // the height is the limit: 10 * 25 / 40 = 6.25, cut to 6.
    const Case cases[] = {
        {200, 100, 50, 25, 50, 25}, {100, 100, 50, 25, 25, 25}, {10, 40, 50, 25, 6, 25},
        {1000, 1, 5, 5, 5, 1},  // far wider than the box: still one pixel high
        {1, 1000, 5, 5, 1, 5},
    };
    for (const Case& c : cases) {
        int32_t fw = 0, fh = 0;
        FitPicture(c.pw, c.ph, c.w, c.h, fw, fh);
        EXPECT_EQ(fw, c.fw) << c.pw << "x" << c.ph;
        EXPECT_EQ(fh, c.fh) << c.pw << "x" << c.ph;
    }
}

TEST(ScannedPicture, PlacedAtZoom200InEitherDirection) {
    StderrMessageSink messages;
    ScannedPage page(messages, 1);
    ASSERT_TRUE(page.OpenFromdib(Page(120, 80, {255, 255, 255}, {})));
    page.ZoomEd = 200;
    dib picture;
    ASSERT_TRUE(picture.Allocate(64, 64, 8));
    // Palette entry i is pure red of strength i, so the pixel value 200 can be recognised in the
    // result only if the palette was applied.
    for (int i = 0; i < 256; ++i) picture.SetPaletteEntry(i, static_cast<uint8_t>(i), 0, 0);
    std::memset(picture.poi, 200, static_cast<size_t>(picture.bytew) * 64);
    // 100 x 50 view pixels from bottom-right to top-left: a box of 50 x 25 picture pixels.
    page.InsertPic(120, 70, 20, 20, picture);
    ASSERT_EQ(page.charobjs.size(), 1u);
    const TCharObj& o = page.charobjs[0];
    EXPECT_EQ(o.x, 10);
    EXPECT_EQ(o.y, 10);
    EXPECT_LE(o.width(), 50);
    EXPECT_LE(o.height(), 25);
    // The square picture is limited by the box height of 25, so its width is 25 too and half of
    // the box stays empty.
    EXPECT_EQ(o.width(), 25);
    EXPECT_EQ(DibBitCount(*o.dichar), 8);  // keeps its depth
    EXPECT_EQ(page.anzundos(), 1);
    page.ZoomEd = 100;
    const dib result = page.GetResultAsDIB();
    EXPECT_EQ(Pixel(result, 10, 10), 0xC80000u);  // palette red 200 through the blits
    // A click without movement: a box of 1 x 1.
    page.InsertPic(30, 30, 30, 30, picture);
    EXPECT_EQ(page.charobjs[1].width(), 1);
    EXPECT_EQ(page.charobjs[1].height(), 1);
}

TEST(ScannedTurns, LeftThenResultHasTheOrientationHandedIn) {
    StderrMessageSink messages;
    ScannedPage page(messages, 1);
    std::vector<std::pair<int, int>> ink = {{1, 1}, {2, 1}, {3, 1}, {1, 2}};
    const dib source = Page(9, 5, {250, 250, 250}, ink);
    ASSERT_TRUE(page.OpenFromdib(source));
    ASSERT_TRUE(page.RotateLeft());
    // The rotation counts quarter turns to the right modulo 4, so one left turn from 0 gives 3.
    // The two right turns below go over 0 to 1.
    EXPECT_EQ(page.rotation, 3);
    EXPECT_EQ(page.width(), 5);
    EXPECT_EQ(page.height(), 9);
    // Left turn: (c, r) -> (r, W - 1 - c).
    EXPECT_EQ(Pixel(page.dicol, 1, 9 - 1 - 3), 0x101010u);
    // The result is turned back by the stored rotation, so it equals the source after any number
    // of turns.
    EXPECT_TRUE(SamePixels(page.GetResultAsDIB(), source));
    ASSERT_TRUE(page.RotateRight());
    ASSERT_TRUE(page.RotateRight());
    EXPECT_EQ(page.rotation, 1);
    EXPECT_TRUE(SamePixels(page.GetResultAsDIB(), source));
    ASSERT_TRUE(page.RotateRight());
    EXPECT_EQ(page.rotation, 2);
    EXPECT_TRUE(SamePixels(page.GetResultAsDIB(), source));
}

TEST(ScannedTurns, HiddenBackgroundShowsObjectsOnWhite) {
    StderrMessageSink messages;
    ScannedPage page(messages, 1);
    ASSERT_TRUE(page.OpenFromdib(Page(8, 8, {200, 180, 160}, {{3, 3}})));
    page.options.hideBackground = true;
    const dib r = page.GetResultAsDIB();
    // The source is (200, 180, 160) here; white shows that the background was replaced, while the
    // ink at (3, 3) keeps its own colour.
    EXPECT_EQ(Pixel(r, 0, 0), 0xFFFFFFu);
    EXPECT_EQ(Pixel(r, 3, 3), 0x101010u);
}

}  // namespace
}  // namespace halvora
