// The two-press page modes: the crop rectangle, crops of odd, even and all pages with one undo
// state per changed page, and the fine rotation by a drawn line.
#include "edit/gestures/page_gestures.h"

#include "edit/edit_fixture.h"
#include "edit/undo_states.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace halvora {
namespace {

using testing::EditFixture;

TEST(PageGestures, PressRectangleInPagePoints) {
    // 96 dpi at zoom 100 on a page 267 pixels high whose box starts at (10, 20).
    const PixelScale s{100, 96, 267};
    const TPageBox box{10, 20, 210, 220};
    const auto r = PressRectangle(s, box, {100, 40}, {20, 200});
    ASSERT_TRUE(r);
    EXPECT_FLOAT_EQ(r->x1, 10 + 15);
    EXPECT_FLOAT_EQ(r->x2, 10 + 75);
    EXPECT_FLOAT_EQ(r->y1, 20 + (266 - 200) * 0.75f);
    EXPECT_FLOAT_EQ(r->y2, 20 + (266 - 40) * 0.75f);
    // Two presses on one row or column make no crop box.
    EXPECT_FALSE(PressRectangle(s, box, {100, 40}, {100, 200}));
    EXPECT_FALSE(PressRectangle(s, box, {100, 40}, {20, 40}));
}

TEST(PageGestures, CropOfOddPagesOneUndoStateEachAndUndoGivesTheBoxesBack) {
    EditFixture f({"0 0 m 10 10 l S", "0 0 m 20 20 l S", "0 0 m 30 30 l S"});
    DocumentState& doc = f.doc();
    const std::string third = f.Content(3);
    const TPageBox crop{10, 10, 100, 150};
    EXPECT_EQ(ApplyPageCrop(doc, CropPages::Odd, crop), 2);
    EXPECT_TRUE(doc.pages[0].croppresent);
    EXPECT_FALSE(doc.pages[1].croppresent);
    EXPECT_TRUE(doc.pages[2].croppresent);
    EXPECT_FLOAT_EQ(doc.pages[2].cropbox.y2, 150);
    ASSERT_EQ(doc.undo.undopages, (std::vector<int32_t>{0, 2}));
    // Undo takes back page 3's crop, then page 1's; page 3 keeps its content.
    RckgngigmachenbiszumgespeichertenZustand1Click(doc);
    EXPECT_FALSE(doc.pages[2].croppresent);
    EXPECT_EQ(f.Content(3), third);
    RckgngigmachenbiszumgespeichertenZustand1Click(doc);
    EXPECT_FALSE(doc.pages[0].croppresent);

    EXPECT_EQ(ApplyPageCrop(doc, CropPages::Even, crop), 1);
    EXPECT_TRUE(doc.pages[1].croppresent);
    EXPECT_FALSE(doc.pages[0].croppresent);
    f.ShowPage(3);
    EXPECT_EQ(ApplyPageCrop(doc, CropPages::Current, crop), 1);
    EXPECT_TRUE(doc.pages[2].croppresent);
    EXPECT_FALSE(doc.pages[0].croppresent);
    EXPECT_EQ(ApplyPageCrop(doc, CropPages::All, crop), 3);
    EXPECT_TRUE(doc.pages[0].croppresent);
}

TEST(PageGestures, FineRotationFoldsTheLineIntoAQuarter) {
    struct Case {
        double degrees;
        float turn;
    };
    for (const Case& c : {Case{100, 10}, Case{30, 30}, Case{-60, 30}, Case{180, 0}, Case{-135, -45}, Case{0, 0}}) {
        const double a = c.degrees * std::numbers::pi / 180;
        const PixelPoint end{static_cast<int32_t>(std::lround(1000 * std::cos(a))),
                             static_cast<int32_t>(std::lround(1000 * std::sin(a)))};
        EXPECT_NEAR(FineRotationAngle({0, 0}, end), c.turn, 0.1) << c.degrees;
    }
}

TEST(PageGestures, FineRotationTurnsTheCurrentPageOnly) {
    EditFixture f({"0 0 m 100 0 l S", "0 0 m 100 0 l S"});
    DocumentState& doc = f.doc();
    const std::string before = f.Content(1);
    EXPECT_FALSE(ApplyFineRotation(doc, {50, 50}, {50, 50}));
    EXPECT_FALSE(ApplyFineRotation(doc, {0, 50}, {100, 50}));
    EXPECT_EQ(f.Content(1), before);
    ASSERT_TRUE(ApplyFineRotation(doc, {0, 0}, {100, 10}));
    EXPECT_NE(f.Content(1), before);
    EXPECT_EQ(f.Content(2), before);
}

}  // namespace
}  // namespace halvora
