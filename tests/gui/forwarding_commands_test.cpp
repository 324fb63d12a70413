// Commands of the main window that forward to other work: "Make unvisible text visible..." and
// the grey conversion through the repair, "Paste and select position" through the page view's
// move, the annotation panel's "Font...", and the "Missing characters?" buttons; judged on the
// document (content, records, the rendered page).
#include "model/comment_record.h"
#include "gui/content_edit_dialogs.h"
#include "gui/dialog_answers.h"
#include "gui/font_dialogs.h"
#include "gui/forwarding_commands.h"
#include "gui/gui_test_support.h"
#include "gui/main_form.h"
#include "gui/page_view_tools.h"
#include "gui/palette_panel.h"
#include "gui/small_value_dialogs.h"
#include "gui/text_dialog_commands.h"
#include "model/document_state.h"
#include "pdf/content/font_record.h"
#include "pdf/writer/save_commands.h"
#include "pdf/content/content_splice.h"
#include "tools/gesture_script.h"

#include <QAction>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

namespace halvora {
namespace {

using namespace halvora::testing;
namespace fs = std::filesystem;

class ForwardingCommandsTest : public ::testing::Test {
protected:
    // The window with a one-page file (300 x 200 points, Helvetica as /F1) of these operators open.
    void Open(const std::string& ops) {
        file = folder.path() / "page.pdf";
        std::ofstream(file, std::ios::binary) << OnePagePdf(ops);
        form = ShownForm(folder);
        ASSERT_TRUE(form->OpenFile(file.string()));
        QTest::qWait(50);
    }
    DocumentState& doc() { return form->doc(); }
    std::string Content() {
        const auto c = PageContent(doc().pages[0]);
        return {c.begin(), c.end()};
    }
    // The page as saved now, rendered at 72 dpi.
    QImage Saved(const char* name) {
        const fs::path out = folder.path() / name;
        SaveBtnClick(doc(), out.string());
        return RenderToolPicture(out, 1, 72);
    }
    // The bottom-left corners of the page's paths, in points.
    std::vector<std::pair<float, float>> PathCorners() {
        std::vector<std::pair<float, float>> corners;
        for (const ttext& t : doc().texte) {
            if (t.page != 1 || t.objtyp != kObjPath || t.path.empty() || IsStateMarker(t)) continue;
            const TPathPoint& p = t.path.front();
            corners.emplace_back(p.endx, p.endy);
        }
        return corners;
    }

