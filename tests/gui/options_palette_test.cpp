// The option check marks and their handlers, the option dialogs, the colour palette with its
// read-out, and the line-width sample.
#include "model/comment_record.h"
#include "gui/gui_test_support.h"
#include "gui/main_form.h"
#include "gui/option_dialogs.h"
#include "gui/option_toggles.h"
#include "gui/palette_panel.h"
#include "model/document_state.h"

#include <QAction>
#include <QApplication>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSettings>
#include <QTabWidget>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace halvora {
namespace {

using namespace halvora::testing;

// Fixture for the tests that need a form. Each test gets its own scratch folder, and a test that
// builds a second form passes it the same folder, which is how the restart checks work.
class OptionsTest : public ::testing::Test {
protected:
    // An answer still queued here means that a message box the test prepared for was not shown.
    void TearDown() override { EXPECT_EQ(PendingAnswers(), 0u); }
    ScratchFolder folder;
};

// One form runs through all the steps, so each expectation depends on how often an action was
// triggered before it. Adding or removing a trigger shifts the values checked after the restart.
TEST_F(OptionsTest, TogglesStartAsDesignedAndRunTheirHandlers) {
    auto form = ShownForm(folder);
    // Action names paired with their check state on a first start. The lookup goes by these exact
    // strings, odd spellings included.
    const std::pair<const char*, bool> defaults[] = {
        {"vektorcheck", true},           {"LowVectorQualCheck", false},    {"colorscheck", true},
        {"EmbFontCheck", true},          {"ViewShowpictures1", true},      {"streifenbilder", false},
        {"DonotUseGDIPlusCheck", true},  {"NeverShowBorderCheck", false},  {"EmbedallnewfontsCheck", false},
        {"AnsichtVORLUNDLeiste1", false}, {"DonotFillonStartUp", false},   {"DonotShrinkWhenExtractChecked", false},
        {"CompressAsJPEGCheck", true},   {"TextBlockmode1", false},        {"AddArialCheck", true},
        {"AnnotationsFormsKreuzanstattHakenfrdieAnkreufelderverwenden1", true}, {"ShowNetWorkCheck", true},
    };
    for (const auto& [name, on] : defaults) {
        QAction* a = form->action(name);
        // Fatal on purpose: the next lines dereference the action.
        ASSERT_NE(a, nullptr) << name;
        EXPECT_TRUE(a->isCheckable()) << name;
        EXPECT_EQ(a->isChecked(), on) << name;
    }
    DocumentState& doc = form->doc();
    EXPECT_TRUE(doc.viewoptions.DonotUseGDIPlusCheck);
    EXPECT_TRUE(doc.program.options.CompressAsJPEGCheck);

    // Stripes also switch the plain picture drawing on, but not off again.
    form->action("DonotUseGDIPlusCheck")->trigger();
    // The mark started on, so one trigger turns it off. Only from this state can the stripes be
    // seen to switch it on again.
    EXPECT_FALSE(doc.viewoptions.DonotUseGDIPlusCheck);
    form->action("streifenbilder")->trigger();
    EXPECT_TRUE(doc.viewoptions.streifenbilder);
    EXPECT_TRUE(form->action("DonotUseGDIPlusCheck")->isChecked());
    EXPECT_TRUE(doc.viewoptions.DonotUseGDIPlusCheck);
    form->action("streifenbilder")->trigger();
    EXPECT_TRUE(form->action("DonotUseGDIPlusCheck")->isChecked());

    // "Do not shrink" and "shrink automatically": checking one unchecks the other; unchecking one
    // leaves the other alone.
    QAction* always = form->action("AlwaysShrinkWhenExtract");
    QAction* never = form->action("DonotShrinkWhenExtractChecked");
    // The result does not depend on how "always" started: "never" is known to start unchecked, so
    // its single trigger checks it and must clear "always". From there both states are known for
    // the steps below.
    always->trigger();
    never->trigger();
    EXPECT_FALSE(always->isChecked());
    always->trigger();
    EXPECT_TRUE(always->isChecked());
    EXPECT_FALSE(never->isChecked());
    // Both off is a valid state, so this pair is not a radio group.
    always->trigger();
    EXPECT_FALSE(always->isChecked());
    EXPECT_FALSE(never->isChecked());
    never->trigger();
    never->trigger();
    EXPECT_FALSE(never->isChecked());
    EXPECT_FALSE(always->isChecked());

    // Embedding all new fonts checks the dialogs' boxes; off leaves them.
    form->action("EmbedallnewfontsCheck")->trigger();
    // These are the stored options of two dialogs; neither dialog is opened here.
    EXPECT_TRUE(doc.program.options.AddTextForm.EmbedCheck);
    EXPECT_TRUE(doc.program.options.FontForm.EmbedCheck);
    form->action("EmbedallnewfontsCheck")->trigger();
    EXPECT_TRUE(doc.program.options.AddTextForm.EmbedCheck);

    form->action("AnsichtVORLUNDLeiste1")->trigger();
    EXPECT_TRUE(form->findChild<QWidget*>("Panel7")->isVisible());
    form->action("TextBlockmode1")->trigger();
    EXPECT_TRUE(form->view().marking.blockmode);
    form->action("colorscheck")->trigger();
    EXPECT_FALSE(doc.viewoptions.colorscheck);

    // The stored toggles survive a restart.
    form->close();
    // The first form is closed before this one is made, so the values below come from what was
    // stored. Stripes and font embedding were triggered twice and are back at off, the toolbar
    // once and is on. The picture flag was switched off by hand and on again by the stripes. Only
    // the toolbar ends away from its starting value, so it carries the proof.
    auto again = ShownForm(folder);
    EXPECT_TRUE(again->action("streifenbilder")->isChecked() == false);
    EXPECT_TRUE(again->action("AnsichtVORLUNDLeiste1")->isChecked());
    EXPECT_TRUE(again->action("EmbedallnewfontsCheck")->isChecked() == false);
    EXPECT_TRUE(again->doc().viewoptions.DonotUseGDIPlusCheck);
}

TEST_F(OptionsTest, RefreshOnAnotherTabDropsCachesWithoutRepaint) {
    auto form = OpenedForm(folder, {{300, 200}});
    int repaints = 0;
    form->view().afterRepaint = [&] { ++repaints; };
    form->pageControl()->setCurrentIndex(kInformationTab);
    // Taken after the tab change, so any growth comes from the toggle and the paint that follow.
    const int64_t rendered = form->view().renderedPages();
    form->action("colorscheck")->trigger();
    EXPECT_EQ(repaints, 0);
    form->pageControl()->setCurrentIndex(kEditTab);
    // Painting directly shows at once whether the page has to be rendered again. With a kept cache
    // the count would stay the same.
    form->view().PaintBox1Paint();
    EXPECT_GT(form->view().renderedPages(), rendered);  // the cache was dropped
    // Switching back and painting may have counted repaints, so the count restarts before the
    // toggle on the visible page.
    repaints = 0;
    form->action("EmbFontCheck")->trigger();
    EXPECT_EQ(repaints, 1);
}

TEST_F(OptionsTest, CrossInsteadOfCheckmarkEmptiesCheckBoxAppearancesOnYes) {
    auto form = OpenedForm(folder, {{300, 200}});
    DocumentState& doc = form->doc();
    // Each record is filled before the next is added, and the checks further down go by index, so
    // nothing relies on a record staying in place while the list grows.
    auto& comments = doc.pages[0].comments;
    TComment* box = AddNewComment(comments);
    box->kind = 7;
    box->texts.Edit().formtype = u"/Btn";
    box->checkedstate = u"/Yes";
    box->texts.Edit().ca = u"4";
    // One appearance each, so that a count of 0 later shows a removal and not an empty start.
    box->apps.Add();
    TComment* text = AddNewComment(comments);
    text->kind = 7;
    text->texts.Edit().formtype = u"/Tx";
    text->apps.Add();
    QAction* cross = form->action("AnnotationsFormsKreuzanstattHakenfrdieAnkreufelderverwenden1");
    // Declining still flips the check mark but keeps the appearances. The mark starts on, so No
    // turns it off and Cancel turns it on again.
    for (const auto answer : {QMessageBox::No, QMessageBox::Cancel}) {
        AnswerNextBox(answer);
        cross->trigger();
        EXPECT_EQ(comments[0].apps.count, 1u);
    }
    EXPECT_TRUE(cross->isChecked());  // flipped twice
    // Drops the texts of the two declined boxes, so the size of 1 below counts the Yes box alone.
    AnsweredTexts().clear();
    AnswerNextBox(QMessageBox::Yes);
    cross->trigger();
    ASSERT_EQ(AnsweredTexts().size(), 1u);
    EXPECT_TRUE(AnsweredTexts()[0].startsWith("Should the program change the appearance"));
    EXPECT_FALSE(cross->isChecked());
    EXPECT_EQ(comments[0].apps.count, 0u);
    EXPECT_TRUE(comments[0].checkedstate.empty());
    EXPECT_TRUE(comments[0].texts->ca.empty());
    EXPECT_EQ(comments[1].apps.count, 1u);  // not a check box
}

TEST_F(OptionsTest, SubjectLineAndStartFolderDialogs) {
    auto form = ShownForm(folder);
    // Queued before the trigger because the modal dialog holds trigger() until it is closed; the
    // lambda then runs inside the dialog's own event loop.
    QTimer::singleShot(0, [] {
        auto* dialog = qobject_cast<TPDFSubjectLineForm*>(QApplication::activeModalWidget());
        // A failed ASSERT in here leaves the lambda only, not the test around it.
        ASSERT_NE(dialog, nullptr);
        EXPECT_TRUE(dialog->RadioButton1->isChecked());
        EXPECT_EQ(dialog->Edit1->text(), "PDF file");
        dialog->RadioButton2->setChecked(true);
        dialog->Edit2->setText("Drawings");
        dialog->accept();
    });
    // XDG_DATA_HOME must be set before this line, since a null from getenv cannot become a path.
    const auto optionsFile = std::filesystem::path(std::getenv("XDG_DATA_HOME")) / "Vorlund" / "Halvora 3" / "zoroptions.dat";
    // Removed first, so that the file found afterwards can only have been written by accepting
    // this dialog.
    std::filesystem::remove(optionsFile);
    form->action("SetupSubjectLineAction")->trigger();
    EXPECT_TRUE(form->doc().program.options.PDFSubjectLineForm.RadioButton2);
    EXPECT_EQ(form->doc().program.options.PDFSubjectLineForm.Edit2, u"Drawings");
    EXPECT_TRUE(std::filesystem::exists(optionsFile));  // written at once

    const std::filesystem::path start = folder.path() / "start";
    std::filesystem::create_directories(start);
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<TStartupFolderForm*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        dialog->RadioButton2->setChecked(true);
        dialog->DirectoryEdit1->setText(QString::fromStdString(start.string()));
        dialog->accept();
    });
    form->action("StartUpFolderAction")->trigger();
    form->close();
    auto again = ShownForm(folder);
    EXPECT_EQ(again->doc().program.foldertoselect, start);
    EXPECT_EQ(again->doc().program.options.PDFSubjectLineForm.Edit2, u"Drawings");
    // Back to the favourites for the other tests.
    auto storage = TMainForm::FormStorage();
    WriteStartupFolder(*storage, {});
}

