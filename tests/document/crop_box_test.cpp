// Crop boxes by margins, their removal, and the fit to the ink of a rendering.
#include "document/crop_box.h"
#include "model/document_state.h"
#include "platform/headless_services.h"

#include <gtest/gtest.h>

namespace halvora {
namespace {

class CropBoxTest : public ::testing::Test {
protected:
    TPageRec& AddPage(TPageBox box) {
        TPageRec* p = doc.pages.Add();
        p->mediabox = p->pagebox = box;
        return *p;
    }
    // A white picture of the page at one pixel per point with black rectangles (points from the
    // bottom-left corner, inclusive pixels).
    static dib Picture(int32_t w, int32_t h) {
        dib d;
        EXPECT_TRUE(d.Allocate(w, h, 24));
        for (int32_t y = 0; y < h; ++y) std::fill_n(d.poi + static_cast<size_t>(y) * d.bytew, 3 * w, 255);
        return d;
    }
    static void Ink(dib& d, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
        for (int32_t y = y1; y <= y2; ++y) std::fill_n(d.poi + static_cast<size_t>(y) * d.bytew + 3 * x1, 3 * (x2 - x1 + 1), 0);
    }

    HeadlessServices hs;
    DocumentState doc{hs.services()};
};

TEST_F(CropBoxTest, MarginsOnLetterPagesAndTheOneInchThatMustStay) {
    AddPage({0, 0, 612, 792});
    AddPage({0, 0, 500, 300});  // too small for 2 + 2 inch from top and bottom
    ASSERT_TRUE(ApplyCropMargins(doc, 1, {1, 1, 1, 1}));
    const TPageBox c = doc.pages[0].cropbox;
    EXPECT_EQ(c.x1, 72);
    EXPECT_EQ(c.y1, 72);
    EXPECT_EQ(c.x2, 540);
    EXPECT_EQ(c.y2, 720);
    EXPECT_TRUE(doc.pages[0].croppresent);
    EXPECT_TRUE(doc.flags.modifieddocument);
    EXPECT_EQ(doc.undo.undopages.size(), 1u);

    doc.flags.modifieddocument = false;
    EXPECT_FALSE(ApplyCropMargins(doc, 1, {4, 0, 4, 0}));  // 8 > 612 / 72 - 1 = 7.5
    EXPECT_EQ(doc.pages[0].cropbox.x1, 72);
    EXPECT_FALSE(doc.flags.modifieddocument);
    EXPECT_FALSE(ApplyCropMargins(doc, 3, {0, 0, 0, 0}));

    EXPECT_EQ(EditCropBoxApply(doc, 1, {0.5, 2, 0.5, 2, true}), 1);
    EXPECT_EQ(doc.pages[0].cropbox.y2, 792 - 144);
    EXPECT_FALSE(doc.pages[1].croppresent);
}

TEST_F(CropBoxTest, RemovedCropBoxShowsNoMarginsButKeepsItsValues) {
    TPageRec& p = AddPage({0, 0, 612, 792});
    ApplyCropMargins(doc, 1, {0.5, 0.25, 1, 2});
    const CropBoxValues m = CropMarginsOf(p);
    EXPECT_DOUBLE_EQ(m.left, 0.5);
    EXPECT_DOUBLE_EQ(m.top, 0.25);
    EXPECT_DOUBLE_EQ(m.right, 1);
    EXPECT_DOUBLE_EQ(m.bottom, 2);
    doc.flags.modifieddocument = false;
    ASSERT_TRUE(RemoveCropBox(doc, 1));
    EXPECT_TRUE(doc.flags.modifieddocument);
    EXPECT_FALSE(p.croppresent);
    EXPECT_EQ(p.cropbox.x1, 36);
    const CropBoxValues none = CropMarginsOf(p);
    EXPECT_EQ(none.left + none.top + none.right + none.bottom, 0);
}

TEST_F(CropBoxTest, WhiteMarginsFitTheInk) {
    TPageRec& p = AddPage({0, 0, 612, 792});
    // A line one row high, and an empty page, leave the box alone.
    dib line = Picture(612, 792);
    Ink(line, 100, 100, 200, 100);
    EXPECT_FALSE(RemoveWhiteMargins(doc, 1, line));
    EXPECT_FALSE(RemoveWhiteMargins(doc, 1, Picture(612, 792)));
    EXPECT_FALSE(p.croppresent);
    EXPECT_FALSE(doc.flags.modifieddocument);

    dib rect = Picture(612, 792);
    Ink(rect, 100, 100, 200, 300);
    ASSERT_TRUE(RemoveWhiteMargins(doc, 1, rect));
    EXPECT_TRUE(p.croppresent);
    EXPECT_TRUE(doc.flags.modifieddocument);
    EXPECT_NEAR(p.cropbox.x1, 612.0 * 100 / 611, 1e-3);
    EXPECT_NEAR(p.cropbox.y1, 792.0 * 100 / 791, 1e-3);
    EXPECT_NEAR(p.cropbox.x2, 612 - 612.0 * 411 / 611, 1e-3);
    EXPECT_NEAR(p.cropbox.y2, 792 - 792.0 * 491 / 791, 1e-3);

    // A crop box already there is narrowed within itself.
    TPageRec& q = AddPage({0, 0, 612, 792});
    q.croppresent = true;
    q.cropbox = {100, 100, 400, 500};
    dib inner = Picture(300, 400);
    Ink(inner, 0, 0, 299, 199);
    ASSERT_TRUE(RemoveWhiteMargins(doc, 2, inner));
    EXPECT_EQ(q.cropbox.x1, 100);
    EXPECT_EQ(q.cropbox.x2, 400);
    EXPECT_NEAR(q.cropbox.y2, 500 - 400.0 * 200 / 399, 1e-3);

    // A crop box beyond the media box: the picture shows the media box only, so the fit is
    // counted in that, not in the larger box as written.
    TPageRec& r = AddPage({0, 0, 306, 396});
    r.croppresent = true;
    r.cropbox = {0, 0, 612, 792};
    dib left = Picture(306, 396);
    Ink(left, 0, 0, 152, 395);
    ASSERT_TRUE(RemoveWhiteMargins(doc, 3, left));
    EXPECT_EQ(r.cropbox.x1, 0);
    EXPECT_EQ(r.cropbox.y1, 0);
    EXPECT_NEAR(r.cropbox.x2, 306 - 306.0 * 153 / 305, 1e-3);
    EXPECT_EQ(r.cropbox.y2, 396);
}

}  // namespace
}  // namespace halvora
