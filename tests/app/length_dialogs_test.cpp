// The rules of the length dialogs: presets in either unit, the aspect ratio, the predefined sizes
// and page setup kept in the options, and the page setup preview's geometry.
#include "app/dialogs/length_dialogs.h"
#include "foundation/options_file.h"

#include <gtest/gtest.h>

namespace halvora {
namespace {

TEST(PagePresets, WholeMillimetresOrConvertedInches) {
    struct Case {
        PaperPreset preset;
        LengthUnit unit;
        double width, height, tolerance;
    };
    for (const Case& c : {Case{PaperPreset::Letter, LengthUnit::Millimetre, 216, 279, 0},
                          Case{PaperPreset::Letter, LengthUnit::Inch, 8.5, 11, 0},
                          Case{PaperPreset::Legal, LengthUnit::Inch, 8.5, 14, 0},
                          Case{PaperPreset::A4, LengthUnit::Millimetre, 210, 297, 0},
                          Case{PaperPreset::A4, LengthUnit::Inch, 8.2677, 11.6929, 5e-5},
                          Case{PaperPreset::A2, LengthUnit::Inch, 420 / 25.39995, 594 / 25.39995, 1e-12}}) {
        const PaperSize size = PresetSize(c.preset, c.unit);
        EXPECT_NEAR(size.width, c.width, c.tolerance) << static_cast<int>(c.preset);
        EXPECT_NEAR(size.height, c.height, c.tolerance) << static_cast<int>(c.preset);
    }
}

TEST(PagePresets, PresetClearsMaintainAspect) {
    PageBox box{100, 50, 0, 0, true};
    ApplyPreset(box, PaperPreset::A5, LengthUnit::Millimetre);
    EXPECT_EQ(box, (PageBox{148, 210, 0, 0, false}));
}

TEST(PagePresets, AspectFollowsThePageAsShown) {
    // A 200 x 100 page: typing 50 for the width gives 25 for the height, and back.
    EXPECT_EQ(AspectPartner(50, 200, 100), 25.0);
    EXPECT_EQ(AspectPartner(25, 100, 200), 50.0);
    EXPECT_FALSE(AspectPartner(50, 0, 100));
}

TEST(LengthOptions, PredefinedSizesAndPageSetupRoundTrip) {
    TOptions options;
    PredefinedSizes sizes = PredefinedSizesOf(options);
    EXPECT_EQ(sizes.inches[0], options.predefwidthform);
    EXPECT_EQ(sizes.inches[11], options.predefheightother);
    for (size_t i = 0; i < sizes.inches.size(); ++i) sizes.inches[i] = static_cast<float>(i) + 0.5f;
    StorePredefinedSizes(options, sizes);
    EXPECT_EQ(options.predefheightstamp, 9.5f);
    EXPECT_EQ(PredefinedSizesOf(options), sizes);

    PageSetupValues setup{300, true, PrintScaleMode::Percent, 80, 1, 2, 3, 4};
    StorePageSetup(options, setup);
    EXPECT_EQ(PageSetupOf(options), setup);
}

TEST(PageSetupPreview, PortraitPaperInAWideBoxIsLimitedByTheHeight) {
    // Letter at 600 dpi: 5100 x 6600 printer pixels; a 400 x 200 box.
    const PrinterPage printer{600, 5100, 6600};
    PageSetupValues v;
    const auto p = PageSetupPreviewGeometry(400, 200, printer, 8.5, 11, v);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->paper.height, 192);
    EXPECT_EQ(p->paper.width, 5100 * 200 / 6600);
    EXPECT_EQ(p->paper.x, (400 - (p->paper.width + 8)) / 2 + 4);
    EXPECT_EQ(p->paper.y, 4);
    // The page fills the paper when it is the paper's size.
    EXPECT_EQ(p->picture, (PreviewRect{p->paper.x, 4, p->paper.width, 192}));
}

TEST(PageSetupPreview, MarginsMovesAndPercentScale) {
    const PrinterPage printer{100, 800, 1000};  // 8 x 10 inches
    PageSetupValues v;
    v.scaleMode = PrintScaleMode::Percent;
    v.scale = 50;
    v.marginX = v.marginY = 25.39995;  // one inch
    v.moveX = 2 * 25.39995;
    // A tall box: the paper is the box's width less 8 wide and 1000 x 208 / 800 high.
    const auto p = PageSetupPreviewGeometry(208, 400, printer, 8, 10, v);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->paper, (PreviewRect{4, 70, 200, 260}));
    // One inch is 25 preview pixels across and 26 down.
    EXPECT_EQ(p->clip, (PreviewRect{4 + 25 + 1, 70 + 26 + 1, 150 - 2, 208 - 2}));
    EXPECT_EQ(p->picture, (PreviewRect{4 + 25 + 50, 70 + 26, 100, 130}));
    // Fitting large pages leaves a small picture at its size.
    v.scaleMode = PrintScaleMode::FitLargePages;
    v.scale = 100;
    EXPECT_EQ(PageSetupPreviewGeometry(208, 400, printer, 4, 5, v)->picture.width, 100);
    // A printer without a page has no preview.
    EXPECT_FALSE(PageSetupPreviewGeometry(208, 400, PrinterPage{}, 8, 10, v));
}

TEST(SmallCommands, PowersOfTwo) {
    EXPECT_EQ(zweihoch(-3), 1);
    EXPECT_EQ(zweihoch(0), 1);
    EXPECT_EQ(zweihoch(10), 1024);
    EXPECT_EQ(zweihoch(40), int64_t{1} << 40);
    EXPECT_EQ(zweihoch(1000), int64_t{1} << 62);
}

}  // namespace
}  // namespace halvora
