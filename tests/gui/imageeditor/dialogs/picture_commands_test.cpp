// The picture and effect commands with their dialogs, judged on the frame's picture and undo.
#include "editor_fixture.h"

#include "gui/imageeditor/dialogs/picture_dialogs.h"
#include "imageeditor/colour_filters.h"
#include "imageeditor/effects.h"
#include "imageeditor/geometry.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

#include <gtest/gtest.h>

namespace halvora::testing {
namespace {

// Runs the picture and effect commands by caption and checks the frame they leave behind. A test
// sets up a WhenShown callback that fills in the dialog and accepts or rejects it, then calls Run,
// then compares size, pixels and undo count with a direct engine call or an earlier copy.
// Comparing with a second fixture works because Patterned gives the same pixels for the same
// arguments. Several dialogs store their choices, so tests that need defaults remove the
// "ImageEditor" settings before running.
void Ok(QDialog& d) { d.accept(); }

TEST(CanvasSize, OpensCentredAtTheSmallestSizeAndPlacesThePicture) {
    EditorStorage()->remove("ImageEditor");
    EditorFixture fx(Patterned(100, 100, 24));
    const dib old = fx.frame.di;
    fx.frame.setcol2(0x00FF00);
    int shown[4] = {};
    WhenShown<TCanvasSForm>([&](TCanvasSForm& d) {
        shown[0] = d.BreitEdit->value();
        shown[1] = d.HochEdit->value();
        shown[2] = d.LeftEdit->value();
        shown[3] = d.TopEdit->value();
        Ok(d);
    });
    ASSERT_TRUE(fx.Run(u"Canvas size..."));
    // The 100 x 100 picture is below the smallest canvas, so the dialog offers 320 x 200. Centring
    // gives (320 - 100) / 2 = 110 and (200 - 100) / 2 = 50.
    EXPECT_EQ(shown[0], 320);
    EXPECT_EQ(shown[1], 200);
    EXPECT_EQ(shown[2], 110);
    EXPECT_EQ(shown[3], 50);
    ASSERT_EQ(DibWidth(fx.frame.di), 320);
    ASSERT_EQ(DibHeight(fx.frame.di), 200);
    // The picture covers 110 to 209 across and 50 to 149 down. Its two opposite corners and the
    // pixels just outside them pin the placement, the outside ones showing the colour given to
    // setcol2.
    EXPECT_EQ(getpixel(fx.frame.di, 110, 50), getpixel(old, 0, 0));
    EXPECT_EQ(getpixel(fx.frame.di, 209, 149), getpixel(old, 99, 99));
    EXPECT_EQ(getpixel(fx.frame.di, 109, 50), 0x00FF00u);
    EXPECT_EQ(getpixel(fx.frame.di, 210, 149), 0x00FF00u);
    EXPECT_EQ(DibWidth(fx.frame.seldib), 320) << "the mask follows the new size";
    EXPECT_EQ(fx.frame.CanUndo, 1);
    fx.frame.LoadFromUndo();
    EXPECT_EQ(StateOf(fx.frame.di), StateOf(old));
}

TEST(CanvasSize, CentringFollowsTheSizeWhileOnAndCancelChangesNothing) {
    EditorStorage()->remove("ImageEditor");
    // This picture is larger than the smallest canvas, so both offsets start from 0.
    EditorFixture fx(Patterned(400, 300, 8));
    const PictureState before = StateOf(fx.frame.di);
    WhenShown<TCanvasSForm>([&](TCanvasSForm& d) {
        d.BreitEdit->setValue(501);
        EXPECT_EQ(d.LeftEdit->value(), 50) << "(501 - 400) / 2 rounds half to even";
        d.ZentVCheck->setChecked(false);
        // With centring on, (400 - 300) / 2 would move the top to 50; it has to stay at 0.
        d.HochEdit->setValue(400);
        EXPECT_EQ(d.TopEdit->value(), 0);
        d.reject();
    });
    fx.Run(u"Canvas size...");
    EXPECT_EQ(StateOf(fx.frame.di), before);
    EXPECT_EQ(fx.frame.CanUndo, 0);
}

TEST(ResizeDialog, KeepsTheRatioBothWays) {
    EditorStorage()->remove("ImageEditor");
    TResizeForm form(nullptr, 640, 480, true);
    form.show();
    form.BreitEdit->setValue(320);
    EXPECT_EQ(form.HochEdit->value(), 240);
    // The ratio also works from height to width: 100 * 640 / 480 = 133.3, shown as 133.
    form.HochEdit->setValue(100);
    EXPECT_EQ(form.BreitEdit->value(), 133);
    form.SverhCheck->setChecked(false);
    // With the ratio off the height keeps its 100; at 4 : 3 it would have become about 38.
    form.BreitEdit->setValue(50);
    EXPECT_EQ(form.HochEdit->value(), 100);
    form.reject();
}

TEST(ResizeCommand, InstallsThePictureOfTheNewSizeWithOneUndo) {
    EditorStorage()->remove("ImageEditor");
    EditorFixture fx(Patterned(40, 30, 24));
    EditorFixture expected(Patterned(40, 30, 24));
    const dib resized = Resize(expected.frame, 20, 15, true);
    WhenShown<TResizeForm>([&](TResizeForm& d) {
        // Only the width is entered. The height of 15 used for the expected picture must follow
        // from 30 * 20 / 40, which needs the ratio to be on by default.
        d.BreitEdit->setValue(20);
        Ok(d);
    });
    fx.Run(u"Resize...");
    EXPECT_EQ(StateOf(fx.frame.di), StateOf(resized));
    EXPECT_EQ(fx.frame.CanUndo, 1);
}

TEST(AddBorders, SymmetricallyGrowsEverySideAndZeroDoesNothing) {
    EditorStorage()->remove("ImageEditor");
    EditorFixture fx(Patterned(30, 20, 4));
    WhenShown<TAddBForm>([&](TAddBForm& d) {
        d.SymCheck->setChecked(true);
        // Symmetry is switched on first, so this one value spreads to the other three sides.
        d.TopEdit->setValue(10);
        EXPECT_EQ(d.BottomEdit->value(), 10);
        EXPECT_EQ(d.LeftEdit->value(), 10);
        EXPECT_EQ(d.RightEdit->value(), 10);
        Ok(d);
    });
    fx.Run(u"Add borders...");
    // Each dimension grows by two borders: 30 + 10 + 10 and 20 + 10 + 10.
    EXPECT_EQ(DibWidth(fx.frame.di), 50);
    EXPECT_EQ(DibHeight(fx.frame.di), 40);
    EXPECT_EQ(fx.frame.CanUndo, 1);

    bool symmetric = false;
    WhenShown<TAddBForm>([&](TAddBForm& d) {
        symmetric = d.SymCheck->isChecked();  // kept from the last use
        // Symmetry is still on, so a single 0 clears the four borders.
        d.TopEdit->setValue(0);
        Ok(d);
    });
    fx.Run(u"Add borders...");
    EXPECT_TRUE(symmetric);
    EXPECT_EQ(DibWidth(fx.frame.di), 50);
    EXPECT_EQ(fx.frame.CanUndo, 1) << "all borders 0: nothing happens";
}

// Rotations chosen in the dialog against the engine's turns.
TEST(RotateCommand, QuarterTurnsByDirectionAndAngle) {
    struct Row {
        // Both names are object names of radio buttons and are looked up with findChild; an
        // unknown name would give a null pointer.
        const char* direction;
        const char* angle;
        dib (*turn)(const dib&);
    };
    // A turn by 270 degrees one way equals 90 degrees the other way, so the two functions swap.
    // 180 degrees is the same in both directions and needs one row.
    const Row rows[] = {{"RotRightCheck", "Grad90Check", RotRight}, {"RotLeftCheck", "Grad90Check", RotLeft},
                        {"RotLeftCheck", "Grad270Check", RotRight}, {"RotRightCheck", "Grad270Check", RotLeft},
                        {"RotLeftCheck", "Grad180Check", Rot180}};
    for (const Row& r : rows) {
        // The last direction and angle are remembered, so each row starts from cleared settings.
        EditorStorage()->remove("ImageEditor");
        EditorFixture fx(Patterned(13, 7, 8));
        // Taken before Run replaces the picture. The unequal sides, 13 and 7, reveal a turn that
        // forgets to swap them.
        const dib expected = r.turn(fx.frame.di);
        WhenShown<TDIBRotateForm>([&](TDIBRotateForm& d) {
            d.findChild<QRadioButton*>(r.direction)->setChecked(true);
            d.findChild<QRadioButton*>(r.angle)->setChecked(true);
            Ok(d);
        });
        fx.Run(u"Rotate...");
        EXPECT_EQ(StateOf(fx.frame.di), StateOf(expected)) << r.direction << " " << r.angle;
        EXPECT_EQ(fx.frame.CanUndo, 1);
    }
}

TEST(RotateCommand, ChoicesAreKeptAndAFreeAngleUsesTheBackgroundColour) {
    EditorStorage()->remove("ImageEditor");
    EditorFixture fx(Patterned(20, 10, 24));
    fx.frame.setcol2(0x123456);
    // This too must be computed before the command changes the frame, and with the colour just
    // given to setcol2.
    const dib expected = DibRotxxx(fx.frame.di, 30, 1, 0x123456, false);
    WhenShown<TDIBRotateForm>([&](TDIBRotateForm& d) {
        d.RotRightCheck->setChecked(true);
        // No angle button is checked; entering the value has to be enough for a free turn.
        d.GradEdit->setValue(30);
        Ok(d);
    });
    fx.Run(u"Rotate...");
    EXPECT_EQ(StateOf(fx.frame.di), StateOf(expected));
    double angle = 0;
    bool right = false;
    WhenShown<TDIBRotateForm>([&](TDIBRotateForm& d) {
        angle = d.GradEdit->value();
        right = d.RotRightCheck->isChecked();
        d.reject();
    });
    fx.Run(u"Rotate...");
    EXPECT_DOUBLE_EQ(angle, 30);
    EXPECT_TRUE(right);
}

TEST(RotateCommand, ASelectionTurnsAsAFloatingSelection) {
    EditorStorage()->remove("ImageEditor");
    EditorFixture fx(Patterned(20, 20, 24));
    const dib before = fx.frame.di;
    // The selection is 8 wide and 3 high, so a quarter turn makes the floating piece 3 wide and 8
    // high.
    for (int y = 2; y <= 4; ++y)
        for (int x = 2; x <= 9; ++x) setpixel(fx.frame.seldib, x, y, 1);
    fx.frame.UpdateSelddib();
    ASSERT_TRUE(fx.frame.selaktiv);
    WhenShown<TDIBRotateForm>([&](TDIBRotateForm& d) {
        d.RotRightCheck->setChecked(true);
        d.Grad90Check->setChecked(true);
        Ok(d);
    });
    fx.Run(u"Rotate...");
    EXPECT_TRUE(fx.frame.DragingNotFinished);
    EXPECT_EQ(DibWidth(fx.frame.dragdi1), 3);
    EXPECT_EQ(DibHeight(fx.frame.dragdi1), 8);
    // The turned block lies at the old corner; the pixels it no longer covers were not lifted.
    dib block;
    // The same block is cut from the old picture by hand, so the expected turn does not depend on
    // the selection code.
    newdib(block, 8, 3, 24);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 8; ++x) setpixel(block, x, y, getpixel(before, 2 + x, 2 + y));
    const dib turned = RotRight(block);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 3; ++x) EXPECT_EQ(getpixel(fx.frame.di, 2 + x, 2 + y), getpixel(turned, x, y)) << x << "," << y;
    // (8, 3) was selected, but the turned block covers only columns 2 to 4, so the old pixel must
    // remain there.
    EXPECT_EQ(getpixel(fx.frame.di, 8, 3), getpixel(before, 8, 3));
    EXPECT_EQ(getpixel(fx.frame.di, 15, 15), getpixel(before, 15, 15));
    // The rectangle's edges are inclusive: 3 columns differ by 2 and 8 rows by 7.
    EXPECT_EQ(fx.frame.selrect.Right - fx.frame.selrect.Left, 2);
    EXPECT_EQ(fx.frame.selrect.Bottom - fx.frame.selrect.Top, 7);
    fx.frame.LoadFromUndo();
    EXPECT_EQ(StateOf(fx.frame.di), StateOf(before));
}

