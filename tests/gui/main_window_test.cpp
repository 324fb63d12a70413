// The main window as the user meets it: closing with and without changes, the viewer forms, files
// that do not open, the recent files and the file browser.
#include "gui/file_browser.h"
#include "gui/gui_test_support.h"
#include "gui/main_form.h"
#include "model/document_state.h"
#include "model/modified_state.h"
#include "test_paths.h"

#include <QAction>
#include <QFileSystemModel>
#include <QListView>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QTabWidget>
#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace halvora {
namespace {

using namespace halvora::testing;
namespace fs = std::filesystem;

// Drives the main window in a scratch folder and checks the document state, the widgets and the
// message boxes that come up. Tests write small PDF files, show a window and then act as a user
// would: opening, closing, triggering actions, dropping files. Answers are queued, so each must be
// in place before the call that asks. AnsweredTexts collects the texts of the boxes until a test
// clears it. TearDown expects an empty queue, so an answer that no box took fails the test.
class MainWindowTest : public ::testing::Test {
protected:
    // Creates the parent folders first, because an ofstream does not. The stream is a temporary,
    // so the bytes are written and the file is closed before the path is returned.
    fs::path Write(const fs::path& file, const std::string& bytes) {
        fs::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << bytes;
        return file;
    }
    // XDG_DATA_HOME has to be set before this is called: getenv returns null otherwise, and no
    // path can be built from null.
    static fs::path OptionsFile() {
        return fs::path(std::getenv("XDG_DATA_HOME")) / "Vorlund" / "Halvora 3" / "zoroptions.dat";
    }
    void TearDown() override { EXPECT_EQ(PendingAnswers(), 0u); }

