// "Edit picture..." from the document: a picture of the list and an inline picture of the page go
// to the editor as a copy and come back only with "use changes"; the editor is left blank after
// every cycle.
#include "gui/gui_test_support.h"
#include "gui/imageeditor/edit_picture.h"
#include "gui/imageeditor/editor_window.h"
#include "gui/main_form.h"
#include "gui/picture_dialogs.h"

#include "edit/objects/content_splice.h"
#include "edit/objects/picture_commands.h"
#include "foundation/scratch_folder.h"
#include "model/document_state.h"
#include "pdf/file/classic_pdf_builder.h"
#include "platform/dib/dib_library.h"

#include <QAction>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <fstream>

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

}  // namespace
}  // namespace halvora::testing
