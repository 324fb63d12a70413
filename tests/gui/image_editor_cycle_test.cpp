// "Edit picture..." from the document: a picture of the list and an inline picture of the page go
// to the editor as a copy and come back only with "use changes"; the editor is left blank after
// every cycle. The page view reaches it through the picture's context menu and a double click,
// and with Ctrl held goes to the scanned-page editor instead.
#include "gui/gui_test_support.h"
#include "gui/imageeditor/edit_picture.h"
#include "gui/imageeditor/editor_window.h"
#include "gui/main_form.h"
#include "gui/modal_answers.h"
#include "gui/page_context_menus.h"
#include "gui/page_view_tools.h"
#include "gui/picture_dialogs.h"
#include "gui/tool_selection.h"
#include "gui/tools/scanned_edit_picture.h"
#include "gui/tools/scanned_window.h"
#include "tools/gesture_script.h"

#include "pdf/content/content_splice.h"
#include "edit/objects/picture_commands.h"
#include "foundation/scratch_folder.h"
#include "model/document_state.h"
#include "pdf/file/classic_pdf_builder.h"
#include "platform/dib/dib_library.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <fstream>
#include <functional>

namespace halvora::testing {
namespace {

// A page with a 4 x 2 RGB picture resource and a 2 x 1 inline picture.
std::string PicturePdf() {
    const std::string pixels = std::string("\xFF\x00\x00\x00\xFF\x00\x00\x00\xFF\x80\x80\x80", 12) +
                               std::string("\x10\x20\x30\x40\x50\x60\x70\x80\x90\xA0\xB0\xC0", 12);
    const std::string ops = std::string("q 40 0 0 20 10 10 cm /Im1 Do Q\nq 20 0 0 10 100 100 cm\n"
                                        "BI /W 2 /H 1 /CS /RGB /BPC 8 ID ") +
                            std::string("\xFF\x00\x00\x00\x00\xFF", 6) + "\nEI Q\n";
    ClassicPdf pdf;
    pdf.Obj(1, "<< /Type /Catalog /Pages 2 0 R >>");
    pdf.Obj(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    pdf.Obj(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 200] /Contents 4 0 R "
               "/Resources << /XObject << /Im1 5 0 R >> >> >>");
    pdf.Obj(4, "<< /Length " + std::to_string(ops.size()) + " >>\nstream\n" + ops + "\nendstream");
    pdf.Obj(5, "<< /Type /XObject /Subtype /Image /Width 4 /Height 2 /ColorSpace /DeviceRGB /BitsPerComponent 8 "
               "/Length 24 >>\nstream\n" + pixels + "\nendstream");
    pdf.StartXRef(pdf.XRef({{0, 'f', 0, 65535}, {1}, {2}, {3}, {4}, {5}}, "<< /Size 6 /Root 1 0 R >>"));
    return pdf.text;
}

std::string Content(const TPageRec& page) {
    const std::span<const uint8_t> c = PageContent(page);
    return {c.begin(), c.end()};
}

std::vector<uint8_t> Bits(const dib& d) { return {d.poi, d.poi + static_cast<size_t>(d.bytew) * DibHeight(d)}; }

class ImageEditorCycle : public ::testing::Test {
protected:
    ImageEditorCycle() {
        form = ShownForm(folder);
        const auto file = folder.path() / "pictures.pdf";
        std::ofstream(file, std::ios::binary) << PicturePdf();
        EXPECT_TRUE(form->OpenFile(file.string()));
        QApplication::processEvents();
    }
    DocumentState& doc() { return form->doc(); }
    TDIBMainForm& editor() { return ImageEditor(*form); }
    // While the editor is shown: the items, then the way back.
    void WhileShown(std::vector<const char*> items, const std::string& way) {
        QTimer::singleShot(0, [this, items, way] {
            for (const char* item : items) editor().actionByCaption(item)->trigger();
            if (way == "use") {
                editor().UseChanges();
            } else if (way == "discard") {
                AnswerNextBox(QMessageBox::Ok);
                editor().DontUseChanges();
            } else {
                editor().close();
            }
        });
    }
    void ExpectEditorReset() {
        ImageFrame& f = editor().frame();
        EXPECT_EQ(DibWidth(f.di), 320);
        EXPECT_EQ(DibHeight(f.di), 200);
        EXPECT_EQ(f.CanUndo, 0);
        EXPECT_FALSE(f.selaktiv);
        EXPECT_FALSE(f.DragingNotFinished);
        EXPECT_FALSE(f.changed);
        EXPECT_FALSE(editor().isVisible());
    }

