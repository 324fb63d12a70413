// The text-block editor of the text-block tool, the justification and merge commands of the Text
// menu, as a user meets them in the window.
#include "gui/content_edit_dialogs.h"
#include "gui/dialog_answers.h"
#include "gui/gui_test_support.h"
#include "gui/main_form.h"
#include "gui/tool_window_fixture.h"
#include "model/document_state.h"

#include <QAction>
#include <QMenu>
#include <QPlainTextEdit>

#include <gtest/gtest.h>

namespace halvora {
namespace {

using namespace halvora::testing;

class TextPeripheryTest : public ToolWindowTest {
protected:
    // On a 300 x 200 page: a block of two lines at (50, 100) and a second block of two runs on one
    // base line at y = 40.
    void SetUp() override {
        ASSERT_TRUE(OpenPdf(OnePagePdf("BT /F1 12 Tf 50 100 Td (Block) Tj 0 -14 Td (Two) Tj ET\n"
                                       "BT /F1 12 Tf 50 40 Td (Hel) Tj ET BT /F1 12 Tf 90 40 Td (lo) Tj ET\n")));
    }
    std::vector<std::u16string> Texts() {
        std::vector<std::u16string> out;
        for (const ttext& t : doc().texte) {
            if (t.page == 1 && t.objtyp == kObjText && t.textobj && !t.textobj->disptext.empty())
                out.push_back(t.textobj->disptext);
        }
        return out;
    }
};

TEST_F(TextPeripheryTest, TheBlockEditorShowsTagsAndWritesTheEditedText) {
    Pick("Textblockndern1");
    ASSERT_TRUE(form->action("Textblockndern1")->isEnabled());
    QString shown;
    WhenShown<TEditBlockForm>([&shown](TEditBlockForm& d) {
        shown = d.text();
        d.memo()->setPlainText("<deltax:50><deltay:-100><fon:/F1>Changed (1)");
        d.accept();
    });
    Run("press 60 104\nrelease 60 104");
    EXPECT_EQ(shown, "<deltax:50><deltay:-100><fon:/F1>\nBlock\n<deltay:14>\nTwo");
    const std::string c = Content();
    EXPECT_NE(c.find("/F1 12  Tf\r\n"), std::string::npos) << c;
    EXPECT_NE(c.find(" 50 100  Tm\r\n0 0 0 rg\r\n(Changed \\(1\\)) Tj\r\nET\r\n"), std::string::npos) << c;
    const std::vector<std::u16string> texts = Texts();
    EXPECT_EQ(texts.front(), u"Changed (1)");
    EXPECT_TRUE(doc().flags.modifieddocument);
}

TEST_F(TextPeripheryTest, CancellingTheBlockEditorChangesNothing) {
    Pick("Textblockndern1");
    const std::string before = Content();
    Run("answer cancel\npress 60 104\nrelease 60 104");
    EXPECT_EQ(Content(), before);
    EXPECT_FALSE(doc().flags.modifieddocument);
}

TEST_F(TextPeripheryTest, TextMenuCommands) {
    QMenu* text = form->menuAnchor("&Text");
    ASSERT_NE(text, nullptr);
    for (const char* name : {"TextLeftjustifyselectedtext1", "TextRightjustifyselectedtext1", "TextCenterjustifytext1",
                             "TextJustifyselectedtextonbothsides1", "MergeTextAction"}) {
        ASSERT_NE(form->action(name), nullptr) << name;
        EXPECT_TRUE(text->actions().contains(form->action(name))) << name;
    }
    // Merging joins the two runs on one base line into one.
    form->action("MergeTextAction")->trigger();
    ShowPage(1);
    const std::vector<std::u16string> texts = Texts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), u"Hello"), texts.end());
    EXPECT_EQ(std::find(texts.begin(), texts.end(), u"lo"), texts.end());
    // Justifying without a selection tells the user.
    SetAutoOk(true);
    const size_t answered = AnsweredTexts().size();
    form->action("TextRightjustifyselectedtext1")->trigger();
    SetAutoOk(false);
    ASSERT_GT(AnsweredTexts().size(), answered);
    EXPECT_TRUE(AnsweredTexts().back().startsWith("You need to select the text objects"));
}

}  // namespace
}  // namespace halvora
