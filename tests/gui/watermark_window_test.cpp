// The batch watermark window: mm and inch fields that follow each other once, the aspect rule, the
// opacity pair, tags at the caret, the file list, what the window keeps between runs, refused
// sub-folders, the close query, the final box and opening a single output.
#include "gui/watermark_window.h"
#include "gui/default_application.h"
#include "edit/pdf_builder.h"
#include "gui/gui_test_support.h"
#include "gui/main_form.h"
#include "gui/small_controls.h"
#include "model/document_state.h"
#include "tools/watermark/pws_file.h"

#include <QAction>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QTest>

#include <gtest/gtest.h>

#include <fstream>
#include <memory>

namespace halvora {
namespace {

using namespace halvora::testing;
namespace fs = std::filesystem;

// Works on a real main form and watermark window, with the file choosers replaced by functions,
// message boxes answered by the test support and requests to open files recorded.
class WatermarkWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The list of answered boxes is shared by the tests, so texts of an earlier one must not
        // be taken for this one's.
        AnsweredTexts().clear();
        form = ShownForm(folder);
        window = std::make_unique<TLissentForm>(*form);
        recorder = std::make_unique<LocalFileOpenRecorder>();
    }
    void TearDown() override {
        // The window was built on *form, so it goes first, while the form is still alive.
        window.reset();
        recorder.reset();
    }
    // Writes a small PDF into the "in" folder, where runs then put their sub-folder of results.
    // The temporary stream is closed at the end of its statement, so the file is complete when the
    // path is returned.
    fs::path Pdf(const std::string& name, size_t pages = 2) {
        const fs::path p = folder.path() / "in" / name;
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << BuildPdf(std::vector<std::string>(pages, "0 0 m 10 10 l S"));
        return p;
    }
    void List(const std::vector<fs::path>& files) {
        window->ListBox1->clear();
        for (const fs::path& f : files) window->ListBox1->addItem(QString::fromStdString(f.string()));
    }

    ScratchFolder folder;
    std::unique_ptr<TMainForm> form;
    std::unique_ptr<TLissentForm> window;
    // What the desktop services were asked to open, as local file names.
    std::vector<std::string> opened() const {
        std::vector<std::string> names;
        // toLocalFile gives an empty name for a URL that is not a file, so such a request would
        // still count as an entry here.
        for (const QUrl& url : recorder->urls) names.push_back(QFile::encodeName(url.toLocalFile()).toStdString());
        return names;
    }
    std::unique_ptr<LocalFileOpenRecorder> recorder;
};

TEST_F(WatermarkWindowTest, MillimetresAndInchesFollowEachOtherOnce) {
    TLissentForm::TextTab& t = window->text1;
    // Counts the changes of the millimetre field, which reveals a write-back even if it left the
    // value the same to the eye.
    QSignalSpy mmChanges(t.PosXEd, &QDoubleSpinBox::valueChanged);
    t.PosXEd->setValue(120);
    EXPECT_NEAR(t.PosXEdin->value(), 120 / 25.39995, 1e-5);
    EXPECT_EQ(t.PosXEd->value(), 120);  // not written back from the rounded inches
    EXPECT_EQ(mmChanges.count(), 1);
    // Now the inches lead: 2 * 25.39995 = 50.7999 mm. The millimetre field changes once more, and
    // the inches stay exactly as typed.
    t.PosXEdin->setValue(2);
    EXPECT_NEAR(t.PosXEd->value(), 50.7999, 1e-3);
    EXPECT_EQ(t.PosXEdin->value(), 2);
    EXPECT_EQ(mmChanges.count(), 2);
    EXPECT_NEAR(window->settings().text1.posx, 50.7999, 1e-3);
}

TEST_F(WatermarkWindowTest, AspectFollowsThePictureOnlyWhenKept) {
    window->SverHCheck->setChecked(true);
    window->PicwidEd->setValue(160);  // the 320 x 200 picture of a new window
    EXPECT_DOUBLE_EQ(window->PicheiEd->value(), 100);
    EXPECT_NEAR(window->PicheiEdin->value(), 100 / 25.39995, 1e-5);
    // Runs through both rules: 1 inch is 25.39995 mm of height, and the picture's 320 / 200 = 1.6
    // makes the width about 40.64 mm.
    window->PicheiEdin->setValue(1);
    EXPECT_NEAR(window->PicwidEd->value(), 25.39995 * 1.6, 1e-3);
    window->SverHCheck->setChecked(false);
    // With the aspect rule on, a width of 10 would have made the height 6.25 mm; the height stays
    // at the 1 inch set before.
    window->PicwidEd->setValue(10);
    EXPECT_NEAR(window->PicheiEdin->value(), 1, 1e-9);
}

