// The page exports from the File menu: each action opens its dialogs, which the test fills in and
// closes, and writes its files; a folder that takes no files gives message 5 and no file.
#include "gui/export_dialogs.h"
#include "gui/gui_test_support.h"
#include "gui/modal_answers.h"
#include "gui/main_form.h"
#include "gui/page_exports.h"
#include "model/document_state.h"
#include "test_paths.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QLineEdit>
#include <QTimer>

#include <gtest/gtest.h>

#include <unistd.h>

#include <functional>

namespace halvora::testing {
namespace {

namespace fs = std::filesystem;

// A folder the program cannot write into: read-only, or, where modes do not hold (root), a
// folder of /proc whose entries the file dialog can read without blocking.
fs::path ReadOnlyFolder(const fs::path& base) {
    const fs::path folder = base / "locked";
    fs::create_directories(folder);
    // Replaces the whole mode. Read and execute stay, so the folder can still be listed and
    // entered, but not written to.
    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
    // Asks the system whether writing would work instead of looking at the user, so the fallback
    // is taken wherever the mode has no effect.
    return ::access(folder.c_str(), W_OK) == 0 ? fs::path("/proc/self/fdinfo") : folder;
}

// Every test starts with an opened two-page document. The pages are 300 by 200 and 200 by 300
// points, so a picture's size tells which page it shows.
class PageExportsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The list of texts lives outside the fixture, so texts from earlier tests would upset the
        // counts.
        AnsweredTexts().clear();
        form = OpenedForm(folder, {{300, 200}, {200, 300}}, &pdf);
        // A fatal failure in SetUp keeps the test body from running with a null form.
        ASSERT_TRUE(form);
    }
    void TearDown() override { EXPECT_EQ(PendingAnswers(), 0u); }

    // Members are destroyed in reverse order, so the form goes before the folder that holds its
    // document.
    ScratchFolder folder;
    fs::path pdf;
    std::unique_ptr<TMainForm> form;
};

TEST_F(PageExportsTest, SvgAndEmfAreWrittenAfterTheirDialogs) {
    fs::create_directories(folder.path() / "out");
    // The SVG export numbers the chosen name by page, while the EMF export below keeps its name as
    // given. Answers are listed in the order in which the dialogs open.
    RunWithAnswers(form->action("ExportAsSVGBtn"), {SaveAs(folder.path() / "out" / "plan.svg")});
    EXPECT_TRUE(fs::exists(folder.path() / "out" / "plan0001.svg"));
    EXPECT_TRUE(fs::exists(folder.path() / "out" / "plan0002.svg"));

    RunWithAnswers(form->action("ExportASEMF"), {SaveAs(folder.path() / "page.emf"), Accept<TOutputResForm>()});
    const std::string emf = ReadWholeFile(folder.path() / "page.emf");
    // Keeps the substr below in range; an EMF header carries its signature at offset 40.
    ASSERT_GT(emf.size(), 108u);
    EXPECT_EQ(emf.substr(40, 4), " EMF");
    EXPECT_TRUE(form->doc().pages.count == 2 && !form->doc().flags.modifieddocument);
}

TEST_F(PageExportsTest, PicturesOfARangeAndTheClipboard) {
    RunWithAnswers(form->action("FileExportasbitmap1"),
                   {SaveAs(folder.path() / "scan.png"), Accept<TBitmapResolution>([](TBitmapResolution& d) {
                        d.setResolution(100);
                        // Only page 2 is exported, and its file is numbered 0002: the number
                        // follows the page, not the count of files written.
                        d.setPageRange(2, 2);
                    })});
    EXPECT_FALSE(fs::exists(folder.path() / "scan0001.png"));
    const QImage second(QString::fromStdString((folder.path() / "scan0002.png").string()));
    EXPECT_EQ(second.size(), QSize(200, 300));  // 1 pixel per point at 100

    // Emptied first, so that the picture read below can only come from the action.
    QApplication::clipboard()->clear();
    form->doc().view.pageed = 1;
    form->doc().view.zoomed = 100;
    form->action("CopyPageasPictureBtn")->trigger();
    const QImage copied = QApplication::clipboard()->image();
    // Pixels per point at 100 % zoom. At 96 dpi page 1 would become 400 by 267.
    const double s = form->view().dpi() / 72.0;
    EXPECT_EQ(copied.size(), QSize(qRound(300 * s), qRound(200 * s)));
}

TEST_F(PageExportsTest, FlipSiteFromTheProgramsTemplate) {
    for (const char* name : {"flippages.htm", "vcr-next.gif"})
        fs::copy_file(fs::path(HALVORA_TESTS_DIR) / ".." / "data" / name, folder.path() / name);
    // Shared and captured by value because the viewer callback stays installed after this test
    // ends and must not refer to a dead local.
    auto shown = std::make_shared<std::vector<fs::path>>();
    FlipSiteViewer() = [shown](const fs::path& page) { shown->push_back(page); };
    // The test does not create this folder, so the run has to.
    const fs::path site = folder.path() / "site";
    RunWithAnswers(form->action("FlippagesBtn"),
                   {Accept<TSelectFolderForm>([&](TSelectFolderForm& d) { d.setFolder(QString::fromStdString(site.string())); }),
                    Accept<TBitmapResolution>()});
    EXPECT_TRUE(fs::exists(site / "catalog.htm"));
    EXPECT_TRUE(fs::exists(site / "catalogpageflip2.jpg"));
    EXPECT_TRUE(fs::exists(site / "catalogpage3.jpg"));
    EXPECT_NE(ReadWholeFile(site / "catalog.htm").find("var spreads = 2;"), std::string::npos);
    // Comparing the whole list also proves that the page was shown exactly once.
    EXPECT_EQ(*shown, std::vector<fs::path>{site / "catalog.htm"});

    // No folder given: message 158, nothing written.
    AnswerNextBox(QMessageBox::Ok);
    RunWithAnswers(form->action("FlippagesBtn"), {Accept<TSelectFolderForm>()});
    ASSERT_FALSE(AnsweredTexts().empty());
    EXPECT_TRUE(AnsweredTexts().back().contains("select a folder"));
}

TEST_F(PageExportsTest, AFolderThatTakesNoFilesGivesMessage5AndNoFile) {
    const fs::path locked = ReadOnlyFolder(folder.path());
    // Taken before the exports, to show at the end that the opened file itself was not rewritten.
    const auto before = fs::last_write_time(pdf);
    // The SVG export of the two pages brings up two boxes and the EMF export one, so the count of
    // texts goes from 2 to 3.
    AnswerBoxes({QMessageBox::Ok, QMessageBox::Ok});
    RunWithAnswers(form->action("ExportAsSVGBtn"), {SaveAs(locked / "halvora-test.svg")});
    ASSERT_EQ(AnsweredTexts().size(), 2u);
    EXPECT_TRUE(AnsweredTexts()[0].startsWith("Error: can not create the following file: "));
    AnswerNextBox(QMessageBox::Ok);
    RunWithAnswers(form->action("ExportASEMF"), {SaveAs(locked / "halvora-test.emf"), Accept<TOutputResForm>()});
    EXPECT_EQ(AnsweredTexts().size(), 3u);
    EXPECT_FALSE(fs::exists(locked / "halvora-test0001.svg"));
    EXPECT_FALSE(fs::exists(locked / "halvora-test.emf"));
    EXPECT_EQ(fs::last_write_time(pdf), before);
    EXPECT_FALSE(form->doc().flags.modifieddocument);
}

}  // namespace
}  // namespace halvora::testing
