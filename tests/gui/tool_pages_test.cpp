// The creation tools on the pages that need care: a page whose content could not be decoded (no
// content is written, annotations still are), pages sharing one content stream (what is added to
// one leaves the others, the all-pages tools change each once), and the saved file as other
// programs see it; with the table tests of the small rules the tools follow.
#include "pdf/content/content_splice.h"
#include "edit/objects/new_shapes.h"
#include "edit/tools/picture_tools.h"
#include "edit/tools/stamp_tools.h"
#include "gui/creation_tools.h"
#include "gui/gui_test_support.h"
#include "gui/main_form.h"
#include "gui/page_view.h"
#include "gui/stamp_tool_commands.h"
#include "gui/stamps_menu.h"
#include "gui/tool_selection.h"
#include "model/document_state.h"
#include "pdf/file/classic_pdf_builder.h"
#include "model/page_record.h"
#include "pdf/writer/document_save.h"
#include "subprocess.h"
#include "gui/tool_window_fixture.h"
#include "tools/gesture_script.h"

#include <QAction>
#include <QApplication>
#include <QImage>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace halvora {
namespace {

using namespace halvora::testing;
using integration::RunProcess;

std::string Stream(const std::string& dict, const std::string& data) {
    return "<< " + dict + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream";
}

TEST(ToolRules, SaveAsExtensionsAndDimensionLabelAngles) {
    struct Ext {
        const char* file;
        int32_t filter;
        const char* saved;
    } exts[] = {{"/tmp/pic", 13, "/tmp/pic.png"}, {"/tmp/pic", 1, "/tmp/pic.bmp"}, {"/tmp/pic.tif", 13, "/tmp/pic.tif"},
                {"/tmp/pic", 12, "/tmp/pic.jp2"}, {"/tmp/pic", 14, "/tmp/pic"}};
    for (const Ext& e : exts) EXPECT_EQ(WithFilterExtension(e.file, e.filter), e.saved) << e.file << " " << e.filter;

    // The label follows the dimension line and is never upside down.
    struct Dim {
        float x2, y2;
        float angle;
    } dims[] = {{100, 0, 0}, {100, 57.735f, 30}, {-100, 0, 0}, {0, -100, 90}, {0, 100, 90}};
    for (const Dim& d : dims) {
        NewShape s;
        s.dimension = true;
        s.picright = d.x2;
        s.picbottom = d.y2;
        s.pictempx = 10;
        s.pictempy = 10;
        std::optional<DimensionTextPlace> place;
        ShapePathLines(s, 0, TPageBox{0, 0, 400, 400}, &place);
        ASSERT_TRUE(place);
        EXPECT_NEAR(place->angle, d.angle, 0.01) << d.x2 << "," << d.y2;
    }
}

// Page 1's content cannot be read; pages 2 and 3 share one content stream.
std::string PagesPdf() {
    ClassicPdf pdf;
    pdf.Obj(1, "<< /Type /Catalog /Pages 2 0 R >>");
    pdf.Obj(2, "<< /Type /Pages /Kids [3 0 R 5 0 R 6 0 R] /Count 3 >>");
    pdf.Obj(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] /Contents 4 0 R >>");
    pdf.Obj(4, "<< /Length 10 >>");  // no stream: the content cannot be read
    pdf.Obj(5, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] /Contents 7 0 R >>");
    pdf.Obj(6, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] /Contents 7 0 R >>");
    pdf.Obj(7, Stream("", "0 0 1 RG 20 40 m 80 60 l S"));
    std::vector<XRefRow> rows = {{0, 'f', 0, 65535}};
    for (int i = 1; i <= 7; ++i) rows.push_back({i});
    pdf.StartXRef(pdf.XRef(rows, "<< /Size 8 /Root 1 0 R >>"));
    return pdf.text;
}

class ToolPagesTest : public ToolWindowTest {
protected:
    void SetUp() override {
        // The undecoded page shows its message once.
        SetAutoOk(true);
        OpenPdf(PagesPdf());
    }
    void TearDown() override { SetAutoOk(false); }
};

TEST_F(ToolPagesTest, AnUndecodedPageGetsNoContentButItsAnnotations) {
    ASSERT_EQ(doc().pages.count, 3u) << "the file did not open";
    Pick("AddVektorBtn", 1);
    const std::string before = Content(1);
    Run("tool ToolButton4\npress 50 50\nrelease 50 50\npress 150 150\nrelease 150 150");
    EXPECT_EQ(Content(1), before);
    EXPECT_EQ(Content(1).find(" re"), std::string::npos) << Content(1);
    Pick("Notiz1", 1);
    const uint32_t comments = doc().pages[0].comments.count;
    Run("press 100 100\nrelease 100 100");
    EXPECT_EQ(doc().pages[0].comments.count, comments + 2) << "the note and its popup";
}

TEST_F(ToolPagesTest, PagesSharingAStreamChangeOneAtATime) {
    ASSERT_EQ(doc().pages.count, 3u) << "the file did not open";
    ShowPage(3);
    const std::string shared = Content(3);
    ASSERT_FALSE(shared.empty());
    Pick("AddVektorBtn", 2);
    Run("tool ToolButton4\npress 150 150\nrelease 150 150\npress 250 250\nrelease 250 250");
    EXPECT_NE(Content(2), shared);
    EXPECT_EQ(Content(3), shared) << "page 3 keeps the shared content";

    // Delete area on all pages takes the line from pages 2 and 3, each once.
    Pick("DeleteAreaOnAllPages", 2);
    const size_t states = doc().undo.undopages.size();
    Run("press 10 30\nrelease 10 30\npress 100 70\nrelease 100 70");
    EXPECT_EQ(doc().undo.undopages.size(), states + 2);
    for (const int32_t n : {2, 3}) EXPECT_EQ(Content(n).find(" l S"), std::string::npos) << n << ": " << Content(n);
}

// A plain page: shapes drawn with the tools show where they were drawn in another renderer.
TEST(ToolsSaved, NewShapesShowWherePopplerDrawsThem) {
    if (std::system("command -v pdftoppm >/dev/null 2>&1") != 0) GTEST_SKIP() << "poppler missing";
    ScratchFolder folder;
    const std::filesystem::path file = folder.path() / "plain.pdf";
    std::ofstream(file, std::ios::binary) << OnePagePdf("");
    auto form = ShownForm(folder);
    ASSERT_TRUE(form->OpenFile(file.string()));
    StartAnsweringModals();
    GestureScript s(*form);
    form->doc().objectedit.Shape2 = 0x0000FF;  // red fill
    ASSERT_EQ(s.Run("tool AddVektorBtn\ntool ToolButton4"), "");
    form->tools().FillModeClick(1);
    form->view().SetScrollposToPage();
    form->view().PaintBox1Paint();
    QApplication::processEvents();
    ASSERT_EQ(s.Run("press 100 50\nrelease 100 50\npress 200 150\nrelease 200 150"), "");
    const std::filesystem::path out = folder.path() / "drawn.pdf";
    ASSERT_EQ(SavePDFNEW(form->doc(), out.string()), 1);
    const auto r = RunProcess({"pdftoppm", "-r", "72", "-png", "-singlefile", out.string(), (folder.path() / "drawn").string()},
                              std::chrono::seconds(60));
    ASSERT_TRUE(r.Exited(0)) << r.out;
    const QImage img(QString::fromStdString((folder.path() / "drawn.png").string()));
    ASSERT_FALSE(img.isNull());
    // The page is 200 points high: the rectangle spans rows 50 .. 150 from the top.
    const auto red = [&img](int x, int y) {
        const QRgb c = img.pixel(x, y);
        return qRed(c) > 200 && qGreen(c) < 60 && qBlue(c) < 60;
    };
    EXPECT_TRUE(red(150, 100));
    EXPECT_FALSE(red(50, 100));
    EXPECT_FALSE(red(250, 100));
}

}  // namespace
}  // namespace halvora