TEST(Palette, ColoursAtPoints) {
    // Black at the left (the conversion leaves red 2 at luminance 0), nearly white at the right.
    EXPECT_EQ(PaletteColourAt(2, 0), 0x000002u);
    // Colours keep red in the lowest byte, then green, then blue: 0xF3F3FF is red 255, green 243
    // and blue 243.
    EXPECT_EQ(PaletteColourAt(48, 0), 0xF3F3FFu);
    // Hue 0 near the middle luminance: red.
    const uint32_t red = PaletteColourAt(25, 0).value_or(0);
    EXPECT_GT(red & 0xFF, 200u);
    EXPECT_LT((red >> 8) & 0xFFFF, 0x0A0Au);
    // The points lie just outside each edge: x 2 and 48 gave colours above while 1 and 49 give
    // none, and y must be at least 0 and below 96.
    for (const auto& [x, y] : {std::pair{49, 0}, {2, 96}, {1, 10}, {10, -1}}) EXPECT_FALSE(PaletteColourAt(x, y));
    EXPECT_EQ(SamplePenWidth(0.01, 96), 0);
    EXPECT_EQ(SamplePenWidth(1, 96), 1);
    // Width times dpi over 72, rounded to the nearest pixel: 3 * 96 / 72 is 4, 1 gives 1.33 and so
    // 1, 500 gives 666.67 and so 667, and 0.01 falls to 0.
    EXPECT_EQ(SamplePenWidth(3, 96), 4);
    EXPECT_EQ(SamplePenWidth(500, 96), 667);
}

