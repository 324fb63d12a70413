// The search and replace commands of the main window as a user meets them: the dialog answered,
// then the document's content and selection judged.
#include "pdf/content/content_splice.h"
#include "gui/dialog_answers.h"
#include "gui/gui_test_support.h"
#include "gui/main_form.h"
#include "gui/page_view.h"
#include "gui/page_view_tools.h"
#include "gui/search_dialogs.h"
#include "model/document_state.h"
#include "test_paths.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QScrollBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

namespace halvora {
namespace {

using namespace halvora::testing;
namespace fs = std::filesystem;

// Finds a dialog's child by object name and widget type. A miss is recorded with the name but does
// not end the test, and the callers use the returned pointer at once, so both the name and T must
// match the dialog.
template <typename T>
T* Child(QWidget& parent, const char* name) {
    T* child = parent.findChild<T*>(name);
    EXPECT_NE(child, nullptr) << name;
    return child;
}

class SearchCommandsTest : public ::testing::Test {
protected:
    // ASSERT_TRUE leaves only this helper: after a failed open the test body still goes on with
    // its own steps.
    void Open(const std::string& ops) {
        const fs::path file = folder.path() / "text.pdf";
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before OpenFile reads it.
        std::ofstream(file, std::ios::binary) << OnePagePdf(ops);
        form = ShownForm(folder);
        ASSERT_TRUE(form->OpenFile(file.string()));
    }
    // Reads the first page's operators from the open document in memory; nothing has to be saved
    // before a check.
    std::string Content() {
        const TPageRec& page = form->doc().pages[0];
        return std::string(page.content.begin(), page.content.end());
    }

