// The search and replace commands of the main window as a user meets them: the dialog answered,
// then the document's content and selection judged.
#include "edit/objects/content_splice.h"
#include "gui/dialog_answers.h"
#include "gui/gui_test_support.h"
#include "gui/main_form.h"
#include "gui/search_dialogs.h"
#include "model/document_state.h"

#include <QAction>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

#include <fstream>

namespace halvora {
namespace {

using namespace halvora::testing;
namespace fs = std::filesystem;

template <typename T>
T* Child(QWidget& parent, const char* name) {
    T* child = parent.findChild<T*>(name);
    EXPECT_NE(child, nullptr) << name;
    return child;
}

class SearchCommandsTest : public ::testing::Test {
protected:
    void Open(const std::string& ops) {
        const fs::path file = folder.path() / "text.pdf";
        std::ofstream(file, std::ios::binary) << OnePagePdf(ops);
        form = ShownForm(folder);
        ASSERT_TRUE(form->OpenFile(file.string()));
    }
    std::string Content() {
        const TPageRec& page = form->doc().pages[0];
        return std::string(page.content.begin(), page.content.end());
    }

    ScratchFolder folder;
    std::unique_ptr<TMainForm> form;
};

TEST_F(SearchCommandsTest, ReplaceInTextObjectsAndSearchMarksTheHit) {
    Open("BT /F1 12 Tf 20 100 Td (Hello world) Tj ET BT /F1 12 Tf 20 50 Td (other) Tj ET");
    WhenShown<TSearchReplaceForm>([](TSearchReplaceForm& d) {
        // Replacing knows no "*": its hint is hidden.
        EXPECT_FALSE(Child<QLabel>(d, "Label4")->isVisible());
        EXPECT_TRUE(d.replaceEdit()->isVisible());
        QTest::keyClicks(d.searchEdit(), "hello");
        QTest::keyClicks(d.replaceEdit(), "Howdy");
        d.replaceAllButton()->click();
    });
    form->action("EditSearchandReplacewithineachtextobject1")->trigger();
    EXPECT_NE(Content().find("(Howdy world) Tj"), std::string::npos) << Content();
    EXPECT_TRUE(form->doc().flags.modifieddocument);

    const QString search = QString::fromStdU16String(form->doc().translation.LanguageMessage(139));
    WhenShown<TSearchReplaceForm>([search](TSearchReplaceForm& d) {
        EXPECT_EQ(d.windowTitle(), search);
        EXPECT_EQ(d.replaceAllButton()->text(), search);
        EXPECT_FALSE(d.replaceEdit()->isVisible());
        EXPECT_FALSE(d.onlySelected()->isVisible());
        EXPECT_TRUE(Child<QLabel>(d, "Label4")->isVisible());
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
    WhenShown<TReplacePricesForm>([](TReplacePricesForm& d) {
        Child<QRadioButton>(d, "UseComma")->setChecked(true);
        Child<QDoubleSpinBox>(d, "PriceMultEd")->setValue(2);
        d.reject();
    });
    form->action("ReplacePricesAction")->trigger();
    EXPECT_NE(Content().find("(9,99) Tj"), std::string::npos);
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
        d.searchEdit()->setText("a\\\\\\(");
        d.replaceEdit()->setText("x\\\\)");
        d.replaceAllButton()->click();
    });
    form->action("EditSearchandReplacewithinsourcecodeofallpages1")->trigger();
    EXPECT_NE(Content().find("(x\\)b) Tj"), std::string::npos) << Content();
}

}  // namespace
}  // namespace halvora
