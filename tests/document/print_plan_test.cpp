// The printing arithmetic on the cases that show each rule: the zoom's rounding and the stretch,
// the fit, the large-page limit, margins, turned pages, crop boxes and empty boxes.
#include "document/print_plan.h"

#include <gtest/gtest.h>

namespace halvora {
namespace {

TPageRec Page(TPageBox media, int32_t rotate = 0) {
    TPageRec p;
    p.mediabox = media;
    p.rotate = rotate;
    return p;
}

// A 600-dpi printer with an A4 sheet (4958 x 7017 pixels) and a 96-dpi screen.
constexpr PrintDevice kPrinter{600, 4958, 7017, 96};

TEST(PrintPlan, A4At150DpiOn600DpiPrinter) {
    const TOptions o;  // 150 dpi, 100 %, scale mode 0
    const PrintPagePlan plan = PlanPrintPage(o, kPrinter, Page({0, 0, 595, 842}));
    ASSERT_TRUE(plan.valid);
    EXPECT_DOUBLE_EQ(plan.zoom, 156.25);
    EXPECT_EQ(plan.renderzoom, 156);
    EXPECT_DOUBLE_EQ(plan.s, 4);
    EXPECT_EQ(plan.bitmapw, 1238);
    EXPECT_EQ(plan.bitmaph, 1751);
    EXPECT_EQ(plan.printedw, 4952);
    EXPECT_EQ(plan.printedh, 7004);
    EXPECT_EQ(plan.x, 0);
    EXPECT_EQ(plan.clip.right, 4958);
}

TEST(PrintPlan, FitModes) {
    struct Case {
        int32_t mode;
        bool physical;
        TPageBox box;
        double zoom;  // expected zoom before rounding
    };
    // F = 100 * 150 / 96 = 156.25; a page of 4958 x 7017 printer pixels fits exactly at 156.25.
    const Case cases[] = {
        {1, false, {0, 0, 595, 842}, 156.25 * 7017.0 / 7017},  // fills the height: AH/h = 7017/7017
        {1, false, {0, 0, 297.5, 421}, 156.25 * 2},            // half size doubles
        {2, false, {0, 0, 297.5, 421}, 156.25},               // small pages keep their size
        {2, false, {0, 0, 1190, 1684}, 156.25 / 2},            // large pages shrink
        {2, true, {0, 0, 1190, 1684}, 100.0 * 600 / 96 / 2},   // at the printer's resolution too
    };
    for (const Case& c : cases) {
        TOptions o;
        o.printscaletopage = c.mode;
        o.printusephysicalres = c.physical;
        const PrintPagePlan plan = PlanPrintPage(o, kPrinter, Page(c.box));
        EXPECT_NEAR(plan.zoom, c.zoom, c.zoom * 2e-3) << c.mode << " " << c.box.x2;
    }
}

TEST(PrintPlan, LargePagesAreRenderedSmallerAndStretchedMore) {
    TOptions o;
    o.printDPI = 96 * 3;  // zoom 300 on a 96-dpi screen
    const PrintPagePlan wide = PlanPrintPage(o, kPrinter, Page({0, 0, 2000, 500}));
    EXPECT_DOUBLE_EQ(wide.zoom, 250);
    EXPECT_DOUBLE_EQ(wide.s, 600.0 / 288 * 1.2);
    // The next page starts again from the settings.
    const PrintPagePlan normal = PlanPrintPage(o, kPrinter, Page({0, 0, 1000, 500}));
    EXPECT_DOUBLE_EQ(normal.zoom, 300);
    EXPECT_DOUBLE_EQ(normal.s, 600.0 / 288);
}

TEST(PrintPlan, MarginsOffsetsTurnedPagesAndBoxes) {
    TOptions o;
    o.printmarginx = o.printmarginy = 10;
    o.printmovex = 5;
    PrintPagePlan plan = PlanPrintPage(o, kPrinter, Page({0, 0, 595, 842}));
    EXPECT_EQ(plan.clip.left, 236);
    EXPECT_EQ(plan.clip.top, 236);
    EXPECT_EQ(plan.clip.right, 4958 - 472 + 236);
    EXPECT_EQ(plan.x, 354);  // 15 mm
    EXPECT_EQ(plan.y, 236);

    // A landscape page fits by its height as width.
    o = TOptions{};
    o.printscaletopage = 1;
    plan = PlanPrintPage(o, kPrinter, Page({0, 0, 842, 595}, 90));
    EXPECT_NEAR(plan.zoom, 156.25, 0.5);
    EXPECT_EQ(plan.printedw, plan.bitmaph * 4);

    // A crop box beyond the media box is lowered at its upper right only.
    TPageRec cropped = Page({0, 0, 500, 500});
    cropped.croppresent = true;
    cropped.cropbox = {-10, 20, 600, 700};
    const TPageBox b = PrintPageBox(cropped);
    EXPECT_EQ(b.x1, -10);
    EXPECT_EQ(b.y1, 20);
    EXPECT_EQ(b.x2, 500);
    EXPECT_EQ(b.y2, 500);

    // An empty box is not printed.
    EXPECT_FALSE(PlanPrintPage(TOptions{}, kPrinter, Page({0, 0, 0, 842})).valid);
    EXPECT_FALSE(PlanPrintPage(TOptions{}, kPrinter, Page({10, 10, 10, 10})).valid);
}

}  // namespace
}  // namespace halvora
