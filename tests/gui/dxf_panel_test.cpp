// The DXF panel and the menu's DXF export: the proposed file name, the overwrite question,
// message 161, all pages into one file each, options kept between runs, and the same bytes as
// the command line on corpus files.
#include "corpus_files.h"
#include "export/dxf_export.h"
#include "gui/dxf_panel.h"
#include "gui/gui_test_support.h"
#include "gui/main_form.h"
#include "model/document_state.h"
#include "test_paths.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace halvora {
namespace {

using namespace halvora::testing;
namespace fs = std::filesystem;

// These tests drive the DXF export through the main window, by the menu action and by the panel's
// button, and judge it by the files left on disk. File names come either from the real save dialog
// or from the askDxfFileName hook, which takes the dialog's place once it is set. Answers to
// message boxes are queued before the step that raises the box, because the box blocks until it is
// answered. The last test runs the same documents through the command line program and the menu
// and compares the two outputs byte for byte.
std::string Bytes(const fs::path& file) { return integration::ReadBytes(file); }

class DxfPanelTest : public ::testing::Test {
protected:
    // Runs even when an ASSERT ends a test early, so automatic OK cannot leak into the next test.
    // An answer still queued here means that an expected message box never came up.
    void TearDown() override {
        SetAutoOk(false);
        EXPECT_EQ(PendingAnswers(), 0u);
    }
    ScratchFolder folder;
};

TEST_F(DxfPanelTest, MenuExportProposesTheDocumentsNameAndAsksBeforeReplacing) {
    const fs::path pdf = folder.path() / "plan.old.pdf";
    // The two pages differ in size, 300 x 200 and 200 x 300, so their exports can be told apart
    // below.
    std::ofstream(pdf, std::ios::binary) << DrawnPdf({{300, 200}, {200, 300}});
    auto form = ShownForm(folder);
    ASSERT_TRUE(form->OpenFile(pdf.string()));
    QAction* exportDxf = form->action("ExportDXFAction");
    ASSERT_NE(exportDxf, nullptr);
    ASSERT_TRUE(exportDxf->isEnabled());

    // The real dialog proposes plan.old.dxf; cancelled, nothing is written.
    QString proposed;
    // Queued before the trigger, since the modal dialog holds up trigger() until it closes; the
    // timer fires inside the dialog's own event loop.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->defaultSuffix(), "dxf");
        // value(0) yields an empty string when nothing is selected, so a missing proposal fails
        // the comparison below instead of crashing.
        proposed = dialog->selectedFiles().value(0);
        dialog->reject();
    });
    exportDxf->trigger();
    // Only the last extension is replaced: plan.old.pdf becomes plan.old.dxf, not plan.dxf.
    EXPECT_EQ(proposed.toStdString(), (folder.path() / "plan.old.dxf").string());
    EXPECT_FALSE(fs::exists(folder.path() / "plan.old.dxf"));

    // Confirmed: the file is written; the panel's button runs the same command.
    const fs::path out = folder.path() / "plan.old.dxf";
    form->askDxfFileName = [&](const QString&) { return QString::fromStdString(out.string()); };
    exportDxf->trigger();
    // Kept as the reference for the replaced file further down; that comparison also needs two
    // exports of the same page to give identical bytes.
    const std::string first = Bytes(out);
    EXPECT_NE(first.find("ENTITIES"), std::string::npos);
    // An existing file: No keeps it, Yes replaces it.
    std::ofstream(out, std::ios::binary) << "old";
    AnswerNextBox(QMessageBox::No);
    form->dxfPanel().BitBtn1->click();
    EXPECT_EQ(Bytes(out), "old");
    AnswerNextBox(QMessageBox::Yes);
    form->dxfPanel().BitBtn1->click();
    EXPECT_EQ(Bytes(out), first);

    // All pages: one file per page, the page number before the extension; the view keeps its page.
    form->dxfPanel().controls()->AllPagesCheck->click();
    EXPECT_TRUE(form->doc().program.dxfexport.AllPagesCheck);
    // Set to the second page so that an export which walks the pages and leaves the view on
    // another one is noticed.
    form->doc().view.pageed = 2;
    const fs::path all = folder.path() / "all.dxf";
    form->askDxfFileName = [&](const QString&) { return QString::fromStdString(all.string()); };
    exportDxf->trigger();
    EXPECT_TRUE(fs::exists(folder.path() / "all_1.dxf"));
    EXPECT_TRUE(fs::exists(folder.path() / "all_2.dxf"));
    // Catches an export that writes the same page under both names.
    EXPECT_NE(Bytes(folder.path() / "all_1.dxf"), Bytes(folder.path() / "all_2.dxf"));
    EXPECT_EQ(form->doc().view.pageed, 2);

    // The page-to-picture button leads to the vectoriser; the picture tool and the text
    // conversion have their commands.
    for (QPushButton* b : {form->dxfPanel().BitBtn2, form->dxfPanel().BitBtn3, form->dxfPanel().BitBtn4})
        EXPECT_TRUE(b->isEnabled());
    // Takes back the all pages choice; OptionsSurviveARestart begins by expecting the current page
    // choice.
    form->dxfPanel().controls()->CurrentPageCheck->click();
}