// The single-value dialogs: the field, its default, and the engine call for a value.
TEST(ValueCommands, ApplyTheirOperationWithTheEnteredValue) {
    struct Row {
        const char16_t* caption;
        const char* field;
        int shownDefault, entered;
        void (*apply)(ImageFrame&, int);
    };
    // The entered value is not always the engine's argument: 3 in Posterize becomes 8 - 3 = 5. The
    // 50 for noise and the last 4 for the mosaic stand for second fields the callback leaves
    // alone, so they must equal those defaults.
    const Row rows[] = {
        {u"Posterize...", "PosterEdit", 4, 3, [](ImageFrame& f, int v) { DibPoster(f, 8 - v); }},
        {u"Solarize...", "SolarEdit", 128, 90, [](ImageFrame& f, int v) { DibSolar(f, v); }},
        {u"Add...", "StarkEd", 96, 40, [](ImageFrame& f, int v) { AddNoise(f, v, 50); }},
        {u"Mosaic effect...", "BreitEd", 4, 3, [](ImageFrame& f, int v) { MosaikEffekt(f, v, 4); }},
    };
    for (const Row& r : rows) {
        // Fresh fixtures for each row start their random generators from the same seed, so the
        // noise matches pixel for pixel.
        EditorFixture fx(Patterned(16, 12, 24));
        EditorFixture expected(Patterned(16, 12, 24));
        r.apply(expected.frame, r.entered);
        int shown = 0;
        // The four commands share this dialog type, so the field's object name tells them apart.
        WhenShown<EditorValuesDialog>([&](EditorValuesDialog& d) {
            auto* field = d.findChild<QSpinBox*>(r.field);
            shown = field->value();
            field->setValue(r.entered);
            Ok(d);
        });
        fx.Run(r.caption);
        EXPECT_EQ(shown, r.shownDefault) << r.field;
        EXPECT_EQ(StateOf(fx.frame.di), StateOf(expected.frame.di)) << r.field;
        EXPECT_EQ(fx.frame.CanUndo, 1) << r.field;
    }
}

