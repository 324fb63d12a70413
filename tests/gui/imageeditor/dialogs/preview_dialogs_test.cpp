// The adjustment dialogs with a preview, used as the menu commands show them.
#include "editor_fixture.h"

#include "gui/imageeditor/dialogs/preview_dialogs.h"
#include "imageeditor/colour_filters.h"
#include "imageeditor/geometry.h"
#include "imageeditor/hsl_colour.h"

#include <QDoubleSpinBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>

#include <gtest/gtest.h>

#include <functional>

namespace halvora::testing {
namespace {

// Drives the image editor's adjustment dialogs through their menu commands, either previewing two
// value sets and cancelling, or previewing one set, changing to the other and pressing OK. The
// outcome is compared with the picture state from before the command, or with a second fixture on
// which the engine calls ran directly. Each WhenShown callback is set up before Run, because it
// fills in and closes the dialog that the command opens. Further tests cover kept values, a curve
// strength of zero, the colorize swatch and the perspective outline.
void Click(QDialog& dialog, const char* button) {
    auto* b = dialog.findChild<QPushButton*>(button);
    ASSERT_NE(b, nullptr) << button;
    b->click();
}

// One preview command: how to set two different value sets in its dialog, and the engine call
// that the second set means.
struct PreviewCase {
    const char16_t* caption;
    int bits;
    // The two sets give different values to each control they touch, so a result left over from
    // set 0 cannot pass for set 1.
    std::function<void(QDialog&, int)> set;  // value set 0 or 1
    // Gets the frame to change and a picture taken before the call. Only the perspective and curve
    // cases use the second argument, as the source they read from.
    std::function<void(ImageFrame&, const dib&)> expected;
};

void Slider(QDialog& d, const char* name, int v) { d.findChild<QSlider*>(name)->setValue(v); }

std::vector<PreviewCase> Cases() {
    return {
        {u"Brightness, contrast and saturation...", 24,
         [](QDialog& d, int k) {
             Slider(d, "TrackBar1", k ? 40 : -30);
             Slider(d, "TrackBar2", k ? 150 : 80);
             Slider(d, "TrackBar3", k ? -50 : 20);
         },
         [](ImageFrame& f, const dib&) {
             Helligkeit(f, 40);
             Kontrast(f, 150);
             Saettigung(f, -50);
         }},
        {u"Brightness, contrast and saturation...", 8,
         [](QDialog& d, int k) { Slider(d, "TrackBar1", k ? 60 : -60); },
         [](ImageFrame& f, const dib&) {
             Helligkeit(f, 60);
             // The contrast and saturation bars are not moved in this case, so 100 and 0 are the
             // dialog's start values.
             Kontrast(f, 100);
             Saettigung(f, 0);
         }},
        {u"Colorize...", 4, [](QDialog& d, int k) { Slider(d, "TrackBar1", k ? 30 : 200); },
         [](ImageFrame& f, const dib&) { Colorize(f, 30, 128); }},
        {u"Red/green/blue...", 24,
         [](QDialog& d, int k) {
             Slider(d, "TrackBar1", k ? 50 : -50);
             Slider(d, "TrackBar3", k ? -20 : 70);
         },
         [](ImageFrame& f, const dib&) { RedGreenBlue(f, 50, 0, -20); }},
        {u"Highlight, midtone, shadow...", 8, [](QDialog& d, int k) { Slider(d, "TrackBar2", k ? 90 : 180); },
         [](ImageFrame& f, const dib&) { HighMidShadow(f, 255, 90, 0); }},
        {u"Gamma correction...", 24,
         [](QDialog& d, int k) { d.findChild<QDoubleSpinBox*>("GammaEdit")->setValue(k ? 0.6 : 3.0); },
         [](ImageFrame& f, const dib&) { Gamma(f, 0.6); }},
        {u"Perspective...", 24,
         [](QDialog& d, int k) {
             d.findChild<QSpinBox*>("StarkEd2")->setValue(k ? -40 : 70);
             // Set 1 picks the vertical direction, which is the false in the expected call; the
             // true after it belongs to a choice that neither set touches.
             d.findChild<QRadioButton*>(k ? "VertCheck" : "HorzCheck")->setChecked(true);
         },
         [](ImageFrame& f, const dib& from) { Perspektive(f, from, -40, false, true); }},
        {u"Curve...", 24,
         [](QDialog& d, int k) {
             d.findChild<QDoubleSpinBox*>("StarkED2")->setValue(k ? 0.5 : 2.5);
             // HorzCheck corresponds to true, false in the expected call. With no direction
             // chosen, the curve test further down expects true, true.
             d.findChild<QRadioButton*>(k ? "HorzCheck" : "BothCheck")->setChecked(true);
         },
         [](ImageFrame& f, const dib& from) { Woelben(f, from, 0.5, true, false); }},
    };
}

class PreviewCommands : public ::testing::TestWithParam<size_t> {
protected:
    // The dialogs keep their values from one use to the next, even after Cancel. Without this
    // removal the contrast of 150 from the first case would still be set in the 8 bit case, which
    // expects 100.
    void SetUp() override { EditorStorage()->remove("ImageEditor"); }
};

TEST_P(PreviewCommands, PreviewsThenCancelLeaveThePictureAndNoUndo) {
    const PreviewCase c = Cases()[GetParam()];
    EditorFixture fx(Patterned(23, 17, c.bits));
    const PictureState before = StateOf(fx.frame.di);
    bool previewed = false;
    WhenShown<QDialog>([&](QDialog& d) {
        c.set(d, 0);
        Click(d, "VschauBitBtn4");
        c.set(d, 1);
        Click(d, "VschauBitBtn4");
        // Has to be read before Cancel is clicked, since Cancel puts the old picture back and the
        // difference would be gone.
        previewed = !(StateOf(fx.frame.di) == before);
        Click(d, "CancelBitBtn2");
    });
    ASSERT_TRUE(fx.Run(c.caption));
    EXPECT_TRUE(previewed) << "the preview shows on the picture";
    EXPECT_EQ(StateOf(fx.frame.di), before);
    EXPECT_EQ(fx.frame.CanUndo, 0);
}

TEST_P(PreviewCommands, OkAppliesTheCurrentValuesWithOneUndoLevel) {
    const PreviewCase c = Cases()[GetParam()];
    EditorFixture fx(Patterned(23, 17, c.bits));
    const PictureState before = StateOf(fx.frame.di);
    EditorFixture expected(Patterned(23, 17, c.bits));
    // Taken before the engine call, because that call changes the frame it is given.
    const dib copy = expected.frame.di;
    c.expected(expected.frame, copy);

    WhenShown<QDialog>([&](QDialog& d) {
        c.set(d, 0);
        Click(d, "VschauBitBtn4");
        c.set(d, 1);  // changed after the preview: OK applies these
        Click(d, "OkBitBtn1");
    });
    ASSERT_TRUE(fx.Run(c.caption));
    // The expected frame saw the engine calls once, on the untouched picture. A match therefore
    // shows that OK works from the original and not on top of the preview of set 0.
    EXPECT_EQ(StateOf(fx.frame.di), StateOf(expected.frame.di));
    EXPECT_EQ(fx.frame.CanUndo, 1);
    // The single undo level must hold the picture from before the preview; had it been saved after
    // the preview, this would bring back the result of set 0.
    fx.frame.LoadFromUndo();
    EXPECT_EQ(StateOf(fx.frame.di), before);
}

// Range leaves out its end, so the parameters are exactly the valid indices of Cases(). A case
// added there runs in both tests with no change here.
INSTANTIATE_TEST_SUITE_P(All, PreviewCommands, ::testing::Range(size_t{0}, Cases().size()));

TEST(PreviewDialogs, ValuesAreKeptBetweenUsesAndResetRestoresTheStart) {
    EditorStorage()->remove("ImageEditor");
    EditorFixture fx(Patterned(8, 8, 24));
    WhenShown<QDialog>([&](QDialog& d) {
        Slider(d, "TrackBar1", 33);
        Click(d, "CancelBitBtn2");
    });
    fx.Run(u"Red/green/blue...");
    int shown = 0, afterReset = 0;
    WhenShown<QDialog>([&](QDialog& d) {
        // The first use was cancelled, yet its 33 must show up here: the dialog keeps its values
        // however it is closed.
        shown = d.findChild<QSlider*>("TrackBar1")->value();
        Click(d, "BackseTBitBtnXP3");
        afterReset = d.findChild<QSlider*>("TrackBar1")->value();
        Click(d, "CancelBitBtn2");
    });
    fx.Run(u"Red/green/blue...");
    EXPECT_EQ(shown, 33);
    EXPECT_EQ(afterReset, 0);
}

TEST(PreviewDialogs, CurveStrengthZeroIsTakenAsOneHundredth) {
    EditorStorage()->remove("ImageEditor");
    EditorFixture fx(Patterned(20, 20, 24));
    EditorFixture expected(Patterned(20, 20, 24));
    const dib copy = expected.frame.di;
    Woelben(expected.frame, copy, 0.01, true, true);
    // A value the field is not expected to show, so the check on 0.01 fails if the callback never
    // runs.
    double shown = -1;
    WhenShown<QDialog>([&](QDialog& d) {
        auto* edit = d.findChild<QDoubleSpinBox*>("StarkED2");
        edit->setValue(0);
        Click(d, "VschauBitBtn4");
        // Read after the preview click, which is when the dialog replaces the 0 in its field; OK
        // then applies the same 0.01.
        shown = edit->value();
        Click(d, "OkBitBtn1");
    });
    fx.Run(u"Curve...");
    EXPECT_DOUBLE_EQ(shown, 0.01);
    EXPECT_EQ(StateOf(fx.frame.di), StateOf(expected.frame.di));
}

TEST(PreviewDialogs, ColorizeSwatchFollowsBothTrackBars) {
    EditorFixture fx(Patterned(4, 4, 24));
    TColizeForm form(fx.frame, nullptr);
    const RGBColour start = HueSatLumToRGB(128, 128, 128);
    EXPECT_EQ(form.SwatchColour(), QColor(start.red, start.green, start.blue));
    form.TrackBar1->setValue(10);
    form.TrackBar2->setValue(250);
    // The two bars supply the first two arguments, while the third stays at 128 as it was at the
    // start.
    const RGBColour moved = HueSatLumToRGB(10, 250, 128);
    EXPECT_EQ(form.SwatchColour(), QColor(moved.red, moved.green, moved.blue));
}

TEST(PreviewDialogs, PerspectiveOutlines) {
    struct Row {
        int w, h, s;
        bool horizontal, perspective;
        // Compared element by element, so the order of the corners counts as well as their places.
        // Points may lie outside the picture.
        std::array<QPoint, 4> outline;
    };
    // At strength 50 the perspective shortens one edge to half: 80 high leaves 40, so the right
    // edge runs from 20 to 59. A negative strength shortens the opposite edge, and -100 brings its
    // ends together in the middle, at 50 and 49. A skew keeps the edge lengths and moves opposite
    // edges apart: 100 wide at 50 puts the top 25 to the right and the bottom 25 to the left.
    const Row rows[] = {
        {100, 80, 50, true, true, {QPoint(99, 20), QPoint(0, 0), QPoint(0, 79), QPoint(99, 59)}},
        {100, 80, -50, true, true, {QPoint(0, 20), QPoint(99, 0), QPoint(99, 79), QPoint(0, 59)}},
        {100, 80, 50, false, true, {QPoint(25, 79), QPoint(0, 0), QPoint(99, 0), QPoint(74, 79)}},
        {100, 80, -100, false, true, {QPoint(50, 0), QPoint(0, 79), QPoint(99, 79), QPoint(49, 0)}},
        {100, 80, 50, true, false, {QPoint(25, 0), QPoint(125, 0), QPoint(75, 79), QPoint(-25, 79)}},
        {100, 80, -50, false, false, {QPoint(0, -20), QPoint(0, 60), QPoint(99, 100), QPoint(99, 20)}},
        {100, 80, 0, true, true, {QPoint(99, 0), QPoint(0, 0), QPoint(0, 79), QPoint(99, 79)}},
    };
    for (const Row& r : rows)
        EXPECT_EQ(PerspectiveOutline(r.w, r.h, r.s, r.horizontal, r.perspective), r.outline)
            << r.s << (r.horizontal ? " horizontal" : " vertical") << (r.perspective ? " perspective" : " skew");
}

TEST(PreviewDialogs, PerspectiveBoxDrawsTheOutlineOfTheStrength) {
    EditorFixture fx(Patterned(4, 4, 24));
    TPerspForm form(fx.frame, nullptr);
    // Each of the two strength controls must follow the other, so one is set and the other read,
    // in both directions.
    form.StarkED1->setValue(50);
    EXPECT_EQ(form.StarkEd2->value(), 50);
    form.StarkEd2->setValue(-20);
    EXPECT_EQ(form.StarkED1->value(), -20);
    form.StarkEd2->setValue(50);
    const QImage drawn = form.findChild<QWidget*>("PaintBox1")->grab().toImage();
    // The outline below is computed for 100 by 80, so the grabbed box must have just that size for
    // its corners to match pixels.
    ASSERT_EQ(drawn.size(), QSize(100, 80));
    const QRgb black = qRgb(0, 0, 0);
    for (const QPoint p : PerspectiveOutline(100, 80, 50, true, true)) EXPECT_EQ(drawn.pixel(p), black) << p.x() << "," << p.y();
    EXPECT_NE(drawn.pixel(99, 5), black);  // above the slanted corner
}

}  // namespace
}  // namespace halvora::testing