TEST_F(OptionsTest, PaletteClicksReadOutAndSample) {
    auto form = ShownForm(folder);
    PalettePanel& p = form->palettePanel();
    DocumentState& doc = form->doc();
    EXPECT_EQ(p.lineColour(), 0x000000u);
    EXPECT_EQ(p.fillColour(), 0x00FFFFu);  // yellow
    int objects = 0, marked = 0;
    // Counters stand in for the real edits, so the test sees which targets a click reaches.
    p.applyToObjects = [&](uint32_t, uint32_t, bool) { ++objects; };
    p.applyToMarkedText = [&](uint32_t) {
        ++marked;
        // With false returned, the same left click still reaches the objects: both counts are 1
        // after the first click.
        return false;
    };
    QTest::mouseClick(p.palette(), Qt::LeftButton, {}, QPoint(25, 0));
    EXPECT_EQ(p.lineColour(), *PaletteColourAt(25, 0));
    EXPECT_EQ(doc.objectedit.Shape1, *PaletteColourAt(25, 0));
    EXPECT_EQ(objects, 1);
    EXPECT_EQ(marked, 1);
    QTest::mouseClick(p.palette(), Qt::LeftButton, {}, QPoint(2, 0));
    EXPECT_EQ(p.lineColour(), 0x000002u);
    // Off the palette: nothing, not even a repaint of the sample.
    QApplication::processEvents();
    // Read after the pending events ran, so a repaint still due from the last click is not blamed
    // on the presses below.
    const int64_t paints = p.samplePaints();
    // The handler is called directly with points that have no colour, so the result does not
    // depend on the widget's size.
    p.PalPaintBoxMouseDown(Qt::LeftButton, 49, 0);
    p.PalPaintBoxMouseDown(Qt::RightButton, 2, 96);
    QApplication::processEvents();
    EXPECT_EQ(p.samplePaints(), paints);
    EXPECT_EQ(objects, 2);
    // The right button changes the fill only.
    QTest::mouseClick(p.palette(), Qt::RightButton, {}, QPoint(48, 50));
    EXPECT_EQ(p.fillColour(), *PaletteColourAt(48, 50));
    EXPECT_EQ(p.lineColour(), 0x000002u);
    EXPECT_EQ(marked, 2);  // the marked text is not asked
    QApplication::processEvents();
    EXPECT_GT(p.samplePaints(), paints);

    // The read-out shows the colour under the mouse and hides 3 s after it appeared.
    auto* red = form->findChild<QLabel*>("RedLabel");
    auto* shape = form->findChild<QWidget*>("AColShape");
    // Stops a wait left from earlier mouse events, so the next move counts as the first showing.
    p.readOutTimer().stop();
    p.PalPaintBoxMouseMove(48, 0);
    EXPECT_EQ(red->text(), "R 255");
    EXPECT_EQ(form->findChild<QLabel*>("BlueLabel")->text(), "B 243");
    EXPECT_TRUE(shape->isVisible());
    EXPECT_TRUE(p.readOutTimer().isActive());
    EXPECT_EQ(p.readOutTimer().interval(), 3000);
    QElapsedTimer shown;
    shown.start();
    QTest::qWait(1500);
    p.PalPaintBoxMouseMove(2, 0);
    // Checked only while the read-out must still be up; on a slow machine the 3000 ms may be
    // nearly over by now. After 1500 ms about 1500 should remain, and the bound of 2500 tells that
    // from a restarted timer.
    if (shown.elapsed() < 2900) {
        EXPECT_EQ(red->text(), "R 2");
        // The read-out goes 3 s after it was shown, not 3 s after the last move (a restart would
        // leave about 3000 ms; the timer's coarse slack may add a few per cent to the rest).
        EXPECT_LT(p.readOutTimer().remainingTime(), 2500);
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return red->text() == "R --"; }, 10000));
    EXPECT_FALSE(shape->isVisible());
    EXPECT_FALSE(p.readOutTimer().isActive());

    // The sample's pen follows the line width.
    auto* width = form->findChild<QDoubleSpinBox*>("LinieEd");
    width->setValue(0.01);
    EXPECT_EQ(p.samplePenWidth(), 0);
    width->setValue(6);
    // The expected width uses the view's own dpi, which need not be 96. At 96 a width of 6 would
    // give 8 pixels.
    EXPECT_EQ(p.samplePenWidth(), SamplePenWidth(6, form->view().dpi()));
}

}  // namespace
}  // namespace halvora