    // Declared before form, so the window is destroyed first and the folder holding its file
    // outlives it.
    ScratchFolder folder;
    std::unique_ptr<TMainForm> form;
};

TEST_F(SearchCommandsTest, ReplaceInTextObjectsAndSearchMarksTheHit) {
    Open("BT /F1 12 Tf 20 100 Td (Hello world) Tj ET BT /F1 12 Tf 20 50 Td (other) Tj ET");
    // The answer is registered before the command is triggered, because the checks right after
    // trigger() expect the dialog to be over.
    WhenShown<TSearchReplaceForm>([](TSearchReplaceForm& d) {
        // Replacing knows no "*": its hint is hidden.
        EXPECT_FALSE(Child<QLabel>(d, "Label4")->isVisible());
        EXPECT_TRUE(d.replaceEdit()->isVisible());
        // Typed in lower case against "Hello" in the page: the match ignores case, while the
        // replacement goes in exactly as typed.
        QTest::keyClicks(d.searchEdit(), "hello");
        QTest::keyClicks(d.replaceEdit(), "Howdy");
        d.replaceAllButton()->click();
    });
    form->action("EditSearchandReplacewithineachtextobject1")->trigger();
    EXPECT_NE(Content().find("(Howdy world) Tj"), std::string::npos) << Content();
    EXPECT_TRUE(form->doc().flags.modifieddocument);

    // The expected caption comes from the document's own translation table, so the check does not
    // depend on the wording of one language.
    const QString search = QString::fromStdU16String(form->doc().translation.LanguageMessage(139));
    WhenShown<TSearchReplaceForm>([search](TSearchReplaceForm& d) {
        EXPECT_EQ(d.windowTitle(), search);
        EXPECT_EQ(d.replaceAllButton()->text(), search);
        EXPECT_FALSE(d.replaceEdit()->isVisible());
        EXPECT_FALSE(d.onlySelected()->isVisible());
        EXPECT_TRUE(Child<QLabel>(d, "Label4")->isVisible());
        // Other case plus a wildcard: "OTH*" has to match "other" and leave "Howdy world"
        // unselected.
        d.searchEdit()->setText("OTH*");
        d.replaceAllButton()->click();
    });
    form->action("EditSearchwithineachtextobject1")->trigger();
    std::vector<std::u16string> selected;
    for (const ttext& t : form->doc().texte) {
        if (t.selected && t.textobj) selected.push_back(t.textobj->disptext);
    }
    EXPECT_EQ(selected, (std::vector<std::u16string>{u"other"}));
}

TEST_F(SearchCommandsTest, PricesWithCommaAndFactorOnlyOnOk) {
    Open("BT /F1 12 Tf 20 100 Td (9,99) Tj ET");
    // Both rounds enter the same values and differ only in how the dialog ends, so a change after
    // reject() could not be blamed on the input.
    WhenShown<TReplacePricesForm>([](TReplacePricesForm& d) {
        Child<QRadioButton>(d, "UseComma")->setChecked(true);
        Child<QDoubleSpinBox>(d, "PriceMultEd")->setValue(2);
        d.reject();
    });
    form->action("ReplacePricesAction")->trigger();
    EXPECT_NE(Content().find("(9,99) Tj"), std::string::npos);
    // With the comma as decimal sign, 9,99 times 2 gives 19,98, written back with a comma and two
    // decimals.
    WhenShown<TReplacePricesForm>([](TReplacePricesForm& d) {
        Child<QRadioButton>(d, "UseComma")->setChecked(true);
        Child<QDoubleSpinBox>(d, "PriceMultEd")->setValue(2);
        d.accept();
    });
    form->action("ReplacePricesAction")->trigger();
    EXPECT_NE(Content().find("(19,98) Tj"), std::string::npos) << Content();
}

TEST_F(SearchCommandsTest, SourceCodeReplacementTakesEscapes) {
    Open("BT /F1 12 Tf 20 100 Td (a\\(b) Tj ET");
    WhenShown<TSearchReplaceForm>([](TSearchReplaceForm& d) {
        // Without the C++ escaping the field holds a\\\( and the replacement x\\). The command
        // resolves the escapes to a\( and x\), so the source (a\(b) becomes (x\)b), still a valid
        // PDF string.
        d.searchEdit()->setText("a\\\\\\(");
        d.replaceEdit()->setText("x\\\\)");
        d.replaceAllButton()->click();
    });
    form->action("EditSearchandReplacewithinsourcecodeofallpages1")->trigger();
    EXPECT_NE(Content().find("(x\\)b) Tj"), std::string::npos) << Content();
}

// Edit > Search on a paper of 14 pages, typed into the dialog as a user does: a word first printed
// on page 3 brings the view to page 3, the page box says so and the hit is painted; "Search
// again" goes on to a later page; a word that is nowhere leaves the view where it was and says so.
TEST_F(SearchCommandsTest, SearchShowsTheHitOnItsPageAndSaysWhenThereIsNone) {
    const fs::path file = fs::path(HALVORA_CORPUS_DIR) / "pdfjs" / "tracemonkey.pdf";
    ASSERT_TRUE(fs::exists(file)) << file;
    form = ShownForm(folder);
    ASSERT_TRUE(form->OpenFile(file.string()));
    PageView& view = form->view();
    const auto search = [this](const char* action, const QString& text) {
        // An empty text stands for a command that opens no dialog, so no answer is left waiting
        // for one.
        if (!text.isEmpty()) {
            WhenShown<TSearchReplaceForm>([text](TSearchReplaceForm& d) {
                // Key clicks insert into whatever the field already holds, so it is emptied first.
                d.searchEdit()->clear();
                QTest::keyClicks(d.searchEdit(), text);
                d.replaceAllButton()->click();
            });
        }
        form->action(action)->trigger();
        QApplication::processEvents();
    };
    // The hits of a page in paint-box pixels.
    const auto hits = [this](int32_t page) {
        std::vector<QRect> out;
        for (const ttext& t : form->doc().texte) {
            if (t.page != page || !t.selected) continue;
            // The smallest and largest of the four corners give an upright box whatever order they
            // come in; normalized() then puts the edges right if an axis flips on the way to
            // pixels. A hit with a corner that has no box point is left out.
            const TTextMarkInt& q = RareOf(t).selectedhhrect;
            const auto a = form->pageTools().BoxPointOf(page, std::min({q.x1, q.x2, q.x3, q.x4}), std::min({q.y1, q.y2, q.y3, q.y4}));
            const auto b = form->pageTools().BoxPointOf(page, std::max({q.x1, q.x2, q.x3, q.x4}), std::max({q.y1, q.y2, q.y3, q.y4}));
            if (a && b) out.push_back(QRect(*a, *b).normalized());
        }
        return out;
    };

    search("EditSearchwithineachtextobject1", "allocator");
    EXPECT_EQ(form->doc().view.pageed, 3);
    EXPECT_EQ(form->PageBoxText(), "3 of 14");
    const std::vector<QRect> found = hits(3);
    // Ends the test unless there is exactly one hit, since found[0] is read below.
    ASSERT_EQ(found.size(), 1u);
    const QRect shown = view.paintBox()->rect();
    EXPECT_TRUE(shown.contains(found[0])) << "the hit lies outside the view";
    // The mark: the hit is framed as the selection; the frame goes when the selection does.
    const QRect around = found[0].adjusted(-14, -14, 14, 14);
    const QImage marked = view.paintBox()->grab().toImage().copy(around);
    // The flags go first, then the selection rectangle is worked out again, then the box is
    // repainted; a grab before that would still show the frame.
    for (ttext& t : form->doc().texte) t.selected = false;
    form->pageTools().gestures().RefreshSelectionRect();
    view.PaintBox1Paint();
    QApplication::processEvents();
    const QImage plain = view.paintBox()->grab().toImage().copy(around);
    // The bound is the outline of the cropped area: a hit of 50 x 12 pixels gives a crop of 78 x
    // 40, so more than 236 pixels must differ.
    EXPECT_GT(DifferentPixels(marked, plain), 2 * (around.width() + around.height()));

    // "Search again" goes on after page 3; the word "trace" is on nearly every page.
    search("EditSearchwithineachtextobject1", "trace");
    const double first = form->doc().view.pageed;
    search("SearchagainAction", {});
    // Strictly greater: a further hit on the same page would not pass.
    EXPECT_GT(form->doc().view.pageed, first);
    EXPECT_FALSE(hits(static_cast<int32_t>(form->doc().view.pageed)).empty());

    // Nowhere: a message, and the view stays on its page.
    const double page = form->doc().view.pageed;
    const int32_t scrolled = view.vertScrollBar()->value();
    // Emptied so that the count below covers this search alone; the answer is queued before the
    // search because the box appears while the command runs.
    AnsweredTexts().clear();
    AnswerNextBox(QMessageBox::Ok);
    search("EditSearchwithineachtextobject1", "zyxwvut");
    ASSERT_EQ(AnsweredTexts().size(), 1u);
    EXPECT_TRUE(AnsweredTexts()[0].contains("not find")) << AnsweredTexts()[0].toStdString();
    EXPECT_EQ(form->doc().view.pageed, page);
    EXPECT_EQ(view.vertScrollBar()->value(), scrolled);
    // The page is a double, but arg() prints a whole one without decimals, as the page box does.
    EXPECT_EQ(form->PageBoxText(), QString("%1 of 14").arg(page));
}

}  // namespace
}  // namespace halvora
