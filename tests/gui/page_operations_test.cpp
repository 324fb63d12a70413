// The page operations of the Page menu in the window: "Delete page" asks first and Cancel keeps
// everything, "Add only some pages of a pdf file..." appends only the rows left in, and new
// empty pages come from the program folder's template.
#include "dialog_answers.h"
#include "modal_answers.h"
#include "gui/document_list_dialogs.h"
#include "gui/gui_test_support.h"
#include "edit/pdf_builder.h"
#include "gui/main_form.h"
#include "gui/page_choice_dialog.h"
#include "gui/page_setup_dialog.h"
#include "gui/page_size_dialog.h"
#include "gui/print_commands.h"
#include "gui/search_dialogs.h"
#include "model/document_state.h"
#include "pdf/file/open_with_prepass.h"
#include "platform/headless_services.h"
#include "test_paths.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <fstream>

namespace halvora {
namespace {

using namespace halvora::testing;
namespace fs = std::filesystem;

class PageOperationsTest : public ::testing::Test {
protected:
    // A window with pages of the widths open.
    TMainForm& Open(const std::vector<float>& widths) {
        std::vector<TestPage> pages;
        for (const float w : widths) pages.push_back({w, 200});
        form = OpenedForm(folder, pages);
        return *form;
    }
    std::vector<float> Widths() const {
        std::vector<float> out;
        for (const TPageRec& p : form->doc().pages) out.push_back(p.mediabox.x2 - p.mediabox.x1);
        return out;
    }
    fs::path WritePdf(const std::string& name, const std::vector<float>& widths) {
        std::vector<TestPage> pages;
        for (const float w : widths) pages.push_back({w, 200});
        const fs::path file = folder.path() / name;
        std::ofstream(file, std::ios::binary) << DrawnPdf(pages);
        return file;
    }
    // The media widths of the pages of a written file.
    static std::vector<float> WidthsOf(const fs::path& file) {
        HeadlessServices hs;
        DocumentState doc(hs.services());
        std::vector<float> out;
        if (!openthePDFnow(doc, file.string())) return out;
        for (const TPageRec& p : doc.pages) out.push_back(p.mediabox.x2 - p.mediabox.x1);
        return out;
    }
    void SelectRows(const std::vector<int>& rows) {
        auto* list = form->findChild<QTreeWidget*>("ListView1");
        ASSERT_NE(list, nullptr);
        list->clearSelection();
        for (const int r : rows) list->topLevelItem(r)->setSelected(true);
    }
    // The page size dialog gets this media width (in its unit) and is confirmed, or is cancelled.
    static void AnswerPageSize(std::optional<double> width) {
        WhenShown<TPageSizeForm>([width](TPageSizeForm& d) {
            if (!width) return d.reject();
            d.media().maintainAspect->setChecked(false);
            d.media().width->setValue(*width);
            d.accept();
        });
    }
    static void ChooseFile(const fs::path& file) {
        WhenShown<QFileDialog>([file](QFileDialog& d) {
            d.selectFile(QString::fromStdString(file.string()));
            QMetaObject::invokeMethod(&d, "accept", Qt::DirectConnection);
        });
    }

    // Answers the page choice of "Extract pages...": checks the pages proposed, types over
    // them when typed is given (a page outside the document keeps OK grey first), clicks OK.
    static Answer ChoosePages(const QString& proposed, const std::optional<QString>& typed) {
        return [proposed, typed](QWidget* w) {
            auto* dialog = qobject_cast<TPageChoiceForm*>(w);
            ASSERT_NE(dialog, nullptr) << w->metaObject()->className();
            EXPECT_EQ(dialog->pagesEdit()->text(), proposed);
            if (typed) {
                dialog->pagesEdit()->clear();
                QTest::keyClicks(dialog->pagesEdit(), "9");
                EXPECT_FALSE(dialog->okButton()->isEnabled());
                dialog->pagesEdit()->clear();
                QTest::keyClicks(dialog->pagesEdit(), *typed);
            }
            ASSERT_TRUE(dialog->okButton()->isEnabled());
            QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
        };
    }