    ScratchFolder folder;
    fs::path file;
    std::unique_ptr<TMainForm> form;
};

// Dark pixels of a picture's box.
int DarkPixels(const QImage& image, QRect box) {
    int n = 0;
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x) n += qGray(image.pixel(x, y)) < 128;
    return n;
}

TEST_F(ForwardingCommandsTest, InvisibleTextAndGreyConversionRegenerateThePageWithTheirOptionWhileTheyRun) {
    Open("1 0 0 rg 100 60 60 40 re f 0 0 1 RG 2 w 20 20 m 120 20 l S BT 3 Tr /F1 24 Tf 20 150 Td (Hidden) Tj ET");
    // The text "Hidden" lies in this box of the 72 dpi picture (y down from the top).
    const QRect textBox(20, 26, 80, 30);
    form->action("RepaitFileAction")->trigger();
    EXPECT_NE(Content().find("3 Tr"), std::string::npos) << "a plain repair keeps the text invisible";
    EXPECT_EQ(DarkPixels(Saved("repaired.pdf"), textBox), 0);

    form->action("Action20")->trigger();
    EXPECT_EQ(Content().find("3 Tr"), std::string::npos);
    EXPECT_NE(Content().find("0 Tr"), std::string::npos);
    EXPECT_FALSE(doc().objectedit.maketextvisible);
    const QImage visible = Saved("visible.pdf");
    ASSERT_FALSE(visible.isNull());
    EXPECT_GT(DarkPixels(visible, textBox), 40);
    const QRgb red = visible.pixel(130, 120);
    EXPECT_GT(qRed(red), 200);
    EXPECT_LT(qGreen(red), 60);

    // The pictures are converted first, while the option is up.
    int conversions = 0;
    bool greyWhileConverting = false;
    const PictureConversion real = GrayscalePictureConversion();
    GrayscalePictureConversion() = [&](DocumentState& d) {
        ++conversions;
        greyWhileConverting = d.objectedit.tograyscale;
    };
    form->action("Action2")->trigger();
    GrayscalePictureConversion() = real;
    EXPECT_EQ(conversions, 1);
    EXPECT_TRUE(greyWhileConverting);
    EXPECT_FALSE(doc().objectedit.tograyscale);
    const std::string grey = Content();
    EXPECT_EQ(grey.find(" rg"), std::string::npos) << grey;
    EXPECT_EQ(grey.find(" RG"), std::string::npos) << grey;
    const QImage saved = Saved("grey.pdf");
    ASSERT_FALSE(saved.isNull());
    // Red becomes its grey (30 % of 255), the text stays visible.
    const QRgb g = saved.pixel(130, 120);
    EXPECT_EQ(qRed(g), qGreen(g));
    EXPECT_EQ(qGreen(g), qBlue(g));
    EXPECT_NEAR(qRed(g), 76, 3);
    EXPECT_GT(DarkPixels(saved, textBox), 40);
}

TEST_F(ForwardingCommandsTest, PasteAndSelectPositionDropsTheCopyWhereThePointerPresses) {
    Open("1 0 0 rg 100 60 60 40 re f");
    StartAnsweringModals();
    GestureScript script(*form);
    const GestureState& g = form->pageTools().gestures().state;
    ASSERT_EQ(script.Run("tool Selection1"), "");

    // With an empty clipboard the menu item is grey; the command itself still chooses the pointer
    // tool and the move of the present selection (none), which the next press ends without an edit.
    const std::string before = Content();
    EXPECT_FALSE(form->action("PasteInPlaceBtn")->isEnabled());
    PasteInPlaceBtnExecute(*form);
    EXPECT_TRUE(form->action("Zeiger1Btn")->isChecked());
    EXPECT_TRUE(g.inmoveselectedobjectsSpecial);
    EXPECT_TRUE(g.inmoveselectedobjects);
    ASSERT_EQ(script.Run("move 250 150\npress 250 150\nrelease 250 150"), "");
    EXPECT_FALSE(g.inmoveselectedobjectsSpecial);
    EXPECT_FALSE(g.inmoveselectedobjects);
    EXPECT_EQ(Content(), before);
    EXPECT_EQ(PathCorners().size(), 1u);

    // The rectangle copied, pasted at a position: the copy follows the pointer with its frame's
    // top-left corner and stays where the press is; the original stays.
    ASSERT_EQ(script.Run("press 130 80\nrelease 130 80\nkey C ctrl"), "");
    form->action("PasteInPlaceBtn")->trigger();
    ASSERT_EQ(PathCorners().size(), 2u);
    ASSERT_EQ(script.Run("move 200 160 alt\nmove 210 150 alt\npress 210 150 alt\nrelease 210 150 alt"), "");
    const auto corners = PathCorners();
    ASSERT_EQ(corners.size(), 2u);
    EXPECT_NEAR(corners[0].first, 100, 0.01);
    EXPECT_NEAR(corners[0].second, 60, 0.01);
    // The frame stands the same margin outside the rectangle on both sides.
    const float left = corners[1].first, top = corners[1].second + 40;
    const float marginX = left - 210, marginY = 150 - top;
    EXPECT_NEAR(marginX, marginY, 1.0) << left << ", " << top;
    EXPECT_GE(marginX, 0);
    EXPECT_LE(marginX, 15);
    EXPECT_FALSE(g.inmoveselectedobjectsSpecial);
    EXPECT_TRUE(doc().flags.modifieddocument);
}

TEST_F(ForwardingCommandsTest, AnnotationFontButtonGivesTheFieldTheChosenFontOnOkOnly) {
    Open("BT /F1 24 Tf 20 100 Td (Hello) Tj ET");
    int32_t helvetica = -1;
    for (uint32_t i = 0; i < doc().fontrecords.fonts.count; ++i)
        if (doc().fontrecords.fonts[i].basefont == u"/Helvetica") helvetica = static_cast<int32_t>(i);
    ASSERT_GE(helvetica, 0);
    TComment field;
    field.kind = 7;

    WhenShown<TSelectFontForm>([](TSelectFontForm& d) { d.reject(); });
    EXPECT_FALSE(ChooseCommentFont(*form, field));
    EXPECT_FALSE(field.setfontforcom);
    EXPECT_FALSE(field.comchanged);

    QString shown = "unset";
    WhenShown<TSelectFontForm>([&shown](TSelectFontForm& d) {
        shown = d.ComboBox1->currentText();
        d.ComboBox1->setCurrentIndex(d.ComboBox1->findText("/Helvetica"));
        d.OkBtn->click();
    });
    ASSERT_TRUE(ChooseCommentFont(*form, field));
    EXPECT_EQ(shown, "") << "a field without a font of its own has none chosen";
    EXPECT_TRUE(field.setfontforcom);
    EXPECT_EQ(field.fonttoset, helvetica);
    EXPECT_GE(field.fontnrtouse, 100'000);
    EXPECT_LT(field.fontnrtouse, 1'100'000);
    EXPECT_TRUE(field.comchanged);

    WhenShown<TSelectFontForm>([&shown](TSelectFontForm& d) {
        shown = d.ComboBox1->currentText();
        d.reject();
    });
    EXPECT_FALSE(ChooseCommentFont(*form, field));
    EXPECT_EQ(shown, "/Helvetica") << "the field's own font is chosen";
    EXPECT_EQ(field.fonttoset, helvetica);
}

TEST_F(ForwardingCommandsTest, LineWidthBoxWidensTheSelectedPathsOnly) {
    Open("1 0 0 rg 0 0 1 RG 2 w 100 60 60 40 re B");
    StartAnsweringModals();
    GestureScript script(*form);
    auto* width = form->palettePanel().findChild<QDoubleSpinBox*>("LinieEd");
    ASSERT_NE(width, nullptr);
    ASSERT_EQ(script.Run("tool Zeiger1Btn"), "");
    // Nothing selected: the box changes, the page does not.
    const std::string before = Content();
    width->setValue(3);
    EXPECT_EQ(Content(), before);
    // The rectangle selected: its stroke takes the typed width.
    ASSERT_EQ(script.Run("press 130 80\nrelease 130 80"), "");
    width->setValue(5);
    EXPECT_NE(Content().find("5 w"), std::string::npos) << Content();
    EXPECT_TRUE(doc().flags.modifieddocument);
    // A width the program shows itself (the stored options) is not applied.
    const std::string widened = Content();
    doc().program.options.LinieEd = 7;
    form->palettePanel().ShowColours();
    EXPECT_EQ(width->value(), 7);
    EXPECT_EQ(Content(), widened);
}

TEST_F(ForwardingCommandsTest, MissingCharactersButtonsExplainSubsets) {
    form = ShownForm(folder);
    TEditTextsForm texts(doc().translation);
    TAccountingRecordForm stamp;
    for (QPushButton* button : {texts.findChild<QPushButton*>("BitBtnXP1"), stamp.findChild<QPushButton*>("MissingBtn")}) {
        ASSERT_NE(button, nullptr);
        const size_t answered = AnsweredTexts().size();
        AnswerNextBox(QMessageBox::Ok);
        button->click();
        ASSERT_EQ(AnsweredTexts().size(), answered + 1);
        EXPECT_TRUE(AnsweredTexts().back().contains("subsets")) << AnsweredTexts().back().toStdString();
    }
}

}  // namespace
}  // namespace halvora