TEST_F(WatermarkWindowTest, OpacitySpinAndSliderAndTags) {
    // The two controls are tried in both directions, and the settings must hold the value set
    // last.
    window->FOpaEd->setValue(40);
    EXPECT_EQ(window->TrackBar2->value(), 40);
    window->TrackBar2->setValue(70);
    EXPECT_EQ(window->FOpaEd->value(), 70);
    EXPECT_EQ(window->settings().opacity, 70);

    QPlainTextEdit* memo = window->text1.Memo;
    memo->clear();
    QTest::mouseClick(window->text1.PageNoBtn, Qt::LeftButton);
    EXPECT_EQ(memo->toPlainText(), "<pageno>");
    memo->setPlainText("ab\ncd");
    // textCursor() returns a copy, so the new position takes effect only through setTextCursor.
    QTextCursor c = memo->textCursor();
    c.setPosition(4);  // between c and d
    memo->setTextCursor(c);
    QTest::mouseClick(window->text1.PageCountBtn, Qt::LeftButton);
    EXPECT_EQ(memo->toPlainText(), "ab\nc<pagecount>d");
    // The tag is 11 characters long and went in at 4, so the caret stands right behind it at 15.
    EXPECT_EQ(memo->textCursor().position(), 15);
    // The caret goes onto an empty last line, where the tag must land without losing the line
    // break.
    window->text2.Memo->setPlainText("x\n");
    c = window->text2.Memo->textCursor();
    c.movePosition(QTextCursor::End);
    window->text2.Memo->setTextCursor(c);
    QTest::mouseClick(window->text2.PageNoBtn, Qt::LeftButton);
    EXPECT_EQ(window->text2.Memo->toPlainText(), "x\n<pageno>");
}

TEST_F(WatermarkWindowTest, AddDeleteAndNew) {
    // Stands in for the file dialog. The names are merely listed here, so the files need not
    // exist.
    window->chooseSources = [] { return QStringList{"/x/a.pdf", "/x/b.pdf", "/x/c.pdf"}; };
    QTest::mouseClick(window->AddBtn, Qt::LeftButton);
    ASSERT_EQ(window->ListBox1->count(), 3);
    // Two rows that are not neighbours: once the first is gone, c.pdf has moved from row 2 to row
    // 1, and the deletion still has to hit it.
    window->ListBox1->item(0)->setSelected(true);
    window->ListBox1->item(2)->setSelected(true);
    QTest::mouseClick(window->DelBtn, Qt::LeftButton);
    ASSERT_EQ(window->ListBox1->count(), 1);
    EXPECT_EQ(window->ListBox1->item(0)->text(), "/x/b.pdf");
    window->text1.Memo->setPlainText("stays");
    QTest::mouseClick(window->NewBtn, Qt::LeftButton);
    EXPECT_EQ(window->ListBox1->count(), 0);
    EXPECT_EQ(window->text1.Memo->toPlainText(), "stays");  // only the list is cleared
}