    ScratchFolder folder;
};

TEST_F(MainWindowTest, CloseAsksOnlyForAModifiedDocument) {
    const fs::path file = Write(folder.path() / "docs" / "plan.pdf", DrawnPdf({{300, 200}}));
    AnsweredTexts().clear();

    // Unmodified: closes without a question; the options are written.
    {
        auto form = ShownForm(folder);
        ASSERT_TRUE(form->OpenFile(file.string()));
        // Removed just before closing, so that finding the file afterwards proves that this close
        // wrote it.
        fs::remove(OptionsFile());
        EXPECT_TRUE(form->close());
        EXPECT_TRUE(AnsweredTexts().empty());
        EXPECT_TRUE(fs::exists(OptionsFile()));
    }
    // Modified, answered No: closes, the file stays as it was, the options are written.
    {
        auto form = ShownForm(folder);
        ASSERT_TRUE(form->OpenFile(file.string()));
        // Only the state is set; the pages stay as they were read, which is enough to make close
        // ask.
        SetStateToModified(form->doc());
        fs::remove(OptionsFile());
        const auto before = fs::last_write_time(file);
        AnswerNextBox(QMessageBox::No);
        EXPECT_TRUE(form->close());
        // The list was cleared at the top and the first window added nothing, so one text means
        // exactly one question.
        EXPECT_EQ(AnsweredTexts().size(), 1u);
        EXPECT_EQ(fs::last_write_time(file), before);
        EXPECT_TRUE(fs::exists(OptionsFile()));
    }
    // Modified, Yes, and the save fails (its folder is gone): the window stays open, modified.
    {
        auto form = ShownForm(folder);
        ASSERT_TRUE(form->OpenFile(file.string()));
        SetStateToModified(form->doc());
        const fs::path moved = folder.path() / "moved";
        // The open file's path now leads into a folder that no longer exists, so the save has
        // nowhere to write. The folder is renamed back below.
        fs::rename(folder.path() / "docs", moved);
        AnswerBoxes({QMessageBox::Yes});
        SetAutoOk(true);  // the save's own error message
        EXPECT_FALSE(form->close());
        EXPECT_TRUE(form->isVisible());
        EXPECT_TRUE(form->doc().flags.modifieddocument);
        EXPECT_EQ(form->doc().pages.count, 1u);
        SetAutoOk(false);
        fs::rename(moved, folder.path() / "docs");
        // Cancel keeps it open too; a running save refuses without asking.
        AnswerNextBox(QMessageBox::Cancel);
        EXPECT_FALSE(form->close());
        // The failed save and the Cancel have already added texts, so the count is compared with
        // this one and not with zero. No answer is queued for the close during the running save.
        const size_t asked = AnsweredTexts().size();
        form->doc().flags.insavedocument = true;
        EXPECT_FALSE(form->close());
        EXPECT_EQ(AnsweredTexts().size(), asked);
        form->doc().flags.insavedocument = false;
        // With the state unmodified again the last close needs no answer.
        SetStateToNotModified(form->doc());
        EXPECT_TRUE(form->close());
    }
}

TEST_F(MainWindowTest, QuitActionsCloseTheWindow) {
    auto form = ShownForm(folder);
    for (const char* name : {"FileQuit1", "QuitBtn"}) {
        // Quitting hides the window but the object lives on, so the same form is shown again for
        // the second action.
        form->show();
        QAction* quit = form->action(name);
        ASSERT_NE(quit, nullptr);
        quit->trigger();
        EXPECT_FALSE(form->isVisible()) << name;
    }
    EXPECT_EQ(form->action("FileQuit1")->shortcut(), QKeySequence("Ctrl+Q"));
}

TEST_F(MainWindowTest, ViewerFormsHideWhatTheyShould) {
    const fs::path file = Write(folder.path() / "plan.pdf", DrawnPdf({{300, 200}}));
    struct Case {
        std::vector<std::string> params;
        bool nofilemenu;
        // The width expected of Panel18, in pixels; it also labels the case in failure messages.
        int panel18;
    };
    // The mode word comes once in capitals and once in small letters, and both have to give the
    // viewer form. The third parameter is what separates the two sets of expectations.
    for (const Case& c : {Case{{"VIEWER", file.string()}, false, 150},
                          Case{{"viewer", file.string(), "nofilemenu"}, true, 90}}) {
        SCOPED_TRACE(c.panel18);
        auto form = ShownForm(folder, c.params);
        EXPECT_EQ(form->doc().pages.count, 1u);
        EXPECT_TRUE(form->doc().flags.NOEDITMode);
        EXPECT_TRUE(form->action("HandBtn")->isChecked());
        QTabWidget* tabs = form->pageControl();
        for (int i = 0; i < tabs->count(); ++i)
            EXPECT_EQ(tabs->isTabVisible(i), i == kEditTab) << tabs->tabText(i).toStdString();
        for (const char* panel : {"LeftToolPanel", "RightSidePanel", "ActionMainMenuBar2"})
            EXPECT_FALSE(form->findChild<QWidget*>(panel)->isVisible()) << panel;
        EXPECT_FALSE(form->statusBar()->isVisible());
        for (const char* menu : {"&Edit", "&View", "&Page", "&Options", "&Language", "&Help"})
            EXPECT_FALSE(form->menuAnchor(menu)->menuAction()->isVisible()) << menu;
        for (const char* menu : {"&File", "&Advanced", "&Color", "&Selection"})
            EXPECT_TRUE(form->menuAnchor(menu)->menuAction()->isVisible()) << menu;
        for (const char* name : {"FileNewandemptyPDFfile1", "FileOpen1", "FileSaveas1", "SaveAction", "ExportBtn",
                                 "ExportWord2", "FileExportastextfile1", "FileReducefilesize1", "FilePrintAcrobat1"})
            EXPECT_FALSE(form->action(name)->isVisible()) << name;
        EXPECT_EQ(form->findChild<QWidget*>("Panel18")->width(), c.panel18);
        // From here the expectations follow the third parameter: without it the menu bar, the tool
        // bar, Panel1 and three actions are visible, with it they are hidden. FileQuit1 stays
        // visible in both cases.
        EXPECT_EQ(form->menuBar()->isVisible(), !c.nofilemenu);
        EXPECT_EQ(form->findChild<QWidget*>("ActionToolBar3")->isVisible(), !c.nofilemenu);
        EXPECT_EQ(form->findChild<QWidget*>("Panel1")->isVisible(), !c.nofilemenu);
        for (const char* name : {"FilePrint1", "EditUndogobacktothesavedstate1", "CurrentToolAction"})
            EXPECT_EQ(form->action(name)->isVisible(), !c.nofilemenu) << name;
        EXPECT_TRUE(form->action("FileQuit1")->isVisible());
    }
}

TEST_F(MainWindowTest, RecentFilesMenuListsNewestFirstAndOpens) {
    const fs::path a = Write(folder.path() / "a.pdf", DrawnPdf({{300, 200}}));
    // The ampersand checks the escaping: a menu takes a single & as a shortcut mark, so the entry
    // carries && and is turned back before comparing. Two pages against one in a.pdf let the page
    // count tell which file is open.
    const fs::path b = Write(folder.path() / "B&c.pdf", DrawnPdf({{200, 300}, {200, 300}}));
    auto form = ShownForm(folder);
    // Starts from an empty list, so that the three opens below must give exactly two entries.
    form->doc().program.lastopen.clear();
    ASSERT_TRUE(form->OpenFile(a.string()));
    ASSERT_TRUE(form->OpenFile(b.string()));
    ASSERT_TRUE(form->OpenFile(a.string()));  // again: one entry, on top
    QList<QAction*> items = form->recentFileActions();
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0]->text().toStdString(), a.string());
    EXPECT_EQ(items[1]->text().replace("&&", "&").toStdString(), b.string());
    // They stand right below "Recently opened files..." in the File menu.
    const QList<QAction*> menu = form->menuAnchor("&File")->actions();
    // indexOf returns -1 for an action that is not in the menu; the assertion stops the test
    // before that is used as a position.
    const qsizetype base = menu.indexOf(form->action("Recentlyopenedfiles1"));
    ASSERT_GE(base, 0);
    EXPECT_EQ(menu[base + 1], items[0]);
    EXPECT_EQ(menu[base + 2], items[1]);
    items[1]->trigger();
    EXPECT_EQ(form->doc().pages.count, 2u);
    // The actions are fetched again because opening b.pdf moves it from second place to the top.
    EXPECT_EQ(form->recentFileActions()[0]->text().replace("&&", "&").toStdString(), b.string());
}

