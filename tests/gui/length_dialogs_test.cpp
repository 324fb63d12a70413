// The length dialogs in either unit: the predefined sizes, page size presets and aspect ratio,
// the inch and millimetre pairs, the page setup preview, and the values handed over after OK and
// Cancel.
#include "dialog_answers.h"
#include "foundation/options_file.h"
#include "foundation/translation.h"
#include "gui/length_dialogs.h"
#include "gui/length_fields.h"
#include "gui/page_setup_dialog.h"
#include "gui/page_size_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

namespace halvora {
namespace {

using namespace halvora::testing;

// Checks that the length dialogs convert between inches and millimetres and hand over the right
// values. Some tests fill a form directly and read its fields or values back. The others go
// through the Ask functions: a WhenShown callback, set up beforehand, edits the form and accepts
// or rejects it, and the call then returns the values after OK or an empty result after Cancel.
LengthUnit German() { return InterfaceLengthUnit(1, false); }

TEST(PredefinedSizeDialog, ShowsTheInterfaceUnitAndStoresInches) {
    Translation translation;
    struct Case {
        LengthUnit unit;
        QString shown, label;
    };
    // German and "English (mm)" in millimetres, "English (inch)" in inches.
    for (const Case& c : {Case{German(), "50.80", "mm"}, Case{InterfaceLengthUnit(0, true), "50.80", "mm"},
                          Case{InterfaceLengthUnit(0, false), "2.0000", "inch"}}) {
        TPreDefFormSizeForm form(nullptr, translation);
        PredefinedSizes sizes = PredefinedSizesOf(TOptions{});
        sizes.inches[0] = 2;
        form.setSizes(sizes, c.unit);
        EXPECT_EQ(form.field(0)->text(), c.shown);
        // The twelfth label stands for the rest: the unit has to reach the other rows and not just
        // the first field.
        EXPECT_EQ(form.unitLabel(11)->text(), c.label);
        // Untouched fields keep their sizes exactly.
        EXPECT_EQ(form.sizes(), sizes);
    }
    TPreDefFormSizeForm form(nullptr, translation);
    form.setSizes(PredefinedSizesOf(TOptions{}), German());
    form.field(0)->setValue(50.8);
    // 50.8 / 25.4 is 2; the small tolerance allows for the conversion and for storing the size as
    // a float.
    EXPECT_NEAR(form.sizes().inches[0], 2.0f, 5e-6);
}

TEST(PredefinedSizeDialog, OkHandsTheSizesOverAndCancelChangesNothing) {
    Translation translation;
    const PredefinedSizes current = PredefinedSizesOf(TOptions{});
    WhenShown<TPreDefFormSizeForm>([](TPreDefFormSizeForm& f) {
        f.field(3)->setValue(12.7);
        f.accept();
    });
    const auto ok = AskPredefinedSizes(nullptr, translation, German(), current);
    ASSERT_TRUE(ok);
    PredefinedSizes expected = current;
    // Worked out as a float in the same way as the stored size, because the comparison that
    // follows is exact. 12.7 mm is half an inch, and the other sizes must come back unchanged.
    expected.inches[3] = static_cast<float>(12.7 / kMillimetresPerInch);
    EXPECT_EQ(*ok, expected);
    WhenShown<TPreDefFormSizeForm>([](TPreDefFormSizeForm& f) {
        f.field(3)->setValue(99);
        f.reject();
    });
    EXPECT_FALSE(AskPredefinedSizes(nullptr, translation, German(), current));
}

TEST(LengthPairs, EachFieldSetsItsPartnerOnce) {
    // Two decimals in millimetres, four in inches, as the crop and duplicate dialogs show them.
    QDoubleSpinBox inches, mm;
    inches.setDecimals(4);
    inches.setRange(-1000, 1000);
    mm.setDecimals(2);
    // 1000 inches are 25400 mm, so the two ranges cover the same lengths and neither field cuts
    // off what its partner sends.
    mm.setRange(-25400, 25400);
    LengthPair pair(&inches, &mm);
    inches.setValue(1);
    EXPECT_EQ(mm.text(), "25.40");
    // The field already holds 25.40, and a QDoubleSpinBox sends no change signal for an equal
    // value, so the inches stay at 1.0000.
    mm.setValue(25.4);
    EXPECT_EQ(inches.text(), "1.0000");
    EXPECT_NEAR(inches.value(), 1.0, 1e-4);

    TPositionForm position(nullptr);
    position.setValues({2, 0.5, 150});
    // Two inches read 50.7999 and not 50.8000, which fits a factor of 25.39995 in this dialog.
    // That is also why the next step enters 25.39995 to get exactly one inch.
    EXPECT_EQ(position.PosXEDmm->text(), "50.7999");
    position.PosYEdmm->setValue(25.39995);
    // The first position must still be exactly 2, although its millimetre field shows a rounded
    // figure.
    EXPECT_EQ(position.values(), (PositionValues{2, 1, 150}));

    TGridWidthForm grid(nullptr);
    grid.setValues({});
    // The default grid of 2.54 mm is a tenth of an inch.
    EXPECT_EQ(grid.GridEd->text(), "2.5400");
    grid.GridEd->setValue(5.08);
    EXPECT_NEAR(grid.values().inches, 0.2, 1e-4);
}

TEST(PositionAndGridDialogs, ValuesAfterOkAndCancel) {
    WhenShown<TPositionForm>([](TPositionForm& f) {
        f.PosXEd->setValue(1.25);
        f.ZoomEd->setValue(200);
        f.accept();
    });
    // Only the first position and the zoom were edited; the 3 passed in must come back as it was.
    // An empty result would not equal these values, so this also shows that OK was taken.
    EXPECT_EQ(AskPosition(nullptr, {0, 3, 100}), (PositionValues{1.25, 3, 200}));
    WhenShown<TPositionForm>([](TPositionForm& f) {
        f.PosXEd->setValue(9);
        f.reject();
    });
    EXPECT_FALSE(AskPosition(nullptr, {}));
    WhenShown<TGridWidthForm>([](TGridWidthForm& f) {
        f.GridInEd->setValue(0.25);
        f.accept();
    });
    EXPECT_EQ(AskGridWidth(nullptr, {}), GridValues{0.25});
    WhenShown<TDefaultZoomForm>([](TDefaultZoomForm& f) {
        f.DefZoomEd->setValue(250);
        f.accept();
    });
    EXPECT_EQ(AskDefaultZoom(nullptr, {}), DefaultZoomValues{250});
    WhenShown<TDefaultZoomForm>([](TDefaultZoomForm& f) { f.reject(); });
    EXPECT_FALSE(AskDefaultZoom(nullptr, {}));
}

TEST(PageSizeDialog, PresetsInTheUnitClearTheAspectBox) {
    struct Case {
        LengthUnit unit;
        size_t preset;
        QString width, height;
    };
    for (const Case& c : {Case{LengthUnit::Millimetre, 0, "216.0000", "279.0000"},
                          Case{LengthUnit::Inch, 3, "8.2677", "11.6929"}}) {
        TPageSizeForm form(nullptr);
        PageSizeValues v;
        v.unit = c.unit;
        // The last value checks the aspect box. With 100 by 50 held in proportion, a preset width
        // of 216 would force the height to 108 instead of 279, so choosing a preset has to clear
        // the box.
        v.media = {100, 50, 0, 0, true};
        form.setValues(v);
        form.media().presets[c.preset]->click();
        EXPECT_FALSE(form.media().maintainAspect->isChecked());
        EXPECT_EQ(form.media().width->text(), c.width);
        EXPECT_EQ(form.media().height->text(), c.height);
    }
}

TEST(PageSizeDialog, AspectFollowsThePageAsShown) {
    TPageSizeForm form(nullptr);
    PageSizeValues v;
    v.media = {200, 100, 0, 0, true};
    v.crop = {300, 150, 0, 0, false};
    form.setValues(v);
    form.media().width->setValue(50);
    // The proportion is 200 to 100, so a width of 50 gives a height of 25, and a height of 40
    // gives a width of 80.
    EXPECT_EQ(form.media().height->value(), 25);
    form.media().height->setValue(40);
    EXPECT_EQ(form.media().width->value(), 80);
    // A preset, then the box checked again: the proportion is still the shown page's.
    form.media().presets[0]->click();
    form.media().maintainAspect->setChecked(true);
    // The preset left 216 by 279. Checking the box keeps the width and sets the height from the 2
    // to 1 proportion given to setValues: 216 / 2 = 108.
    EXPECT_EQ(form.media().height->value(), 108);
    // The crop box without its box checked moves alone.
    form.crop().width->setValue(60);
    EXPECT_EQ(form.crop().height->value(), 150);
}

TEST(PageSizeDialog, ValuesAfterOkAndCancel) {
    PageSizeValues current;
    current.media = {210, 297, 0, 0, false};
    current.crop = {200, 280, 5, 5, false};
    WhenShown<TPageSizeForm>([](TPageSizeForm& f) {
        f.usecropcheck->setChecked(true);
        f.crop().left->setValue(-12.5);
        f.ZoomProportionalCheck->setChecked(true);
        f.zoomed->setValue(80);
        f.accept();
    });
    PageSizeValues expected = current;
    expected.usecrop = true;
    expected.crop.left = -12.5;
    // Follows from checking ZoomProportionalCheck, which switches the free zoom off and makes the
    // 80 count.
    expected.useFreeZoom = false;
    expected.zoom = 80;
    EXPECT_EQ(AskPageSize(nullptr, current), expected);
    WhenShown<TPageSizeForm>([](TPageSizeForm& f) {
        f.media().presets[5]->click();
        f.reject();
    });
    EXPECT_FALSE(AskPageSize(nullptr, current));
}

TEST(PageSetupDialog, PreviewOfAPortraitPageInAWideBoxIsLimitedByItsHeight) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageSize(QPageSize(QPageSize::Letter));
    printer.setPageOrientation(QPageLayout::Portrait);
    TPageSetupForm form(nullptr, printer);
    form.setPage(8.5, 11, QImage(85, 110, QImage::Format_RGB32));
    form.PaintBox1->setFixedSize(400, 200);
    const PrinterPage page = form.printerPage();
    // The checks below hold only for an upright page, so the test stops here if the printer did
    // not take the portrait setting.
    ASSERT_GT(page.height, page.width);
    const auto g = form.previewGeometry();
    ASSERT_TRUE(g);
    EXPECT_EQ(g->paper.height, 200 - 8);
    // The height loses 8 pixels to the border, but the width is scaled from the full 200. A page
    // of 8.5 by 11 would come out about 154 wide, well below the 392 the box allows.
    EXPECT_EQ(g->paper.width, page.width * 200 / page.height);
    EXPECT_LT(g->paper.width, 400 - 8);

    // "Default settings" and the values handed over.
    form.DPIEd->setValue(600);
    form.UsePhysicalResCheck->setChecked(true);
    form.MarginXEd->setValue(10);
    form.DefaultBtn->click();
    // Resolution, the physical resolution box and the margin were all edited just before, so the
    // button has to reset each of them.
    EXPECT_EQ(form.values(), PageSetupValues{});
    WhenShown<TPageSetupForm>([](TPageSetupForm& f) {
        f.ScaleMode->setCurrentIndex(0);
        f.ZoomEd->setValue(50);
        f.MoveYEd->setValue(-3.5);
        f.accept();
    });
    PageSetupValues expected;
    // The first entry of the ScaleMode list means percent, and the 50 in ZoomEd is then the scale.
    expected.scaleMode = PrintScaleMode::Percent;
    expected.scale = 50;
    expected.moveY = -3.5;
    EXPECT_EQ(AskPageSetup(nullptr, printer, {}, 8.5, 11, {}), expected);
    WhenShown<TPageSetupForm>([](TPageSetupForm& f) { f.reject(); });
    EXPECT_FALSE(AskPageSetup(nullptr, printer, {}, 8.5, 11, {}));
}

}  // namespace
}  // namespace halvora