TEST_F(WatermarkWindowTest, KeptAndUnkeptSettings) {
    // An INI file in the scratch folder keeps the test away from the settings of the person
    // running it.
    QSettings storage((folder.path() / "kept.ini").string().c_str(), QSettings::IniFormat);
    TLissentForm& w = *window;
    // The values differ from what a new window shows, so that a kept field can be told from one
    // that falls back. Fields of the same kind are not all treated alike: the first text is kept
    // and the second is not.
    w.text1.Memo->setPlainText("kept text");
    w.text2.Memo->setPlainText("not kept");
    w.text1.PosXEd->setValue(12);
    w.text2.PosYEd->setValue(34);
    w.text1.TextPageEd2->setValue(9);
    w.text2.TextPageEd->setValue(4);
    w.PicPageEd->setValue(5);
    w.PicPageEd2->setValue(6);
    w.FOpaEd->setValue(33);
    w.TolEd->setValue(17);
    w.OutDirEd->setText("Out");
    w.text1.TextrechtsCheck->setChecked(true);
    w.AddPicToOnePageCheck->setChecked(true);
    w.text2.AddTextCheck->setChecked(true);
    w.TransColorBox->SetColorValue(0x112233);
    w.text2.font.face = u"Liberation Serif";
    w.StoreKept(storage);

    // A second window, made while the first is still open, can get these values only through the
    // storage.
    TLissentForm again(*form);
    again.LoadKept(storage);
    EXPECT_EQ(again.text1.Memo->toPlainText(), "kept text");
    EXPECT_EQ(again.text2.Memo->toPlainText(), "");
    EXPECT_EQ(again.text1.PosXEd->value(), 12);
    // The inches are not set above; they must follow when the millimetres are loaded.
    EXPECT_NEAR(again.text1.PosXEdin->value(), 12 / 25.39995, 1e-5);
    EXPECT_EQ(again.text2.PosYEd->value(), 34);
    EXPECT_EQ(again.text1.TextPageEd2->value(), 9);
    // Start pages fall back to 1, here and for the picture, while the end pages 9 and 6 are kept.
    EXPECT_EQ(again.text2.TextPageEd->value(), 1);
    EXPECT_EQ(again.PicPageEd->value(), 1);
    EXPECT_EQ(again.PicPageEd2->value(), 6);
    EXPECT_EQ(again.FOpaEd->value(), 33);
    EXPECT_EQ(again.TolEd->value(), 17);
    EXPECT_EQ(again.OutDirEd->text(), "Out");
    EXPECT_TRUE(again.text1.TextrechtsCheck->isChecked());
    EXPECT_TRUE(again.AddPicToOnePageCheck->isChecked());
    EXPECT_TRUE(again.text2.AddTextCheck->isChecked());
    EXPECT_EQ(again.TransColorBox->ColorValue(), 0x112233u);
    EXPECT_EQ(again.text2.font.face, u"Liberation Serif");
}

TEST_F(WatermarkWindowTest, RefusedSubFoldersRunNothing) {
    const fs::path a = Pdf("a.pdf");
    List({a});
    // Boxes are now confirmed without a user, and their texts can be read from AnsweredTexts().
    SetAutoOk(true);
    // No name, the parent folder, a name with a separator and the folder itself: none of them
    // names one new folder below the source.
    for (const char* bad : {"", "..", "a/b", "."}) {
        window->OutDirEd->setText(bad);
        window->AddPDFBtnClick();
        EXPECT_TRUE(window->lastRun().files.empty()) << bad;
        ASSERT_FALSE(AnsweredTexts().empty());
        EXPECT_TRUE(AnsweredTexts().back().contains("not one plain folder name")) << bad;
    }
    // A settings file naming such a folder changes nothing.
    WatermarkSettings s = window->settings();
    s.outdir = "../elsewhere";
    const fs::path file = folder.path() / "bad.pws";
    std::ofstream(file, std::ios::binary) << PwsFileBytes(s);
    // Set just before loading, so that a folder name taken from the file would show in the field.
    window->OutDirEd->setText("Fine");
    window->chooseSettingsToOpen = [&file] { return QString::fromStdString(file.string()); };
    window->OpenBtnClick();
    EXPECT_EQ(window->OutDirEd->text(), "Fine");
    // The switch outlives the test, so it is turned off again.
    SetAutoOk(false);
    EXPECT_FALSE(fs::exists(folder.path() / "in" / "Watermarks"));
}