TEST_F(MainWindowTest, FileBrowserOpensAFileAndRemembersItsFolder) {
    const fs::path docs = folder.path() / "docs";
    const fs::path file = Write(docs / "plan.pdf", DrawnPdf({{300, 200}}));
    Write(docs / "notes.txt", "not shown");
    Write(docs / "old.pdf.~1~", DrawnPdf({{300, 200}}));
    auto form = ShownForm(folder);
    FileBrowser* browser = form->fileBrowser();
    browser->selectFolder(docs);
    QFileSystemModel* model = browser->listModel();
    const QModelIndex root = browser->list()->rootIndex();
    // QFileSystemModel reads a folder in the background, so the rows arrive some time after
    // selectFolder. Three files lie in the folder and two rows are awaited, as the text file is
    // not listed.
    ASSERT_TRUE(QTest::qWaitFor([&] { return model->rowCount(root) == 2; }, 5000)) << model->rowCount(root);
    QModelIndex pdf;
    // The row is searched by name, so the test does not depend on the order of the list.
    for (int r = 0; r < model->rowCount(root); ++r)
        if (model->fileName(model->index(r, 0, root)) == "plan.pdf") pdf = model->index(r, 0, root);
    ASSERT_TRUE(pdf.isValid());
    browser->list()->setCurrentIndex(pdf);
    QTest::keyClick(browser->list(), Qt::Key_Return);
    EXPECT_EQ(form->doc().pages.count, 1u);
    EXPECT_EQ(form->doc().program.lastfilename, file.string());
    ASSERT_FALSE(form->doc().program.PrefListBox.empty());
    // The folder is remembered with a trailing slash and comes first, both in the stored list and
    // in the favourites shown.
    EXPECT_EQ(form->doc().program.PrefListBox.front(), docs.string() + "/");
    EXPECT_EQ(browser->favourites()->item(0)->text().toStdString(), docs.string() + "/");
    EXPECT_EQ(form->pageControl()->currentIndex(), kEditTab);
}

TEST_F(MainWindowTest, DroppedPdfFilesAppendTheirPagesInTheirOrder) {
    const fs::path one = Write(folder.path() / "one.pdf", DrawnPdf({{300, 200}}));
    const fs::path two = Write(folder.path() / "two.pdf", DrawnPdf({{400, 300}, {500, 400}}));
    const fs::path text = Write(folder.path() / "notes.txt", "notes");
    auto form = ShownForm(folder);
    AnsweredTexts().clear();
    // A drop without any PDF file leaves the document empty.
    form->DropFiles({text.string()});
    EXPECT_EQ(form->doc().pages.count, 0u);
    // Into a window without a document: the files become an untitled, modified document.
    form->DropFiles({two.string(), text.string(), one.string()});
    EXPECT_TRUE(AnsweredTexts().empty());
    ASSERT_EQ(form->doc().pages.count, 3u);
    // The pages keep the order of the drop: 400 and 500 points wide from two.pdf, then 300 from
    // one.pdf. The text file between them is passed over without a message.
    EXPECT_FLOAT_EQ(form->doc().pages[0].mediabox.x2, 400);
    EXPECT_FLOAT_EQ(form->doc().pages[2].mediabox.x2, 300);
    EXPECT_TRUE(form->doc().opening.afilename.empty());
    EXPECT_TRUE(form->doc().flags.modifieddocument);
}