    ScratchFolder folder;
    std::unique_ptr<TMainForm> form;
};

TEST_F(PageOperationsTest, DeletePageAsksAndOnlyYesDeletes) {
    Open({300, 310, 320});
    form->doc().view.pageed = 2;
    const bool modified = form->doc().flags.modifieddocument;
    for (const QMessageBox::StandardButton answer : {QMessageBox::Cancel, QMessageBox::No}) {
        AnswerNextBox(answer);
        form->action("DelPageBtn")->trigger();
        EXPECT_EQ(PendingAnswers(), 0u);
        EXPECT_EQ(Widths(), (std::vector<float>{300, 310, 320})) << answer;
        EXPECT_EQ(form->doc().flags.modifieddocument, modified) << answer;
        EXPECT_EQ(form->doc().view.pageed, 2) << answer;
    }
    AnswerNextBox(QMessageBox::Yes);
    form->action("DelPageBtn")->trigger();
    EXPECT_EQ(Widths(), (std::vector<float>{300, 320}));
    EXPECT_EQ(form->doc().view.pageed, 1);
    EXPECT_TRUE(form->doc().flags.modifieddocument);
}

TEST_F(PageOperationsTest, AddOnlySomePagesKeepsTheRowsLeftIn) {
    Open({300, 310});
    const fs::path four = WritePdf("four.pdf", {401, 402, 403, 404});
    ChooseFile(four);
    WhenShown<TAddOnlySomeForm>([](TAddOnlySomeForm& d) {
        QTreeWidget* list = d.list();
        ASSERT_EQ(list->topLevelItemCount(), 4);
        list->clearSelection();
        list->topLevelItem(1)->setSelected(true);
        list->topLevelItem(2)->setSelected(true);
        d.MarkSelected(true);
        d.accept();
    });
    form->action("AddOnlySomePages")->trigger();
    EXPECT_EQ(Widths(), (std::vector<float>{300, 310, 401, 404}));

    // Cancelled after the file was chosen: all of its pages stay.
    ChooseFile(four);
    WhenShown<TAddOnlySomeForm>([](TAddOnlySomeForm& d) { d.reject(); });
    form->action("AddOnlySomePages")->trigger();
    EXPECT_EQ(Widths(), (std::vector<float>{300, 310, 401, 404, 401, 402, 403, 404}));
}

TEST_F(PageOperationsTest, NewEmptyPagesGoInFrontOfTheCurrentPage) {
    fs::copy_file(fs::path(HALVORA_TESTS_DIR) / ".." / "data" / "empty.dat", folder.path() / "empty.dat");
    Open({300, 310, 320});
    form->doc().view.pageed = 2;
    form->action("InsertNewPage")->trigger();
    EXPECT_EQ(Widths(), (std::vector<float>{300, 595, 310, 320}));
    EXPECT_EQ(form->doc().view.pageed, 2);
    form->action("PagesAddnewandemptypage1")->trigger();
    EXPECT_EQ(Widths(), (std::vector<float>{300, 595, 310, 320, 595}));
}

// "Show page size dialog after adding a new and empty page" gives each new page its size; a new
// document's page always gets the dialog, and Cancel keeps the template's size.
TEST_F(PageOperationsTest, NewPagesGetTheirSizeFromThePageSizeDialog) {
    fs::copy_file(fs::path(HALVORA_TESTS_DIR) / ".." / "data" / "empty.dat", folder.path() / "empty.dat");
    Open({300, 310});
    form->doc().program.options.LanguageEnglish2 = true;  // "English (mm)": the dialog in millimetres
    form->action("ShowPageSizeDialogCheck")->setChecked(true);
    AnswerPageSize(100);  // millimetres
    form->action("PagesAddnewandemptypage1")->trigger();
    ASSERT_EQ(Widths().size(), 3u);
    EXPECT_NEAR(Widths()[2], 100 / 25.39995 * 72, 0.01);
    EXPECT_NEAR(Widths()[0], 300, 0.01);
    EXPECT_TRUE(form->doc().flags.modifieddocument);

    form->doc().view.pageed = 1;
    AnswerPageSize(50);
    form->action("InsertNewPage")->trigger();
    ASSERT_EQ(Widths().size(), 4u);
    EXPECT_NEAR(Widths()[0], 50 / 25.39995 * 72, 0.01);
    EXPECT_NEAR(Widths()[1], 300, 0.01);

    form->action("ShowPageSizeDialogCheck")->setChecked(false);
    form->action("PagesAddnewandemptypage1")->trigger();
    EXPECT_NEAR(Widths().back(), 595, 0.5);

    AnswerBoxes({QMessageBox::No});  // do not save the changes
    AnswerPageSize(std::nullopt);
    form->action("FileNewandemptyPDFfile1")->trigger();
    EXPECT_EQ(PendingAnswers(), 0u);
    ASSERT_EQ(Widths().size(), 1u);
    EXPECT_NEAR(Widths()[0], 595, 0.5);
}

// "Extract pages..." writes the selected rows' pages and leaves the open document as it was;
// "Split into separate files..." writes one file per selected row, numbered by page.
TEST_F(PageOperationsTest, ExtractAndSplitWriteTheSelectedPages) {
    Open({300, 310, 320, 330});
    form->action("DonotShrinkWhenExtractChecked")->setChecked(true);
    const std::string name = form->doc().opening.afilename;
    // The page choice proposes the selected rows; OK as it stands writes them.
    SelectRows({0, 2});
    RunWithAnswers(form->action("PagesExtractpages1"), {ChoosePages("1, 3", {}), SaveAs(folder.path() / "part.pdf")});
    EXPECT_EQ(WidthsOf(folder.path() / "part.pdf"), (std::vector<float>{300, 320}));
    EXPECT_EQ(Widths(), (std::vector<float>{300, 310, 320, 330}));
    EXPECT_EQ(form->doc().opening.afilename, name);

    // Without a selection the current page is proposed; typed pages are written in the
    // document's order, and the save dialog proposes a name after them.
    SelectRows({});
    form->doc().view.pageed = 2;
    RunWithAnswers(form->action("PagesExtractpages1"),
                   {ChoosePages("2", "4, 2-3"), [&](QWidget* w) {
                        auto* dialog = qobject_cast<QFileDialog*>(w);
                        ASSERT_NE(dialog, nullptr);
                        EXPECT_TRUE(dialog->selectedFiles().value(0).endsWith(" (pages 2-4).pdf"))
                            << dialog->selectedFiles().value(0).toStdString();
                        SaveAs(folder.path() / "typed.pdf")(w);
                    }});
    EXPECT_EQ(WidthsOf(folder.path() / "typed.pdf"), (std::vector<float>{310, 320, 330}));

    // Cancelled at the page choice: nothing is written.
    RunWithAnswers(form->action("PagesExtractpages1"), {[](QWidget* w) { static_cast<QDialog*>(w)->reject(); }});
    EXPECT_EQ(Widths(), (std::vector<float>{300, 310, 320, 330}));

    SelectRows({1, 3});
    ChooseFile(folder.path() / "x.pdf");
    form->action("SplitPDFBtn")->trigger();
    EXPECT_EQ(WidthsOf(folder.path() / "x2.pdf"), (std::vector<float>{310}));
    EXPECT_EQ(WidthsOf(folder.path() / "x4.pdf"), (std::vector<float>{330}));
    EXPECT_FALSE(fs::exists(folder.path() / "x1.pdf"));
    EXPECT_EQ(Widths(), (std::vector<float>{300, 310, 320, 330}));
}

// "Split into separate files, search for text..." starts a part at every page showing the text;
// "Delete all pages which contain a given text string..." deletes them from the current page on.
TEST_F(PageOperationsTest, TextSplitsAndDeletesPages) {
    const std::string text = "BT /F1 12 Tf 10 10 Td (CHAPTER) Tj ET";
    const fs::path file = folder.path() / "text.pdf";
    std::ofstream(file, std::ios::binary) << BuildPdf({text, "0 0 m 5 5 l S", text, "0 0 m 6 6 l S", text});
    form = ShownForm(folder);
    ASSERT_TRUE(form->OpenFile(file.string()));
    const auto search = [](const QString& what) {
        WhenShown<TSearchReplaceForm>([what](TSearchReplaceForm& d) {
            EXPECT_FALSE(d.replaceEdit()->isVisible());
            EXPECT_EQ(d.replaceAllButton()->text(), "Search");
            d.searchEdit()->setText(what);
            d.accept();
        });
    };
    search("chapter");
    ChooseFile(folder.path() / "t.pdf");
    form->action("SplitintoSepSearchTextBtn")->trigger();
    for (const auto& [part, pages] : std::vector<std::pair<std::string, size_t>>{{"t1.pdf", 2}, {"t2.pdf", 2}, {"t3.pdf", 1}}) {
        EXPECT_EQ(WidthsOf(folder.path() / part).size(), pages) << part;
    }
    EXPECT_FALSE(fs::exists(folder.path() / "t4.pdf"));
    EXPECT_EQ(form->doc().pages.count, 5u);

    form->doc().view.pageed = 2;
    search("CHAPTER");
    form->action("DeletePagesWhichContainsTextString")->trigger();
    EXPECT_EQ(form->doc().pages.count, 3u);  // pages 3 and 5 go, page 1 is before the start
    EXPECT_TRUE(form->doc().flags.modifieddocument);
}

// "Print with the PDF viewer..." hands the print program a copy of the document as its one
// argument; the document keeps its name and modified state, and a failing program changes nothing.
TEST_F(PageOperationsTest, PrintProgramGetsACopyOfTheDocument) {
    Open({300, 310});
    std::vector<std::pair<QString, QStringList>> runs;
    PrintProgramRunner() = [&runs](const QString& program, const QStringList& arguments) {
        runs.emplace_back(program, arguments);
        return false;
    };
    const std::string name = form->doc().opening.afilename;
    const bool modified = form->doc().flags.modifieddocument;
    form->action("FilePrintAcrobat1")->trigger();
    PrintProgramRunner() = nullptr;
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].first, "lp");
    ASSERT_EQ(runs[0].second.size(), 1);
    const fs::path copy = runs[0].second[0].toStdString();
    EXPECT_TRUE(copy.is_absolute());
    EXPECT_EQ(WidthsOf(copy), (std::vector<float>{300, 310}));
    EXPECT_EQ(form->doc().opening.afilename, name);
    EXPECT_EQ(form->doc().flags.modifieddocument, modified);
}

// "Page setup..." shows the current page and keeps the values only on OK.
TEST_F(PageOperationsTest, PageSetupKeepsTheValuesOnOk) {
    Open({300, 310});
    const float dpi = form->doc().program.options.printDPI;
    WhenShown<TPageSetupForm>([](TPageSetupForm& d) {
        EXPECT_FALSE(d.PaintBox1->picture.isNull());
        d.DPIEd->setValue(300);
        d.reject();
    });
    form->action("FilePagesetup2")->trigger();
    EXPECT_EQ(form->doc().program.options.printDPI, dpi);
    WhenShown<TPageSetupForm>([](TPageSetupForm& d) {
        d.DPIEd->setValue(300);
        d.MarginXEd->setValue(5);
        d.accept();
    });
    form->action("FilePagesetup2")->trigger();
    EXPECT_EQ(form->doc().program.options.printDPI, 300);
    EXPECT_EQ(form->doc().program.options.printmarginx, 5);
}

}  // namespace
}  // namespace halvora