TEST_F(WatermarkWindowTest, FinalBoxesAndOneOutputOpened) {
    const fs::path a = Pdf("a.pdf"), b = Pdf("b.pdf");
    window->OutDirEd->setText("Watermarks");
    window->ShowPDFCheck->setChecked(true);
    window->text1.Memo->setPlainText("DRAFT <pageno>");
    SetAutoOk(true);
    // One file with ShowPDFCheck set is the case in which the result is opened, from the
    // sub-folder next to the source.
    List({a});
    window->AddPDFBtnClick();
    ASSERT_EQ(window->lastRun().files.size(), 1u);
    EXPECT_TRUE(window->lastRun().AllWritten());
    EXPECT_EQ(AnsweredTexts().back(), "All files has been processed.");
    ASSERT_EQ(opened().size(), 1u);
    EXPECT_EQ(opened()[0], (folder.path() / "in" / "Watermarks" / "a.pdf").string());
    EXPECT_EQ(form->doc().pages.count, 2u);  // the window holds the last file processed
    EXPECT_TRUE(window->AddPDFBtn->isEnabled());

    // The opened list is not cleared between runs, so its size staying at 1 shows that this run
    // opened nothing.
    List({a, b});
    window->AddPDFBtnClick();
    EXPECT_TRUE(window->lastRun().AllWritten());
    EXPECT_EQ(opened().size(), 1u);  // two files: none is opened

    // It has a PDF header but no objects, so the run has a file that it cannot process and must
    // name in the final box.
    const fs::path broken = folder.path() / "in" / "broken.pdf";
    std::ofstream(broken) << "%PDF-1.4\nno objects\n";
    List({broken});
    window->AddPDFBtnClick();
    EXPECT_FALSE(window->lastRun().AllWritten());
    EXPECT_TRUE(AnsweredTexts().back().contains("broken.pdf"));
    EXPECT_EQ(opened().size(), 1u);  // a single file that was not written is not opened
    SetAutoOk(false);
}

// The desktop services get only existing local files, each as the file URL of its absolute name;
// missing files, folders and addresses are not opened.
TEST_F(WatermarkWindowTest, OnlyExistingLocalFilesAreOpened) {
    // A name starting with a dash could pass for an option on a command line; here it has to
    // arrive as an absolute path.
    const fs::path dashed = folder.path() / "-dashed.pdf";
    std::ofstream(dashed) << "%PDF-1.4\n";
    const fs::path before = fs::current_path();
    // The relative name "-dashed.pdf" is found only from this folder. The current folder belongs
    // to the whole process, so it is put back before the first ASSERT, which could leave the test
    // early.
    fs::current_path(folder.path());
    for (const std::string& name : std::vector<std::string>{"", "missing.pdf", folder.path().string(),
                                                            "https://example.org/a.pdf", "-dashed.pdf"}) {
        OpenPDFFileInDefaultApplication(name);
    }
    fs::current_path(before);
    ASSERT_EQ(opened().size(), 1u);
    EXPECT_EQ(fs::path(opened()[0]), dashed);
    // While files are rewritten by the size reduction nothing is opened.
    EXPECT_FALSE(OpenPDFFileInDefaultApplication(dashed.string(), true));
    EXPECT_EQ(opened().size(), 1u);
}

TEST_F(WatermarkWindowTest, TheCloseQueryComesFirst) {
    const fs::path a = Pdf("a.pdf");
    ASSERT_TRUE(form->OpenFile(Pdf("open.pdf").string()));
    // Makes the open document count as changed, so the run has to ask before it replaces it.
    form->doc().flags.modifieddocument = true;
    List({a});
    window->OutDirEd->setText("Watermarks");
    AnswerNextBox(QMessageBox::Cancel);
    window->AddPDFBtnClick();
    // Cancel stops everything before the first file: no result, no output folder, and the open
    // document keeps its changes.
    EXPECT_TRUE(window->lastRun().files.empty());
    EXPECT_FALSE(fs::exists(folder.path() / "in" / "Watermarks"));
    EXPECT_TRUE(form->doc().flags.modifieddocument);
    SetAutoOk(true);
    // No gives up the changes and lets the run go ahead; the automatic OK is there for the box at
    // its end.
    AnswerNextBox(QMessageBox::No);
    window->AddPDFBtnClick();
    EXPECT_EQ(window->lastRun().files.size(), 1u);
    SetAutoOk(false);
}

TEST_F(WatermarkWindowTest, TheMenuActionIsThere) {
    QAction* a = form->action("LissentmarksAction");
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(a->isEnabled());
    // The ampersand marks the menu's shortcut letter and is taken out, so the test does not depend
    // on where it stands.
    EXPECT_EQ(a->text().remove('&'), "Add text and pictures to multiple pdf files...");
}

}  // namespace
}  // namespace halvora