TEST_F(MainWindowTest, FilesThatDoNotOpenLeaveTheWindowEmptyWithTheReadersMessage) {
    const fs::path damaged = Write(folder.path() / "damaged.pdf", "%PDF-1.4\nthis is not a PDF body\n");
    const fs::path encrypted = fs::path(HALVORA_FIXTURES_DIR) / "prepass" / "enc-r3.pdf";
    const fs::path good = Write(folder.path() / "plan.pdf", DrawnPdf({{300, 200}}));
    auto form = ShownForm(folder);
    // Message boxes are confirmed by themselves here, so none of them needs an answer in the
    // queue.
    SetAutoOk(true);
    for (const fs::path& file : {folder.path() / "missing.pdf", damaged, encrypted}) {
        SCOPED_TRACE(file.filename().string());
        // A good file is opened before each bad one, so that zero pages afterwards shows that the
        // earlier document was given up and not that there never was one.
        ASSERT_TRUE(form->OpenFile(good.string()));
        AnsweredTexts().clear();
        // The password dialog: a wrong password, then Cancel.
        if (file == encrypted) AnswerInputs({QString("wrong"), std::nullopt});
        EXPECT_FALSE(form->OpenFile(file.string()));
        // Both inputs must be used up: the wrong password has to bring the question a second time,
        // where the Cancel is waiting.
        EXPECT_EQ(PendingAnswers(), 0u);
        EXPECT_FALSE(AnsweredTexts().empty());
        EXPECT_EQ(form->doc().pages.count, 0u);
        EXPECT_TRUE(form->isVisible());
        // The view must not hold on to the place of the good file's page either.
        EXPECT_TRUE(form->view().lastPageRect(1).isEmpty());
    }
    ClearAnswers();
}

}  // namespace
}  // namespace halvora

namespace halvora {
namespace {

using namespace halvora::testing;

TEST(ViewTogglesTest, RedrawOnlyTheActiveTabAndFollowTheStatusBar) {
    ScratchFolder folder;
    auto form = OpenedForm(folder, {{300, 200}});
    PageView& view = form->view();
    // On the Information tab the caches are dropped and nothing is rendered.
    form->pageControl()->setCurrentIndex(5);
    // The counter is compared with this start value throughout: the toggle on the Information tab
    // must leave it alone.
    const int64_t rendered = view.renderedPages();
    form->action("ShowTransparentCheck")->trigger();
    EXPECT_FALSE(form->doc().viewoptions.ShowTransparentCheck);
    EXPECT_EQ(view.renderedPages(), rendered);
    EXPECT_TRUE(view.lastPageRect(1).isEmpty());
    // On the Edit tab the page is rendered again.
    form->pageControl()->setCurrentIndex(kEditTab);
    form->action("ShowShadingCheck")->trigger();
    EXPECT_FALSE(form->doc().viewoptions.ShowShadingCheck);
    // The count covers the change of tab and the toggle together, so the two steps may render the
    // page only once between them.
    EXPECT_EQ(view.renderedPages(), rendered + 1);
    // The status bar and the tool panels follow their check marks.
    for (const auto& [name, widget] : std::vector<std::pair<const char*, QWidget*>>{
             {"ShowStatusBarCheck", form->statusBar()},
             {"ShowToolBar", form->findChild<QWidget*>("Panel23")},
             {"ShowtoolMenuCheck", form->findChild<QWidget*>("Panel1")}}) {
        QAction* a = form->action(name);
        // Triggered twice, so that both directions are checked and the widget ends as it began.
        // Comparing with the check mark makes the test independent of the starting state.
        a->trigger();
        EXPECT_EQ(widget->isVisible(), a->isChecked()) << name;
        a->trigger();
        EXPECT_EQ(widget->isVisible(), a->isChecked()) << name;
    }
    // Tab stays in the page view.
    QApplication::setActiveWindow(form.get());
    // A widget has the keyboard focus only while its window is the active one, hence the
    // activation first.
    view.setFocus();
    ASSERT_TRUE(view.hasFocus());
    // Tab would normally move the focus to the next widget; the view has to keep it.
    QTest::keyClick(&view, Qt::Key_Tab);
    EXPECT_TRUE(view.hasFocus());
}

}  // namespace
}  // namespace halvora