TEST(CommandsWithoutDialog, MatchTheEngineWithOneUndoLevel) {
    struct Row {
        const char16_t* caption;
        // A caption may occur in more than one menu; "Enhance" without a menu finds the entry
        // under "Edge filters".
        const char16_t* menu;
        void (*apply)(ImageFrame&);
    };
    const Row rows[] = {
        {u"Mirror", u"Image", FlipH},
        {u"Flip", u"Image", FlipV},
        {u"Gray scale", u"Colors", DibGrayscale},
        {u"Optimize colors", u"Colors", StretchHistogramm},
        {u"Negative image", u"Colors", DibInvert},
        {u"Enhance", u"Special filters", DibDilateFilter},
        {u"Dilate", u"Special filters", DibErodeFilter},
    };
    for (const Row& r : rows) {
        EditorFixture fx(Patterned(9, 7, 24));
        EditorFixture expected(Patterned(9, 7, 24));
        r.apply(expected.frame);
        const PictureState before = StateOf(fx.frame.di);
        ASSERT_TRUE(fx.Run(r.caption, r.menu));
        // The first three characters are enough to tell these rows apart in a failure message, and
        // each caption has at least that many.
        EXPECT_EQ(StateOf(fx.frame.di), StateOf(expected.frame.di)) << std::string(r.caption, r.caption + 3);
        EXPECT_EQ(fx.frame.CanUndo, 1);
        fx.frame.LoadFromUndo();
        EXPECT_EQ(StateOf(fx.frame.di), before);
    }
}