namespace halvora {
namespace {

TEST(ToolsStamps, ATextStampWritesTheDateForEveryTag) {
    ScratchFolder folder;
    const std::filesystem::path file = folder.path() / "plain.pdf";
    std::ofstream(file, std::ios::binary) << OnePagePdf("");
    auto form = ShownForm(folder);
    ASSERT_TRUE(form->OpenFile(file.string()));
    StartAnsweringModals();
    auto* menu = form->findChild<StampsMenu*>();
    auto* stamps = form->findChild<StampToolCommands*>("StampToolCommands");
    ASSERT_TRUE(menu && stamps);
    stamps->today = "15.12.2026";
    TextStampValues v;
    v.text = u"Paid [date] / [DATE]";
    menu->AddTextStamp(v);
    menu->stampActions().back()->trigger();
    form->view().SetScrollposToPage();
    form->view().PaintBox1Paint();
    QApplication::processEvents();
    GestureScript s(*form);
    ASSERT_EQ(s.Run("answer ok\npress 50 150\nrelease 50 150"), "");
    const auto c = PageContent(form->doc().pages[0]);
    const std::string content(c.begin(), c.end());
    EXPECT_NE(content.find("Paid 15.12.2026 / 15.12.2026"), std::string::npos) << content;
    std::filesystem::remove(std::filesystem::path(std::getenv("XDG_DATA_HOME")) / "Vorlund" / "Halvora 3" / "zorstamps.dat");
}

}  // namespace
}  // namespace halvora
