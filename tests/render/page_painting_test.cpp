// Page painting: the page box and its pixel size, the sheet of an invalid page, the turned
// outputs and the window of a large page.
#include "render_fixture.h"

#include "render/page_painter.h"

#include <gtest/gtest.h>

namespace halvora::testing {
namespace {

// A 3 x 2 picture whose pixels all differ: 0x000001 ... 0x000006 row by row.
QImage Asymmetric() {
    QImage img(3, 2, kWorkFormat);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) img.setPixel(x, y, 0xFF000000u | static_cast<uint32_t>(1 + y * 3 + x));
    return img;
}

TEST(PagePainting, TurnedOutputsMovePixelsByState) {
    struct Case {
        int state;
        int width, height;
        std::vector<uint32_t> rows;  // the turned picture's pixels, row by row
    };
    const Case cases[] = {
        {0, 3, 2, {1, 2, 3, 4, 5, 6}},
        {2, 2, 3, {4, 1, 5, 2, 6, 3}},  // 90 degrees clockwise: (x, y) -> (h - 1 - y, x)
        {3, 3, 2, {6, 5, 4, 3, 2, 1}},
        {1, 2, 3, {3, 6, 2, 5, 1, 4}},  // 270 degrees: (x, y) -> (y, w - 1 - x)
    };
    for (const Case& c : cases) {
        const QImage out = TurnForOutput(Asymmetric(), c.state);
        ASSERT_EQ(out.width(), c.width) << c.state;
        ASSERT_EQ(out.height(), c.height) << c.state;
        std::vector<uint32_t> got;
        for (int y = 0; y < out.height(); ++y)
            for (int x = 0; x < out.width(); ++x) got.push_back(out.pixel(x, y) & 0xFFFFFF);
        EXPECT_EQ(got, c.rows) << "state " << c.state;
    }
}

TEST(PagePainting, RotationStatesFollowRotate) {
    EXPECT_EQ(RotationState(0), 0);
    EXPECT_EQ(RotationState(90), 2);
    EXPECT_EQ(RotationState(180), 3);
    EXPECT_EQ(RotationState(270), 1);
    EXPECT_EQ(RotationState(-90), 1);
    EXPECT_EQ(RotationState(450), 2);
}

TEST(PagePainting, PixelSizesRoundHalvesToEven) {
    EXPECT_EQ(PagePixels(595, 1), 595);
    EXPECT_EQ(PagePixels(612, 150.0 / 72), 1275);
    EXPECT_EQ(PagePixels(0.5, 1), 0);
    EXPECT_EQ(PagePixels(1.5, 1), 2);
    EXPECT_EQ(PagePixels(2.5, 1), 2);
    EXPECT_EQ(PagePixels(-3, 1), 0);
}

TEST(PagePainting, CropBoxIsClippedToTheMediaBox) {
    TPageRec page;
    page.mediabox = {0, 0, 100, 200};
    page.cropbox = {-10, 20, 150, 180};
    page.croppresent = true;
    const TPageBox b = PageBoxOf(page);
    EXPECT_EQ(b.x1, 0);
    EXPECT_EQ(b.y1, 20);
    EXPECT_EQ(b.x2, 100);
    EXPECT_EQ(b.y2, 180);
    page.croppresent = false;
    EXPECT_EQ(PageBoxOf(page).y2, 200);
}

TEST(PagePainting, InvalidPageGivesAWhiteA4SheetAndNoPainting) {
    RenderDoc d("0 0 1 rg 0 0 100 100 re f");
    ASSERT_TRUE(d.opened);
    for (const double dpi : {72.0, 300.0}) {
        PaintPageResult r;
        const QImage img = d.Paint(dpi, 7, &r);
        EXPECT_FALSE(r.painted);
        ASSERT_EQ(img.width(), 595);
        ASSERT_EQ(img.height(), 841);
        EXPECT_EQ(PixelAt(img, 300, 400), 0xFFFFFFu);
    }
}

TEST(PagePainting, WidePageIsPaintedWhole) {
    RenderDoc d("1 0 0 rg 1990 4990 9 10 re f", "<<>>", {}, "0 0 1999 5000");
    ASSERT_TRUE(d.opened);
    PaintPageResult r;
    const QImage img = d.Paint(72, 1, &r);
    EXPECT_TRUE(r.painted);
    ASSERT_EQ(img.width(), 1999);
    ASSERT_EQ(img.height(), 5000);
    EXPECT_EQ(PixelAt(img, 1995, 5), 0xFF0000u);
    EXPECT_EQ(PixelAt(img, 1995, 20), 0xFFFFFFu);
}

TEST(PagePainting, ReenteredPaintingDoesNothing) {
    RenderDoc d("0 0 1 rg 0 0 100 100 re f");
    ASSERT_TRUE(d.opened);
    d.doc->flags.inpaint = true;
    PaintPageResult r;
    d.Paint(72, 1, &r);
    EXPECT_FALSE(r.painted);
    EXPECT_FALSE(r.paintagain);
}

TEST(PagePainting, WindowOfALargePageFollowsTheView) {
    struct Case {
        int state, x0, y0;
        QRect window;
    };
    // A page of 5000 x 4000 pixels in a paint box of 800 x 600.
    const Case cases[] = {
        {0, -100, -50, QRect(100, 50, 800, 600)},
        {0, 20, 30, QRect(0, 0, 800, 600)},
        {0, -4500, 0, QRect(4500, 0, 500, 600)},
        {3, -100, -50, QRect(4100, 3350, 800, 600)},
        {2, -100, -50, QRect(50, 3100, 600, 800)},
        {1, -100, -50, QRect(4350, 100, 600, 800)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PlaceLargePageWindow(5000, 4000, 800, 600, c.x0, c.y0, c.state), c.window)
            << "state " << c.state << " at " << c.x0 << ", " << c.y0;
    }
}

TEST(PagePainting, APartOfThePageHasThePixelsOfTheWhole) {
    RenderDoc d("1 0 0 rg 10 10 50 70 re f 0 0 1 RG 3 w 5 95 m 95 5 l S", "<<>>");
    ASSERT_TRUE(d.opened);
    const QImage whole = d.Paint(150);
    TBitmapPart part;
    NullViewHost host;
    PaintPageArgs args;
    args.dpi = 150;
    args.window = QRect(37, 64, 50, 40);
    ASSERT_TRUE(PaintPage(*d.doc, host, args, part).painted);
    EXPECT_EQ(part.startx, 37);
    EXPECT_EQ(part.starty, 64);
    const QImage expected = whole.copy(37, 64, 50, 40);
    int differing = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 50; ++x) differing += part.image.pixel(x, y) != expected.pixel(x, y);
    EXPECT_EQ(differing, 0);
}

}  // namespace
}  // namespace halvora::testing
