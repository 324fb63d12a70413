// The Add picture dialog (its list, OK button, new and transparent pictures, the preview and an
// unreadable file) and the font dialog behind "Add new font...".
#include "gui/add_picture_dialog.h"
#include "gui/gui_test_support.h"
#include "gui/main_form.h"
#include "gui/small_controls.h"
#include "gui/system_font_dialog.h"
#include "model/document_state.h"
#include "pdf/content/font_record.h"
#include "model/picture_record.h"
#include "platform/dib/dib_library.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QFontDialog>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace halvora {
namespace {

using namespace halvora::testing;
namespace fs = std::filesystem;

// Drives the picture dialog and the system font dialog through the same methods and controls a
// user's clicks reach, then checks the document's records. A test opens a form in the scratch
// folder, replaces chooseFile so that no file dialog appears, or sets a timer to close the font
// dialog, and then runs the command. Message boxes are answered from a queue that has to be filled
// before the command that opens them. TearDown fails a test that leaves an answer unused and then
// empties the queue, so that nothing carries over to the next test.
class AddPictureFontTest : public ::testing::Test {
protected:
    void SetUp() override { AnsweredTexts().clear(); }
    void TearDown() override {
        EXPECT_EQ(PendingAnswers(), 0u);
        ClearAnswers();
    }
    // A small picture file of one colour (red in the low byte).
    std::string PictureFile(const char* name, uint32_t colour) {
        // The picture is 8 by 6 pixels at 24 bits and is saved as BMP, so the dialog reads a real
        // file through its usual loader.
        dib d;
        newdib(d, 8, 6, 24);
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 8; ++x) setpixel(d, x, y, colour);
        const fs::path file = folder.path() / name;
        EXPECT_TRUE(SaveDib(d, file.string(), static_cast<int32_t>(DibFileType::Bmp)));
        return file.string();
    }
    ScratchFolder folder;
};

TEST_F(AddPictureFontTest, OkOnlyWithAPictureSelectedAndNewPicturesListed) {
    auto form = OpenedForm(folder, {{300, 200}});
    DocumentState& doc = form->doc();
    TAddPicForm dialog(doc, form.get());
    dialog.FillPictureList();
    EXPECT_EQ(dialog.ComboBox1->count(), 0);
    EXPECT_FALSE(dialog.OkBtn->isEnabled());

    const std::string red = PictureFile("red.bmp", 0x0000FF);
    dialog.chooseFile = [&] { return QString::fromStdString(red); };
    dialog.NewPicBtnClick();
    ASSERT_EQ(dialog.ComboBox1->count(), 1);
    EXPECT_EQ(dialog.ComboBox1->currentText(), "/planpdf");  // from the document's file name
    EXPECT_TRUE(dialog.OkBtn->isEnabled());
    // Index -1 is an empty selection. OK has to follow the selection and not the length of the
    // list, which still holds one picture here.
    dialog.ComboBox1->setCurrentIndex(-1);
    EXPECT_FALSE(dialog.OkBtn->isEnabled());
    dialog.ComboBox1->setCurrentIndex(0);
    EXPECT_TRUE(dialog.OkBtn->isEnabled());

    // The transparent picture: the key around the chosen colour, a name of its own.
    dialog.TransColorBox->SetColorValue(0x0080FF);  // red 0, green 128, blue 255
    dialog.TolEd->setValue(10);
    dialog.AddTransPicBtnClick();
    ASSERT_EQ(dialog.ComboBox1->count(), 2);
    EXPECT_EQ(dialog.ComboBox1->currentIndex(), 1);
    // The new record is read at the end of the document's array, while the dialog lists it at
    // index 1 behind the plain picture.
    const TBild& keyed = doc.pictures.bilder[doc.pictures.bilder.count - 1];
    EXPECT_TRUE(keyed.istransparent);
    // The mask holds a lowest and a highest value for the three colour parts in turn, at the
    // tolerance of 10. 0 gives 0 to 10 and 255 gives 245 to 255, both cut off at the byte range,
    // and 128 gives 118 to 138.
    EXPECT_EQ((std::vector<int32_t>(keyed.transmask.begin(), keyed.transmask.begin() + 6)),
              (std::vector<int32_t>{0, 10, 118, 138, 245, 255}));
    EXPECT_NE(dialog.ComboBox1->currentText(), "/planpdf");
    EXPECT_TRUE(dialog.ComboBox1->currentText().startsWith("/planpdf"));

    // A list made anew shows both new pictures.
    dialog.FillPictureList();
    EXPECT_EQ(dialog.ComboBox1->count(), 2);

    // The preview shows the selected picture at the top left.
    dialog.ComboBox1->setCurrentIndex(0);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    QWidget* preview = dialog.findChild<QWidget*>("PaintBox1");
    ASSERT_NE(preview, nullptr);
    const QImage shown = preview->grab().toImage();
    EXPECT_EQ(shown.pixelColor(2, 2), QColor(255, 0, 0));
    dialog.reject();
}

