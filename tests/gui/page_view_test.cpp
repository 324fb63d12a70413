// The page view as the user sees it: what it shows against the render tool's picture of the page.
#include "gui/gui_test_support.h"
#include "gui/main_form.h"
#include "model/document_state.h"
#include "model/page_object.h"
#include "test_paths.h"

#include <QAction>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <fstream>

namespace halvora {
namespace {

using namespace halvora::testing;

class PageViewTest : public ::testing::Test {
protected:
    std::filesystem::path Write(const std::string& name, const std::string& bytes) {
        const std::filesystem::path file = folder.path() / name;
        std::ofstream(file, std::ios::binary) << bytes;
        return file;
    }
    // The page area of the view as shown: the paint box's pixels where page n was drawn.
    static QImage ShownPage(TMainForm& form, int n) {
        const QRect r = form.view().lastPageRect(n);
        if (r.isEmpty()) return {};
        return form.view().paintBox()->grab(r).toImage().convertToFormat(QImage::Format_RGB32);
    }
    // The visible part of page n against the same part of the render tool's picture at the view's
    // resolution times its zoom.
    static void ExpectShownAsRendered(TMainForm& form, const std::filesystem::path& file, int n) {
        PageView& view = form.view();
        const QRect page = view.lastPageRect(n);
        ASSERT_FALSE(page.isEmpty());
        const QRect visible = page.intersected(view.paintBox()->rect());
        const QImage expected = RenderToolPicture(file, n, view.dpi() * form.doc().view.zoomed / 100);
        ASSERT_EQ(expected.size(), page.size());
        const QImage shown = view.paintBox()->grab(visible).toImage();
        EXPECT_EQ(DifferentPixels(shown, expected.copy(visible.translated(-page.topLeft()))), 0);
    }

    ScratchFolder folder;
};

TEST_F(PageViewTest, OpeningShowsPageOneAsTheRenderToolPaintsIt) {
    const auto file = Write("plan.pdf", DrawnPdf({{300, 200}, {200, 300}}));
    auto form = ShownForm(folder);
    const int64_t before = form->view().renderedPages();
    ASSERT_TRUE(form->OpenFile(file.string()));
    // Both pages are in view; each is rendered once.
    EXPECT_EQ(form->view().renderedPages() - before, 2);
    EXPECT_EQ(form->doc().view.pageed, 1);
    EXPECT_EQ(form->pageEdit()->text(), "1 of 2");
    const QImage expected = RenderToolPicture(file, 1, 96);
    ASSERT_FALSE(expected.isNull());
    const QImage shown = ShownPage(*form, 1);
    EXPECT_EQ(shown.size(), expected.size());
    EXPECT_EQ(DifferentPixels(shown, expected), 0);
}

TEST_F(PageViewTest, ZoomedAndCorpusPagesAsTheRenderToolPaintsThem) {
    const auto file = Write("plan.pdf", DrawnPdf({{300, 200}}));
    auto form = ShownForm(folder);
    ASSERT_TRUE(form->OpenFile(file.string()));
    for (const double zoom : {150.0, 75.0}) {
        SCOPED_TRACE(zoom);
        form->doc().view.zoomed = zoom;
        form->view().DelAllPageBits();
        form->view().PaintBox1Paint();
        ExpectShownAsRendered(*form, file, 1);
    }
    // Pages of other programs: text, pictures, shadings.
    // Pictures are drawn smoothed, annotations without the borders the pointer tool shows and check
    // boxes with a check mark, as the render tool draws them.
    form->action("DonotUseGDIPlusCheck")->trigger();
    ASSERT_FALSE(form->doc().viewoptions.DonotUseGDIPlusCheck);
    form->action("HandBtn")->trigger();
    form->action("AnnotationsFormsKreuzanstattHakenfrdieAnkreufelderverwenden1")->setChecked(false);
    ASSERT_FALSE(form->doc().viewoptions.formtoolactive || form->doc().viewoptions.crossincheckboxes);
    for (const char* name : {"pdfjs/160F-2019.pdf", "pdfjs/S2.pdf", "pdfjs/ShowText-ShadingPattern.pdf",
                             "pdfjs/IndexedCS_negative_and_high.pdf"}) {
        const std::filesystem::path corpus = std::filesystem::path(HALVORA_CORPUS_DIR) / name;
        if (!std::filesystem::exists(corpus)) continue;
        SCOPED_TRACE(name);
        form->doc().view.zoomed = 100;
        ASSERT_TRUE(form->OpenFile(corpus.string()));
        ExpectShownAsRendered(*form, corpus, 1);
    }
}


TEST_F(PageViewTest, AClickInATextShowsTheCaretAfterTheCharacter) {
    const auto file = Write("plan.pdf", DrawnPdf({{300, 200}}));
    auto form = ShownForm(folder);
    ASSERT_TRUE(form->OpenFile(file.string()));
    ttext* t = form->doc().texte.Add();
    t->page = 1;
    t->objtyp = kObjText;
    t->fontnr = -1;
    t->xp = 20;
    t->yp = 100;
    t->hoch = 10;
    t->textobj = std::make_unique<ttextobj>();
    t->textobj->disptext = u"AB";
    t->textobj->wids = {10, 10};
    t->textobj->adds = {0, 0};
    t->textobj->hscaling = 100;
    t->textobj->matrix2 = kIdentityMatrix;
    t->textobj->rendermode = 3;
    PageView& view = form->view();
    // At 96 dpi the first character spans pixels 27 to 40 of the page; a click right of its middle.
    view.marking.texteditmarking = true;
    view.marking.cursorpage = 1;
    view.marking.textmarkingsx = view.marking.textmarkingsx2 = 38;
    view.marking.textmarkingsy = view.marking.textmarkingsy2 = 140;
    view.DelAllPageBits();
    view.PaintBox1Paint();
    ASSERT_TRUE(view.marked.caret);
    EXPECT_EQ(view.marked.caret->position, 0);
    const QRect caret = view.caretRect();
    ASSERT_FALSE(caret.isEmpty());
    EXPECT_EQ(caret.x() - view.lastPageRect(1).x(), 40);
    EXPECT_EQ(caret.width(), 2);
    const QImage shown = view.picture();
    EXPECT_EQ(shown.pixel(caret.x(), caret.center().y()) & 0xFFFFFF, 0u);
}

TEST_F(PageViewTest, VisiblePartModePaintsThatPartAsTheWholePage) {
    const auto file = Write("plan.pdf", DrawnPdf({{300, 200}}));
    auto form = ShownForm(folder);
    ASSERT_TRUE(form->OpenFile(file.string()));
    PageView& view = form->view();
    const QRect page = view.lastPageRect(1);
    ASSERT_FALSE(page.isEmpty());
    const QImage expected = RenderToolPicture(file, 1, view.dpi());
    view.indrawonlyvisible = true;
    view.visiblepart = QRect(40, 30, 150, 100);
    view.updatespecialpage = true;
    view.updatespecialpagenr = 1;
    view.DelAllPageBits();
    view.PaintBox1Paint();
    const QImage shown = view.paintBox()->grab(view.visiblepart.translated(page.topLeft())).toImage();
    EXPECT_EQ(DifferentPixels(shown, expected.copy(view.visiblepart)), 0);
}

}  // namespace
}  // namespace halvora
