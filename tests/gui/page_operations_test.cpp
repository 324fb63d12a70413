// The page operations of the Page menu in the window: "Delete page" asks first and Cancel keeps
// everything, "Add only some pages of a pdf file..." appends only the rows left in, and new
// empty pages come from the program folder's template.
#include "dialog_answers.h"
#include "gui/document_list_dialogs.h"
#include "gui/gui_test_support.h"
#include "gui/main_form.h"
#include "model/document_state.h"

#include <QAction>
#include <QApplication>
#include <QFileDialog>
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
    static void ChooseFile(const fs::path& file) {
        WhenShown<QFileDialog>([file](QFileDialog& d) {
            d.selectFile(QString::fromStdString(file.string()));
            QMetaObject::invokeMethod(&d, "accept", Qt::DirectConnection);
        });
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

}  // namespace
}  // namespace halvora