    ScratchFolder folder;
    std::unique_ptr<TMainForm> form;
};

TEST_F(ImageEditorCycle, PictureOfTheListComesBackOnlyWithUseChanges) {
    ASSERT_GE(doc().pictures.bilder.count, 1u);
    const dib* pixels = PictureRecordPixels(doc(), 0);
    ASSERT_NE(pixels, nullptr);
    const std::vector<uint8_t> before = Bits(*pixels);
    for (const char* way : {"discard", "close"}) {
        SCOPED_TRACE(way);
        WhileShown({"Select all", "Delete"}, way);
        EXPECT_FALSE(EditPictureRecordInEditor(*form, 0));
        EXPECT_EQ(Bits(doc().pictures.bilder[0].di), before);
        EXPECT_FALSE(doc().flags.modifieddocument);
        ExpectEditorReset();
    }
    // Through the picture compression dialog's button.
    TShowPicSizeForm dialog(form.get(), doc());
    dialog.editPicture = [this](size_t picture) { EditPictureRecordInEditor(*form, picture); };
    dialog.EditPicBtn->setEnabled(true);
    dialog.ListView1->setCurrentItem(dialog.ListView1->topLevelItem(0));
    dialog.ListView1->topLevelItem(0)->setSelected(true);
    WhileShown({"Select all", "Delete"}, "use");
    dialog.EditPicBtn->click();
    const dib& after = doc().pictures.bilder[0].di;
    ASSERT_EQ(DibWidth(after), 4);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(getpixel(after, x, y), 0xFFFFFFu);
    EXPECT_TRUE(doc().pictures.bilder[0].changed);
    EXPECT_TRUE(doc().flags.modifieddocument);
    ExpectEditorReset();
}

TEST_F(ImageEditorCycle, InlinePictureIsWrittenIntoThePage) {
    int32_t inlineIndex = -1;
    for (size_t i = 0; i < doc().texte.count; ++i)
        if (doc().texte[i].objtyp == kObjPicture && doc().texte[i].bildnr == -1) inlineIndex = static_cast<int32_t>(i);
    ASSERT_GE(inlineIndex, 0);
    const std::string before = Content(doc().pages[0]);
    WhileShown({"Select all", "Delete"}, "close");
    EXPECT_FALSE(EditPictureInEditor(*form, inlineIndex));
    EXPECT_EQ(Content(doc().pages[0]), before);
    WhileShown({"Select all", "Delete"}, "use");
    EXPECT_TRUE(EditPictureInEditor(*form, inlineIndex));
    const std::string after = Content(doc().pages[0]);
    EXPECT_NE(after, before);
    EXPECT_NE(after.find("BI"), std::string::npos);
    EXPECT_TRUE(doc().flags.modifieddocument);
    ExpectEditorReset();
}

// The page view: a right click on the picture offers "Edit picture..." for it, a double click on
// the selected picture runs it at once; Ctrl held while the command runs chooses the scanned-page
// editor. Only "use changes" of the raster editor puts the picture back.
TEST_F(ImageEditorCycle, PageViewMenuAndDoubleClickEditThePicture) {
    int32_t resource = -1;
    for (size_t i = 0; i < doc().texte.count; ++i)
        if (doc().texte[i].objtyp == kObjPicture && doc().texte[i].bildnr >= 0) resource = static_cast<int32_t>(i);
    ASSERT_GE(resource, 0);
    GestureScript script(*form);
    auto* menus = form->findChild<PageContextMenus*>("PageContextMenus");
    ASSERT_NE(menus, nullptr);
    QMenu* menu = menus->MenuOf(ContextMenuKind::Picture);
    QAction* edit = form->findChild<QAction*>("EditPictureInplace");
    ASSERT_NE(edit, nullptr);
    ASSERT_TRUE(menu->actions().contains(edit));
    const std::vector<uint8_t> before = Bits(doc().pictures.bilder[0].di);

    // The picture's centre is (30, 20) on the page: each way in, with and without Ctrl.
    const struct {
        const char* way;
        bool ctrl;
        const char* shown;
    } cases[] = {{"menu", false, "halvora::TDIBMainForm"},
                 {"menu", true, "halvora::TScannedForm"},
                 {"double click", false, "halvora::TDIBMainForm"},
                 {"double click", true, "halvora::TScannedForm"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.way) + (c.ctrl ? " with Ctrl" : ""));
        form->tools().state().popupobjnr = -1;
        std::function<void()> run;
        if (std::string(c.way) == "menu") {
            ASSERT_EQ(script.Run("press 30 20 right\nrelease 30 20 right"), "");
            ASSERT_TRUE(menu->isVisible());
            menu->hide();
            EXPECT_EQ(form->tools().state().popupobjnr, resource);
            run = [edit] { edit->trigger(); };
        } else {
            ASSERT_EQ(script.Run("press 200 150\nrelease 200 150"), "");  // nothing selected
            run = [&script] { EXPECT_EQ(script.Run("dclick 30 20"), ""); };
        }
        // The key is down while the command runs, not in the mouse events.
        if (c.ctrl) QTest::keyPress(form.get(), Qt::Key_Control, Qt::ControlModifier);
        QString shown;
        RunWithAnswers(run, {[&shown](QWidget* w) {
                           shown = w->metaObject()->className();
                           w->close();
                       }});
        if (c.ctrl) QTest::keyRelease(form.get(), Qt::Key_Control, Qt::NoModifier);
        EXPECT_EQ(shown.toStdString(), c.shown);
        EXPECT_EQ(form->tools().state().popupobjnr, resource);
        EXPECT_EQ(Bits(doc().pictures.bilder[0].di), before);
        EXPECT_FALSE(doc().flags.modifieddocument);
        EXPECT_FALSE(doc().texte[static_cast<size_t>(resource)].highlighted);
    }
    ExpectEditorReset();