TEST_F(DxfPanelTest, PageWithoutPathsGivesMessage161) {
    const fs::path pdf = folder.path() / "text.pdf";
    // The content stream holds a single text object and no path operators.
    std::ofstream(pdf, std::ios::binary) << OnePagePdf("BT /F1 24 Tf 20 100 Td (Hello) Tj ET");
    auto form = ShownForm(folder);
    ASSERT_TRUE(form->OpenFile(pdf.string()));
    const fs::path out = folder.path() / "text.dxf";
    form->askDxfFileName = [&](const QString& proposed) {
        EXPECT_EQ(proposed.toStdString(), out.string());
        return proposed;
    };
    // Earlier boxes may have left their texts here, and the count of one below must cover this
    // export alone.
    AnsweredTexts().clear();
    AnswerNextBox(QMessageBox::Ok);
    form->action("ExportDXFAction")->trigger();
    ASSERT_EQ(AnsweredTexts().size(), 1u);
    EXPECT_TRUE(AnsweredTexts()[0].startsWith("No vector objects found!"));
    // The message does not stop the export: the file is written all the same.
    EXPECT_TRUE(fs::exists(out));
}

TEST_F(DxfPanelTest, OptionsSurviveARestart) {
    {
        // The first window lives only in this block, so it is gone before the second one opens on
        // the same folder.
        auto form = ShownForm(folder);
        DxfOptionControls* c = form->dxfPanel().controls();
        EXPECT_TRUE(c->CurrentPageCheck->isChecked());
        EXPECT_EQ(c->FontBox->currentText(), "Arial");
        EXPECT_EQ(c->ScaleFontEd->singleStep(), 10);
        c->AllPagesCheck->click();
        c->UsemmCheck->click();
        c->createarcsCheck->click();
        c->DivideEd->setValue(24);
        c->ScaleFontEd->setValue(70);
        c->FontBox->setCurrentText("DejaVu Sans");
        // A click toggles the box, so the unchecked state expected after the restart means that it
        // starts out checked.
        c->ConvertTextCheck->click();
        // The DXF Export window keeps its own copies.
        form->dxfExportForm().controls()->DivideEd->setValue(7);
        form->close();
    }
    auto form = ShownForm(folder);
    DxfOptionControls* c = form->dxfPanel().controls();
    EXPECT_TRUE(c->AllPagesCheck->isChecked());
    EXPECT_TRUE(c->UsemmCheck->isChecked());
    EXPECT_TRUE(c->createarcsCheck->isChecked());
    EXPECT_FALSE(c->ConvertTextCheck->isChecked());
    EXPECT_EQ(c->DivideEd->value(), 24);
    EXPECT_EQ(c->ScaleFontEd->value(), 70);
    EXPECT_EQ(c->FontBox->currentText(), "DejaVu Sans");
    // The stored option itself is checked too, not just the box that displays it.
    EXPECT_TRUE(form->doc().program.dxfexport.UsemmCheck);
    // 7 here against 24 in the panel, and millimetres off against on, show that neither set of
    // options overwrites the other.
    EXPECT_EQ(form->dxfExportForm().controls()->DivideEd->value(), 7);
    EXPECT_FALSE(form->dxfExportForm().controls()->UsemmCheck->isChecked());
    // Back to the defaults for the other tests.
    form->doc().program.dxfexport = DxfExportOptions{};
    // The options were assigned directly, so the panel's controls have to be refreshed from them
    // before the window closes.
    form->dxfPanel().ShowOptions();
    form->dxfExportForm().controls()->showOptions(DxfExportOptions{});
    form->close();
}

// Page 1 of each document exported through the menu equals the command line's file.
TEST(GuiInputDxf, MenuRouteWritesTheCommandLinesBytes) {
    std::vector<fs::path> files;
    // A folder named in this variable replaces the corpus; an empty value counts as unset.
    if (const char* input = std::getenv("HALVORA_GUI_INPUT"); input && *input) {
        for (const auto& entry : fs::directory_iterator(input))
            if (entry.path().extension() == ".pdf") files.push_back(entry.path());
        // Directory iteration has no fixed order; sorting makes runs repeatable.
        std::sort(files.begin(), files.end());
    } else {
        files = integration::CorpusFiles(HALVORA_CORPUS_DIR, 40);
    }
    if (files.empty()) GTEST_SKIP() << "no documents";
    ScratchFolder folder;
    auto form = ShownForm(folder);
    SetAutoOk(true);
    int compared = 0;
    for (const fs::path& file : files) {
        const std::string name = integration::CorpusName(file);
        if (integration::CorpusPassword(name) || integration::FilesThatDoNotOpen().contains(name)) continue;
        SCOPED_TRACE(name);
        const fs::path cli = folder.path() / "cli.dxf", menu = folder.path() / "menu.dxf";
        // Both outputs are removed each round, so a file left by the previous document cannot pass
        // for this one's.
        fs::remove(cli);
        fs::remove(menu);
        const int status = std::system(("'" + integration::ProgramPath() + "' '" + file.string() + "' '" +
                                        cli.string() + "' >/dev/null 2>&1")
                                           .c_str());
        // A document the command line cannot export gives nothing to compare and is passed over,
        // not failed.
        if (status != 0 || !fs::exists(cli)) continue;
        if (!form->OpenFile(file.string())) continue;
        form->askDxfFileName = [&](const QString&) { return QString::fromStdString(menu.string()); };
        form->action("ExportDXFAction")->trigger();
        ASSERT_TRUE(fs::exists(menu));
        // Compared inside EXPECT_TRUE so that a mismatch does not print two whole files.
        EXPECT_TRUE(Bytes(cli) == Bytes(menu));
        ++compared;
    }
    SetAutoOk(false);
    std::printf("compared %d documents\n", compared);
    // Without this the test would pass even if every document had been skipped.
    EXPECT_GT(compared, 0);
}

}  // namespace
}  // namespace halvora