TEST_F(AddPictureFontTest, AnUnreadableFileIsReportedForBothButtons) {
    auto form = OpenedForm(folder, {{300, 200}});
    TAddPicForm dialog(form->doc(), form.get());
    const fs::path broken = folder.path() / "broken.png";
    std::ofstream(broken, std::ios::binary) << "not a picture";
    dialog.chooseFile = [&] { return QString::fromStdString(broken.string()); };
    // The count is taken before both clicks, so a record left behind by either failed load would
    // show below.
    const uint32_t before = form->doc().pictures.bilder.count;
    // Both handlers run through one loop by member pointer, because they must report a bad file
    // alike. The answer is queued before the call, as the box opens while the handler is still
    // running.
    for (auto click : {&TAddPicForm::NewPicBtnClick, &TAddPicForm::AddTransPicBtnClick}) {
        AnswerNextBox(QMessageBox::Ok);
        (dialog.*click)();
        ASSERT_FALSE(AnsweredTexts().empty());
        EXPECT_TRUE(AnsweredTexts().back().startsWith("Error: Can not open the following file:"));
        EXPECT_TRUE(AnsweredTexts().back().endsWith("broken.png"));
    }
    EXPECT_EQ(form->doc().pictures.bilder.count, before);
    EXPECT_EQ(dialog.ComboBox1->count(), 0);
    // Without a valid page nothing is asked for: message 69.
    form->doc().view.pageed = 5;
    // The flag shows whether the handler got as far as asking for a file. The page check has to
    // come first.
    bool asked = false;
    dialog.chooseFile = [&] {
        asked = true;
        return QString();
    };
    AnswerNextBox(QMessageBox::Ok);
    dialog.NewPicBtnClick();
    EXPECT_FALSE(asked);
    EXPECT_EQ(AnsweredTexts().back(), "You have to choose a valid page!");
}

TEST_F(AddPictureFontTest, TheFontDialogAddsTheChosenFaceOrNothing) {
    auto form = OpenedForm(folder, {{300, 200}});
    DocumentState& doc = form->doc();
    QComboBox fonts, charset;
    charset.addItems({"Latin charset", "Japanese charset"});
    QCheckBox embed, unicode;
    embed.setChecked(true);
    // The struct holds plain pointers to the local widgets above, so they have to outlive the
    // calls that use it.
    const NewFontControls controls{&charset, &embed, &unicode, &fonts};
    QFontDialog* dialog = NewFontDialog(form.get());
    EXPECT_TRUE(dialog->testOption(QFontDialog::ScalableFonts));

    const uint32_t before = doc.fontrecords.fonts.count;
    // AddSystemFontNow does not return until the dialog is closed, so the timer is started first
    // and fires while the dialog runs.
    QTimer::singleShot(100, dialog, [dialog] { dialog->reject(); });
    EXPECT_FALSE(AddSystemFontNow(doc, *dialog, controls));
    EXPECT_EQ(doc.fontrecords.fonts.count, before);
    EXPECT_EQ(fonts.count(), 0);

    QTimer::singleShot(100, dialog, [dialog] {
        QFont bold("DejaVu Sans");
        bold.setBold(true);
        dialog->setCurrentFont(bold);
        dialog->accept();
    });
    ASSERT_TRUE(AddSystemFontNow(doc, *dialog, controls));
    ASSERT_EQ(doc.fontrecords.fonts.count, before + 1);
    // The count from before the call is the index of the added record, since new fonts go to the
    // end.
    const TPDFFont& added = doc.fontrecords.fonts[before];
    EXPECT_EQ(added.fontname, u"DejaVu Sans");
    // A PDF name can't hold a plain space, so it is written as #20, and the bold style follows the
    // family after a comma.
    EXPECT_EQ(added.basefont, u"/DejaVu#20Sans,Bold");
    EXPECT_TRUE(added.embedfont);
    // The embed box was checked above, so the font program itself has to be in the record.
    EXPECT_FALSE(added.fontdata.empty());
    ASSERT_EQ(fonts.count(), 1);
    EXPECT_EQ(fonts.currentText(), QString::fromStdU16String(added.resname));
}

}  // namespace
}  // namespace halvora