    // "use changes" after a double click: the picture comes back white.
    ASSERT_EQ(script.Run("press 200 150\nrelease 200 150"), "");
    RunWithAnswers([&script] { EXPECT_EQ(script.Run("dclick 30 20"), ""); },
                   {Accept<TDIBMainForm>([](TDIBMainForm& e) {
                       e.actionByCaption("Select all")->trigger();
                       e.actionByCaption("Delete")->trigger();
                       e.UseChanges();
                   })});
    const dib& after = doc().pictures.bilder[0].di;
    ASSERT_EQ(DibWidth(after), 4);
    EXPECT_EQ(getpixel(after, 0, 0), 0xFFFFFFu);
    EXPECT_TRUE(doc().pictures.bilder[0].changed);
    EXPECT_TRUE(doc().flags.modifieddocument);
    ExpectEditorReset();
}

// A picture whose stream cannot be decoded (a DCT stream that holds text, as damaged files have):
// every way to an editor, the editing tools' clicks too, says so in one error box, shows no editor
// and leaves the document as it was.
TEST(ImageEditorUndecodable, EveryWayToAnEditorSaysThePictureCannotBeDecoded) {
    const std::string junk = "wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww";
    ClassicPdf pdf;
    pdf.Obj(1, "<< /Type /Catalog /Pages 2 0 R >>");
    pdf.Obj(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    pdf.Obj(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 200] /Contents 4 0 R "
               "/Resources << /XObject << /Im1 5 0 R >> >> >>");
    const std::string ops = "q 40 0 0 20 10 10 cm /Im1 Do Q\n";
    pdf.Obj(4, "<< /Length " + std::to_string(ops.size()) + " >>\nstream\n" + ops + "\nendstream");
    pdf.Obj(5, "<< /Type /XObject /Subtype /Image /Width 8 /Height 8 /ColorSpace /DeviceRGB /BitsPerComponent 8 "
               "/Filter /DCTDecode /Length " + std::to_string(junk.size()) + " >>\nstream\n" + junk + "\nendstream");
    pdf.StartXRef(pdf.XRef({{0, 'f', 0, 65535}, {1}, {2}, {3}, {4}, {5}}, "<< /Size 6 /Root 1 0 R >>"));
    ScratchFolder folder;
    std::unique_ptr<TMainForm> form = ShownForm(folder);
    const auto file = folder.path() / "damaged.pdf";
    std::ofstream(file, std::ios::binary) << pdf.text;
    ASSERT_TRUE(form->OpenFile(file.string()));
    DocumentState& doc = form->doc();
    ASSERT_GE(doc.pictures.bilder.count, 1u);
    // The page view has drawn the page: the placed picture is marked as one without pixels.
    int32_t placed = -1;
    for (size_t i = 0; i < doc.texte.count; ++i)
        if (doc.texte[i].objtyp == kObjPicture) placed = static_cast<int32_t>(i);
    ASSERT_GE(placed, 0);
    const std::string before = Content(doc.pages[0]);

    // The tools: the key picks "Edit picture", then a click on the picture (centre (30, 20)).
    GestureScript script(*form);
    auto toolClick = [&](const char* pick, const char* tool) {
        EXPECT_EQ(script.Run(pick), "");
        const QAction* picked = form->action(tool);
        EXPECT_TRUE(picked != nullptr && picked->isChecked()) << tool << " is not the current tool";
        // The tool's panel changes the view's size: the page is shown anew before the click.
        form->view().PaintBox1Paint();
        QApplication::processEvents();
        EXPECT_EQ(script.Run("press 30 20\nrelease 30 20"), "");
        return false;
    };
    const struct {
        const char* way;
        std::function<bool()> run;
    } cases[] = {
        {"picture list", [&] { return EditPictureRecordInEditor(*form, 0); }},
        {"page view", [&] { return EditPictureInEditor(*form, placed); }},
        {"scanned-page editor", [&] { return EditPictureInScannedEditor(*form, placed); }},
        {"Edit picture tool", [&] { return toolClick("tool PicturesEditpicture1", "PicturesEditpicture1"); }},
        {"scanned text tool", [&] { return toolClick("tool PicturesEdittextinscannedpicture1", "PicturesEdittextinscannedpicture1"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.way);
        AnsweredTexts().clear();
        AnswerNextBox(QMessageBox::Ok);
        EXPECT_FALSE(c.run());
        EXPECT_EQ(PendingAnswers(), 0u) << "no message box was shown";
        ClearAnswers();
        ASSERT_EQ(AnsweredTexts().size(), 1u);
        EXPECT_TRUE(AnsweredTexts()[0].contains("could not be decoded")) << AnsweredTexts()[0].toStdString();
        EXPECT_FALSE(ImageEditor(*form).isVisible());
        EXPECT_FALSE(ScannedEditor(*form).isVisible());
        EXPECT_FALSE(doc.flags.modifieddocument);
        EXPECT_EQ(Content(doc.pages[0]), before);
    }
}

}  // namespace
}  // namespace halvora::testing
