// The document periphery in the main window: stored option toggles, the favourites' clean-up,
// opening a file in its application, and page numbers on the pages selected in the page list.
#include "edit/text/new_font.h"
#include "gui/default_application.h"
#include "gui/file_browser.h"
#include "gui/gui_test_support.h"
#include "gui/main_form.h"
#include "gui/modal_answers.h"
#include "gui/page_numbers_dialog.h"
#include "model/document_state.h"
#include "model/recent_files.h"
#include "pdf/file/page_content.h"

#include <QAction>
#include <QApplication>
#include <QListWidget>
#include <QMenu>
#include <QCheckBox>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace halvora {
namespace {

using namespace halvora::testing;
namespace fs = std::filesystem;

// Runs the main window's stored toggles, favourites, save-and-show option and page numbering
// through named actions and check boxes, then compares the result with document fields, files on
// disk and recorded URLs. Each window is built over the fixture's scratch folder, so a second
// window on the same folder can pick up what the first one stored. Answers to boxes and dialogs
// are queued before the command that shows them, and the teardown checks that none is left over.
class PeripheryCommandsTest : public ::testing::Test {
protected:
    void TearDown() override {
        SetAutoOk(false);
        EXPECT_EQ(PendingAnswers(), 0u);
    }
    ScratchFolder folder;
};

TEST_F(PeripheryCommandsTest, StoredTogglesComeBackFromTheOptionsFile) {
    // Each name is paired with its state in a fresh window. The mix of true and false starts means
    // the test covers switching on as well as switching off.
    const std::pair<const char*, bool> stored[] = {
        {"UseCMYK", false}, {"UseFormGridCheck", false}, {"ShowNetWorkCheck", true}, {"ShowPageSizeDialogCheck", false}};
    {
        // The block ends the first window's life after its close, so the states checked further
        // down have to come back from the folder and not from a window still open.
        auto form = ShownForm(folder);
        for (const auto& [name, designed] : stored) {
            QAction* a = form->action(name);
            ASSERT_NE(a, nullptr) << name;
            EXPECT_EQ(a->isChecked(), designed) << name;
            a->trigger();
        }
        // UseCMYK starts off and was triggered once, so it is on now. This reads the document's
        // own field, since a checked action alone would not prove that the option arrived there.
        EXPECT_TRUE(form->doc().objectedit.UseCMYK);
        form->close();
    }
    auto again = ShownForm(folder);
    for (const auto& [name, designed] : stored) EXPECT_EQ(again->action(name)->isChecked(), !designed) << name;
    EXPECT_TRUE(again->doc().objectedit.UseCMYK);
    // Back to the designed states for the windows of later tests.
    for (const auto& [name, designed] : stored) again->action(name)->trigger();
    again->close();
}

TEST_F(PeripheryCommandsTest, DisplayTogglesReachTheDocument) {
    auto form = ShownForm(folder);
    DocumentState& doc = form->doc();
    // The pointers lead into the window's document, so they may be used only while the form lives.
    const std::pair<const char*, bool*> toggles[] = {
        {"ShowInvisibleTextCheck", &doc.viewoptions.showinvisibletext},
        {"OnlyHoldOneCopyCheck", &doc.interp.OnlyHoldOneCopyCheck},
    };
    for (const auto& [name, field] : toggles) {
        QAction* a = form->action(name);
        ASSERT_NE(a, nullptr) << name;
        EXPECT_FALSE(*field) << name;
        // Two triggers take the field from false to true and back, which shows that the action
        // both sets and clears it and leaves the starting state behind.
        a->trigger();
        EXPECT_TRUE(*field) << name;
        a->trigger();
        EXPECT_FALSE(*field) << name;
    }
    EXPECT_TRUE(form->action("ShowPagePreviewinPages")->isChecked());
}

TEST_F(PeripheryCommandsTest, RemoveInvalidEntriesKeepsExistingFolders) {
    auto form = ShownForm(folder);
    const fs::path kept = folder.path() / "kept";
    fs::create_directories(kept);
    const fs::path file = folder.path() / "a-file.pdf";
    std::ofstream(file) << "%PDF-1.4\n";
    ProgramState& program = form->doc().program;
    // Four cases in one list: a folder that is gone, one that exists, a path that exists but is a
    // file, and a missing folder with a space in its name. Only the second may stay, so existing
    // on disk is not enough. Its trailing slash has to survive too.
    program.PrefListBox = {(folder.path() / "gone").string() + "/", kept.string() + "/", file.string(),
                           (folder.path() / "gone too").string() + "/"};
    FileBrowser* browser = form->fileBrowser();
    // The entries were put straight into the program state, so the list has to be filled from them
    // before the menu command works on it.
    browser->listFavourites();
    auto* menu = browser->favourites()->findChild<QMenu*>("FoldersMenu");
    ASSERT_NE(menu, nullptr);
    QAction* invalid = menu->findChild<QAction*>("Removeinvalidentries1");
    ASSERT_NE(invalid, nullptr);
    invalid->trigger();
    EXPECT_EQ(program.PrefListBox, (std::vector<std::string>{kept.string() + "/"}));
    EXPECT_EQ(browser->favourites()->count(), 1);
    // The file holds what the list holds.
    ProgramState reread;
    // The fresh state gets nothing but the program path, so the entries it ends up with were read
    // from disk.
    reread.progpath = program.progpath;
    ReadPrefFolders(reread);
    EXPECT_EQ(reread.PrefListBox, program.PrefListBox);
}

TEST_F(PeripheryCommandsTest, AFileGoesToTheDesktopServicesByItsURL) {
    LocalFileOpenRecorder recorder;
    const fs::path file = folder.path() / "shown.pdf";
    std::ofstream(file) << "%PDF-1.4\n";
    // Of these three calls the first reports success. The second, with the extra flag set, and the
    // third, for a file that does not exist, report false and must leave no URL, hence the single
    // recorded entry.
    EXPECT_TRUE(OpenPDFFileInDefaultApplication(file.string()));
    EXPECT_FALSE(OpenPDFFileInDefaultApplication(file.string(), true));
    EXPECT_FALSE(OpenPDFFileInDefaultApplication((folder.path() / "missing.pdf").string()));
    ASSERT_EQ(recorder.urls.size(), 1u);
    EXPECT_EQ(recorder.urls[0], QUrl::fromLocalFile(QString::fromStdString(file.string())));
}

// "Show PDF file after saving": Save and "Save as..." hand the file they wrote to the desktop
// services while the option is on, and nothing when the file was not written.
TEST_F(PeripheryCommandsTest, SavesShowTheWrittenFileWhenTheOptionIsOn) {
    auto form = OpenedForm(folder, {{300, 200}});
    LocalFileOpenRecorder recorder;
    auto* show = form->findChild<QCheckBox*>("ShowPDFCheck");
    ASSERT_NE(show, nullptr);
    EXPECT_FALSE(show->isChecked());
    const fs::path off = folder.path() / "off.pdf", on = folder.path() / "on.pdf";
    RunWithAnswers(form->action("FileSaveas1"), {SaveAs(off)});
    EXPECT_TRUE(fs::exists(off));
    EXPECT_TRUE(recorder.urls.empty());

    show->click();
    EXPECT_TRUE(form->doc().program.options.ShowPDFCheck);
    RunWithAnswers(form->action("FileSaveas1"), {SaveAs(on)});
    ASSERT_TRUE(fs::exists(on));
    // The file is removed so that its presence after the plain Save proves a new write. Save asks
    // for no name here and goes to the path chosen in the last "Save as...".
    fs::remove(on);
    form->action("SaveAction")->trigger();
    EXPECT_TRUE(fs::exists(on));
    const QUrl url = QUrl::fromLocalFile(QString::fromStdString(on.string()));
    // The same URL is expected twice, once from "Save as..." and once from Save.
    EXPECT_EQ(recorder.urls, (std::vector<QUrl>{url, url}));

    // A file that cannot be written: its error is shown, nothing is opened.
    AnsweredTexts().clear();
    // Queued first, because the error box comes up while the command below is still running. The
    // texts were cleared just before, so the count of one further down belongs to this box.
    AnswerNextBox(QMessageBox::Ok);
    RunWithAnswers(form->action("FileSaveas1"), {SaveAs(folder.path() / "missing" / "no.pdf")});
    EXPECT_EQ(recorder.urls.size(), 2u);
    EXPECT_EQ(AnsweredTexts().size(), 1u);
    // The second click shows that the check box also clears the field.
    show->click();
    EXPECT_FALSE(form->doc().program.options.ShowPDFCheck);
}

TEST_F(PeripheryCommandsTest, PageNumbersOnTheOddPages) {
    auto form = OpenedForm(folder, std::vector<TestPage>(5));
    DocumentState& doc = form->doc();
    // The font "Add new font..." gives, as the document's pages share no font.
    AddNewFontNow(doc);
    // The action selects rows 0, 2 and 4, which are pages 1, 3 and 5.
    form->action("Action14")->trigger();
    ASSERT_EQ(doc.pagelist.rows.size(), 5u);
    for (size_t i = 0; i < 5; ++i) EXPECT_EQ(doc.pagelist.rows[i].selected, i % 2 == 0) << i;
    // The command below blocks in its modal dialog, so the timer has to be set beforehand and
    // fires in the dialog's event loop. A failed assertion in the lambda leaves only the lambda.
    QTimer::singleShot(0, [] {
        auto* dialog = qobject_cast<TPageNumbersForm*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        dialog->Memo1->setPlainText("Page <pageno> of <pagecount>");
        dialog->StartPNoEd->setValue(1);
        // With this off and a start value of 1, the number follows the page's place in the
        // document: the second selected page is page 3 and must read 3, not 2.
        dialog->UseFirstPageOfSelectionCheck->setChecked(false);
        dialog->accept();
    });
    form->action("PagesAddpagenumbersheadersfootersonselectedpages2")->trigger();
    for (int32_t p = 1; p <= 5; ++p) {
        TPageRec& page = doc.pages[static_cast<size_t>(p - 1)];
        // The content is loaded before it is searched. Page 3 must hold "(Page 3 of 5)", while
        // page 2 must lack "(Page 2 of 5)"; the round brackets are those of a PDF string operand.
        LoadPageContent(doc, page);
        const std::string content(page.content.begin(), page.content.end());
        const std::string expected = "(Page " + std::to_string(p) + " of 5)";
        EXPECT_EQ(content.find(expected) != std::string::npos, p % 2 == 1) << p << ": " << content;
    }
    EXPECT_TRUE(doc.flags.modifieddocument);
}

}  // namespace
}  // namespace halvora
