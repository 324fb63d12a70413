// The colour depth and palette commands and the user filters, with their dialogs.
#include "editor_fixture.h"

#include "foundation/scratch_folder.h"

#include "gui/imageeditor/dialogs/depth_dialogs.h"
#include "gui/imageeditor/dialogs/user_filter_dialogs.h"
#include "imageeditor/depth_palettes.h"
#include "imageeditor/filter_kernels.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace halvora::testing {
namespace {

// Drives the colour depth, palette, colour counting and user filter code from two sides. Some
// tests build a dialog directly and read its controls; others run a menu caption through
// EditorFixture::Run while a WhenShown callback, set up beforehand, acts on the modal dialog.
// Results are judged against a second fixture treated by the engine function directly, or against
// a StateOf snapshot taken earlier. Dialog choices are stored between uses, so tests that rely on
// defaults remove the "ImageEditor" settings first. The filter tests share a fixture class that
// clears the filter file around each test.
std::string FileBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

TEST(FreeDepthDialog, MergingRaisesTheNumberOfColoursTo22) {
    EditorStorage()->remove("ImageEditor");
    TFreeDepthForm form(nullptr, 24);
    form.show();
    form.WinColCheck->setChecked(false);
    // setChecked does not emit clicked, so the handler is called by hand to lower the minimum;
    // otherwise the 10 set next could be clamped.
    form.WinColCheckClick();
    form.NumColEd->setValue(10);
    form.WinColCheck->click();
    EXPECT_TRUE(form.WinColCheck->isChecked());
    EXPECT_EQ(form.NumColEd->value(), 22);
    form.WinColCheck->click();
    // 3 lies between the two minimums, 2 and 22, so it survives only if unticking really brought
    // the lower one back.
    form.NumColEd->setValue(3);
    EXPECT_EQ(form.NumColEd->value(), 3) << "without merging 2 is the least";
    form.reject();
}

TEST(FreeDepthDialog, EightBitPicturesGoToSixteenColoursUnmerged) {
    EditorStorage()->remove("ImageEditor");
    TFreeDepthForm form(nullptr, 8);
    form.show();
    // 16 is the most colours that 4 bits can index, and the box opens at that limit.
    EXPECT_EQ(form.NumColEd->maximum(), 16);
    EXPECT_EQ(form.NumColEd->value(), 16);
    EXPECT_FALSE(form.WinColCheck->isEnabled());
    EXPECT_FALSE(form.Merge());
    form.reject();
}

TEST(DepthDownDialog, PaletteChoiceEnablesDitheringAndMerging) {
    // For each depth: dithering and merging enabled with the optimised palette, then the normal one.
    struct Row {
        int bits;
        bool paletteChoice, ditherOptimised, mergeOptimised, ditherNormal, mergeNormal;
    };
    // At 8 bits exactly one extra is on offer: merging with the optimised palette, dithering with
    // the normal one. At 4 bits neither is, and at 1 bit even the palette choice is off.
    const Row rows[] = {{1, false, false, false, false, false},
                        {4, true, false, false, false, false},
                        {8, true, false, true, true, false}};
    for (const Row& r : rows) {
        TDepthDownForm form(nullptr, r.bits);
        EXPECT_EQ(form.StdPalCheck->isEnabled(), r.paletteChoice) << r.bits;
        EXPECT_EQ(form.DitherCheck->isEnabled(), r.ditherOptimised) << r.bits;
        EXPECT_EQ(form.WinColCheck->isEnabled(), r.mergeOptimised) << r.bits;
        // For 1 bit this button is disabled, but setChecked works on disabled buttons too, so the
        // row still covers that state. The handler again has to be called by hand.
        form.StdPalCheck->setChecked(true);
        form.OptPalCheckClick();
        EXPECT_EQ(form.DitherCheck->isEnabled(), r.ditherNormal) << r.bits;
        EXPECT_EQ(form.WinColCheck->isEnabled(), r.mergeNormal) << r.bits;
    }
    TDepthDownForm form(nullptr, 8);
    form.show();
    // Real mouse events go through the signal connections that the loop above bypasses; the form
    // must be shown first to receive them.
    QTest::mouseClick(form.StdPalCheck, Qt::LeftButton);
    // Dithering can be chosen at 8 bits only under the normal palette. Going back to the optimised
    // one disables the checked button, so the form has to move the choice elsewhere.
    form.DitherCheck->setChecked(true);
    QTest::mouseClick(form.OptPalCheck, Qt::LeftButton);
    EXPECT_TRUE(form.FSErrCheck->isChecked()) << "a disabled choice moves to error diffusion";
    EXPECT_EQ(form.Method(), 1);
    form.reject();
}

TEST(DepthCommands, ReduceWithTheDialogsChoicesAndUndo) {
    EditorStorage()->remove("ImageEditor");
    EditorFixture fx(Patterned(24, 16, 24));
    EditorFixture expected(Patterned(24, 16, 24));
    // The callback below sets only the method and the 30 colours. The other arguments must agree
    // with what the command passes for untouched defaults, which is why the stored settings are
    // removed first.
    DepthDownTo(expected.frame, 0, kNearestColour, true, true, 30);
    const PictureState before = StateOf(fx.frame.di);
    WhenShown<TFreeDepthForm>([&](TFreeDepthForm& d) {
        d.NearCheck->setChecked(true);
        d.NumColEd->setValue(30);
        d.accept();
    });
    fx.Run(u"X colors (4 Bit/8 bits)...");
    EXPECT_EQ(StateOf(fx.frame.di), StateOf(expected.frame.di));
    EXPECT_EQ(fx.frame.CanUndo, 1);
    bool nearestKept = false;
    // The second opening only reads what the dialog remembered. The value is copied out here
    // because the form cannot be asked after Run returns.
    WhenShown<TFreeDepthForm>([&](TFreeDepthForm& d) {
        nearestKept = d.NearCheck->isChecked();
        d.reject();
    });
    fx.Run(u"X colors (4 Bit/8 bits)...");
    EXPECT_TRUE(nearestKept);
    EXPECT_EQ(fx.frame.CanUndo, 1) << "Cancel records nothing";
    // One step back reaches the state before the reduction, so the cancelled run did not disturb
    // the stored undo picture either.
    fx.frame.LoadFromUndo();
    EXPECT_EQ(StateOf(fx.frame.di), before);

    EditorFixture up(Patterned(5, 5, 4));
    up.Run(u"16 million colors (24 bits)");
    EXPECT_EQ(DibBitCount(up.frame.di), 24);
    EXPECT_EQ(up.frame.CanUndo, 1);
}

TEST(PaletteEditor, OkTakesTheEditedColoursWithoutUndoAndCancelLeavesThem) {
    EditorFixture fx(Patterned(6, 6, 4));
    const PictureState before = StateOf(fx.frame.di);
    WhenShown<TPaleditForm>([&](TPaleditForm& d) {
        // The edit goes into the dialog's own palette, and after reject the frame's colours must
        // be unchanged.
        d.pal.pal[3] = PALETTEENTRY{1, 2, 3, 0};
        d.reject();
    });
    fx.Run(u"Edit palette...");
    EXPECT_EQ(StateOf(fx.frame.di), before);
    WhenShown<TPaleditForm>([&](TPaleditForm& d) {
        d.pal.pal[3] = PALETTEENTRY{1, 2, 3, 0};
        d.accept();
    });
    fx.Run(u"Edit palette...");
    // The colours are held twice, in the bitmap's colour table and in the logical palette, and
    // both must follow. Three different channel values expose a swap of red and blue.
    EXPECT_EQ(fx.frame.di.pmi->bmiColors[3].rgbRed, 1);
    EXPECT_EQ(fx.frame.di.pmi->bmiColors[3].rgbBlue, 3);
    EXPECT_EQ(fx.frame.di.pal.pal[3].peGreen, 2);
    EXPECT_EQ(fx.frame.CanUndo, 0);
}

TEST(PaletteEditor, SquaresLieElevenToARowAndShowTheirValues) {
    EditorFixture fx(Patterned(6, 6, 4));
    fx.frame.di.SetPaletteEntry(5, 255, 0, 0);
    TPaleditForm form(nullptr, fx.translation, fx.frame.di.pal);
    // With 16 entries the second row ends after five squares. Squares are 16 wide at a pitch of
    // 18, so x = 91, y = 19 is column 5, row 1, giving 11 + 5 = 16, which is past the last entry
    // and yields -1.
    form.pal.num = 16;
    EXPECT_EQ(form.EntryAt(0, 0), 0);
    EXPECT_EQ(form.EntryAt(15, 15), 0) << "edges included";
    EXPECT_EQ(form.EntryAt(16, 5), -1) << "between squares";
    EXPECT_EQ(form.EntryAt(10 * 18 + 1, 1), 10);
    EXPECT_EQ(form.EntryAt(1, 19), 11) << "the second row";
    EXPECT_EQ(form.EntryAt(4 * 18 + 1, 19), 15);
    EXPECT_EQ(form.EntryAt(5 * 18 + 1, 19), -1);
    EXPECT_EQ(form.EntryInfo(5), "I :5 ; R : 255 G :0 B :0");
}

TEST(CountColors, ReportsTheCountOfThePictureOrTheSelection) {
    EditorFixture fx(Patterned(10, 10, 8));
    const int32_t all = CountColors(fx.frame);
    fx.Run(u"Count colors used");
    ASSERT_FALSE(fx.messages.shown().empty());
    // Decimal digits are plain ASCII, so widening them one by one to UTF-16 is exact.
    const std::string digits = std::to_string(all);
    EXPECT_EQ(fx.messages.shown().back(), u"Used colors: " + std::u16string(digits.begin(), digits.end()));
    // setpixel writes only the mask; UpdateSelddib then makes the frame take note of the
    // selection. A single selected pixel can have only one colour.
    setpixel(fx.frame.seldib, 2, 2, 1);
    fx.frame.UpdateSelddib();
    fx.Run(u"Count colors used");
    EXPECT_EQ(fx.messages.shown().back(), u"Used colors in the current selection: 1");
}

// The filter file lives in the run's per-user folder; each test starts without one.
class UserFilters : public ::testing::Test {
protected:
    void SetUp() override { Clear(); }
    void TearDown() override { Clear(); }
    // remove_all is used because one test puts a folder with contents at this path, and the error
    // code overload keeps a missing file from throwing.
    void Clear() const {
        std::error_code ignored;
        std::filesystem::remove_all(File(), ignored);
    }
    ScratchFolder folder;
    std::filesystem::path File() const { return UserFilterPath(folder.path()); }
};

TEST_F(UserFilters, WithoutAFileTheListIsEmptyApplyRefusesAndTheCloseWritesEightBytes) {
    EditorFixture fx(Patterned(8, 8, 24), folder.path());
    const PictureState before = StateOf(fx.frame.di);
    // -1 tells a callback that never ran from a list that was empty.
    int items = -1;
    WhenShown<TUserFilterForm>([&](TUserFilterForm& d) {
        items = d.ListBox1->count();
        d.ApplyBtnClick();
        d.reject();
    });
    fx.Run(u"User defined filters...");
    EXPECT_EQ(items, 0);
    ASSERT_FALSE(fx.messages.shown().empty());
    EXPECT_EQ(fx.messages.shown().back(), u"You have to select a filter first before using this function!");
    // The length is given because the text contains zero bytes; without it the string would end
    // after the third byte. The file is written although the dialog was left by reject.
    EXPECT_EQ(FileBytes(File()), std::string("\xBF\xAD\x0C\x00\x00\x00\x00\x00", 8));
    EXPECT_EQ(StateOf(fx.frame.di), before);
}

TEST_F(UserFilters, ANewKernelIsKeptAndApplied) {
    EditorFixture fx(Patterned(12, 9, 24), folder.path());
    EditorFixture expected(Patterned(12, 9, 24));
    // Value initialisation zeroes the cells that the loop does not set, matching the editor fields
    // left untouched below.
    filtertype horizontal{};
    for (int row = 1; row <= 3; ++row) {
        horizontal.fxmatrix[1][row] = -1;
        horizontal.fxmatrix[3][row] = 1;
    }
    DibFilter(expected.frame, horizontal);
    // Both answers must be in place before Run, because NewBtnClick opens this editor from inside
    // the list dialog's callback.
    WhenShown<TFilterEditForm>([&](TFilterEditForm& e) {
        e.NameEdit->setText("Edges");
        // Field k is column k div 5, row k mod 5: columns 1 and 3, rows 1 to 3.
        for (int row = 1; row <= 3; ++row) {
            // Row 1 uses fields 6 and 16, row 3 fields 8 and 18.
            e.RxSpinEdit[static_cast<size_t>(5 + row)]->setValue(-1);
            e.RxSpinEdit[static_cast<size_t>(15 + row)]->setValue(1);
        }
        e.findChild<QPushButton*>("OkBtn")->click();
    });
    WhenShown<TUserFilterForm>([&](TUserFilterForm& d) {
        d.NewBtnClick();
        EXPECT_EQ(d.ListBox1->count(), 1);
        // Nothing here selects the new kernel, so adding it must also select it, or Apply would
        // refuse.
        d.ApplyBtnClick();
    });
    fx.Run(u"User defined filters...");
    EXPECT_EQ(StateOf(fx.frame.di), StateOf(expected.frame.di));
    const std::vector<filtertype> kept = ReadUserFilters(File());
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(std::u16string(kept[0].name), u"Edges");
    EXPECT_EQ(kept[0].fxmatrix[1][2], -1);
    EXPECT_EQ(kept[0].fxmatrix[3][2], 1);
}

TEST_F(UserFilters, DeletingTheLastKernelAfterAskingLeavesAnEmptyFile) {
    filtertype one{};
    one.fxmatrix[2][2] = 1;
    std::u16string name = u"Same";
    // The copy writes no terminator; the zeroed name array supplies it.
    std::copy(name.begin(), name.end(), one.name);
    std::filesystem::create_directories(File().parent_path());
    ASSERT_TRUE(WriteUserFilters(File(), std::vector<filtertype>{one}));
    EditorFixture fx(Patterned(8, 8, 24), folder.path());
    QString asked;
    // This question appears while the key press below is being handled, so its answer has to be
    // ready earlier.
    WhenShown<QMessageBox>([&](QMessageBox& box) {
        asked = box.text();
        box.button(QMessageBox::Yes)->click();
    });
    WhenShown<TUserFilterForm>([&](TUserFilterForm& d) {
        ASSERT_EQ(d.ListBox1->count(), 1);
        EXPECT_EQ(d.ListBox1->item(0)->text(), "Same");
        // Escape is the delete key of this dialog; the dialog stays open.
        QTest::keyClick(&d, Qt::Key_Escape);
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(d.ListBox1->count(), 0);
        d.reject();
    });
    fx.Run(u"User defined filters...");
    EXPECT_EQ(asked, "Do you really want to delete the filter?");
    // The list is written back with no kernels, which takes the same 8 bytes as a list that never
    // had one.
    EXPECT_EQ(FileBytes(File()).size(), 8u);
}

TEST_F(UserFilters, AFailedWriteIsReportedAndLosesNothingElse) {
    // A folder in the file's place cannot be replaced by the list.
    std::filesystem::create_directories(File() / "kept");
    EditorFixture fx(Patterned(8, 8, 24), folder.path());
    WhenShown<TFilterEditForm>([&](TFilterEditForm& e) {
        e.NameEdit->setText("Lost");
        e.accept();
    });
    WhenShown<TUserFilterForm>([&](TUserFilterForm& d) {
        d.NewBtnClick();
        d.reject();
    });
    fx.Run(u"User defined filters...");
    ASSERT_FALSE(fx.messages.shown().empty());
    // Only the fixed beginning is compared, since the rest depends on the failure.
    EXPECT_TRUE(fx.messages.shown().back().starts_with(u"Error while saving the user-defined filters: "));
    // The inner folder shows that the failed write did not clear its target first.
    EXPECT_TRUE(std::filesystem::is_directory(File() / "kept"));
}

TEST(FilterEditor, RefusesAnEmptyName) {
    StderrMessageSink messages;
    TFilterEditForm form(messages, nullptr);
    form.show();
    // The form is shown without a modal loop, so the refusal can be read straight after the click:
    // still visible, one message.
    form.findChild<QPushButton*>("OkBtn")->click();
    EXPECT_TRUE(form.isVisible());
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0], u"You must input a name!");
    form.reject();
}

}  // namespace
}  // namespace halvora::testing