TEST(CropToSelection, KeepsTheSelectedPixelsOnANewPicture) {
    EditorFixture fx(Patterned(20, 20, 8));
    const dib before = fx.frame.di;
    // An L shape: the rectangle is 4 x 3, the corner pixel (6, 3) is not selected.
    for (int x = 3; x <= 6; ++x) setpixel(fx.frame.seldib, x, 5, 1);
    // Together with row 5 this spans columns 3 to 6 and rows 3 to 5, hence the 4 x 3 result.
    for (int y = 3; y <= 5; ++y) setpixel(fx.frame.seldib, 3, y, 1);
    fx.frame.UpdateSelddib();
    fx.Run(u"Crop to selection");
    ASSERT_EQ(DibWidth(fx.frame.di), 4);
    ASSERT_EQ(DibHeight(fx.frame.di), 3);
    EXPECT_EQ(getpixel(fx.frame.di, 0, 0), getpixel(before, 3, 3));
    // Positions shift by the rectangle's corner: new (3, 2) is old (6, 5), and new (3, 0) is the
    // unselected old (6, 3).
    EXPECT_EQ(getpixel(fx.frame.di, 3, 2), getpixel(before, 6, 5));
    EXPECT_EQ(getpixel(fx.frame.di, 3, 0), 0u) << "outside the mask: the new picture's zeroes";
    // At 8 bits the pixels are palette indices, so the crop shows the right colours only if the
    // colour table comes along.
    EXPECT_EQ(StateOf(fx.frame.di).colourTable, StateOf(before).colourTable);
    EXPECT_FALSE(fx.frame.selaktiv);
    EXPECT_EQ(fx.frame.CanUndo, 1);
}

TEST(CommandTable, FindsCaptionsByMenu) {
    EXPECT_EQ(FindEditorCommand(u"Enhance")->menu, u"Edge filters");
    EXPECT_EQ(FindEditorCommand(u"Enhance", u"Special filters")->menu, u"Special filters");
    // These two captions differ only in the trailing dots, which separate raising the depth from
    // lowering it, so the lookup has to match the whole caption.
    EXPECT_EQ(FindEditorCommand(u"16 colors (4 bits)")->menu, u"Increase color depth");
    EXPECT_EQ(FindEditorCommand(u"16 colors (4 bits)...")->menu, u"Decrease color depth");
    EXPECT_EQ(FindEditorCommand(u"No such command"), nullptr);
    // Trailing dots in a caption promise a question to the user, and the asks flag has to agree
    // with them. Counting colours is the one exception: it has no dots but sets the flag.
    for (const EditorCommand& c : EditorCommands())
        EXPECT_EQ(c.asks, c.caption.ends_with(u"...") || c.caption == u"Count colors used")
            << std::string(c.caption.begin(), c.caption.end());
}

}  // namespace
}  // namespace halvora::testing
