// The page view's gestures on small drawn documents: clicks, bands, drags of the selection and
// its handles, vertex drags, the page crop and the keys, judged on the document (records, content
// bytes, undo states); pixels only for the previews.
#include "edit/gestures/handle_zones.h"
#include "pdf/content/content_splice.h"
#include "gui/annotation_panel.h"
#include "gui/gui_test_support.h"
#include "gui/main_form.h"
#include "gui/page_view.h"
#include "gui/page_view_tools.h"
#include "model/document_state.h"
#include "pdf/file/classic_pdf_builder.h"
#include "pdf/writer/document_save.h"
#include "subprocess.h"
#include "json_value.h"
#include "tools/gesture_script.h"
#include "tools/sha256_hex.h"
#include "test_paths.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <fstream>

namespace halvora {
namespace {

using namespace halvora::testing;
using integration::ParseJson;
using integration::RunProcess;

std::string Stream(const std::string& dict, const std::string& data) {
    return "<< " + dict + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream";
}

// Page 1 holds a text, a filled and an open path, a picture, an inline image, a form and a line
// and an ink annotation; page 2 is turned by /Rotate 90; pages 3 and 4 share one content stream.
std::string GesturePdf() {
    ClassicPdf pdf;
    const std::string page1 =
        "BT /F1 12 Tf 20 350 Td (Hello) Tj ET\n"
        "1 0 0 rg 100 100 60 40 re f\n"
        "0 0 1 RG 2 w 20 40 m 80 60 l S\n"
        "q 40 0 0 30 250 300 cm /Im1 Do Q\n"
        "q 20 0 0 20 250 40 cm BI /W 2 /H 2 /CS /G /BPC 8 ID \x10\xf0\xf0\x10 EI Q\n"
        "q 1 0 0 1 300 150 cm /Fm1 Do Q\n";
    pdf.Obj(1, "<< /Type /Catalog /Pages 2 0 R >>");
    pdf.Obj(2, "<< /Type /Pages /Kids [3 0 R 10 0 R 12 0 R 13 0 R] /Count 4 >>");
    pdf.Obj(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 400 400] /Contents 4 0 R /Annots [8 0 R 9 0 R] "
               "/Resources << /Font << /F1 5 0 R >> /XObject << /Im1 6 0 R /Fm1 7 0 R >> >> >>");
    pdf.Obj(4, Stream("", page1));
    pdf.Obj(5, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    pdf.Obj(6, Stream("/Type /XObject /Subtype /Image /Width 2 /Height 2 /ColorSpace /DeviceGray /BitsPerComponent 8",
                      std::string("\x20\xe0\xe0\x20", 4)));
    pdf.Obj(7, Stream("/Type /XObject /Subtype /Form /BBox [0 0 40 40]", "0 0.5 0 rg 0 0 40 40 re f"));
    pdf.Obj(8, "<< /Type /Annot /Subtype /Line /Rect [150 250 230 290] /L [160 260 220 280] /C [1 0 0] >>");
    pdf.Obj(9, "<< /Type /Annot /Subtype /Ink /Rect [20 150 80 220] /InkList [[30 160 50 200 70 170]] /C [0 0 1] >>");
    pdf.Obj(10, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 200] /Rotate 90 /Contents 11 0 R >>");
    pdf.Obj(11, Stream("", "0 1 0 rg 50 50 40 30 re f"));
    pdf.Obj(12, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] /Contents 14 0 R >>");
    pdf.Obj(13, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] /Contents 14 0 R >>");
    pdf.Obj(14, Stream("", "0 0 1 rg 60 60 50 50 re f"));
    std::vector<XRefRow> rows = {{0, 'f', 0, 65535}};
    for (int i = 1; i <= 14; ++i) rows.push_back({i});
    pdf.StartXRef(pdf.XRef(rows, "<< /Size 15 /Root 1 0 R >>"));
    return pdf.text;
}

class PageGesturesTest : public ::testing::Test {
protected:
    void SetUp() override {
        file = folder.path() / "gestures.pdf";
        std::ofstream(file, std::ios::binary) << GesturePdf();
        form = ShownForm(folder);
        ASSERT_TRUE(form->OpenFile(file.string()));
        StartAnsweringModals();
    }
    DocumentState& doc() { return form->doc(); }
    // Runs the commands; fails the test with the reason when one did not run.
    void Run(const std::string& script) {
        if (!script_) script_ = std::make_unique<GestureScript>(*form);
        const std::string why = script_->Run(script);
        ASSERT_TRUE(why.empty()) << why;
    }
    void GoToPage(int32_t n) {
        doc().view.pageed = n;
        form->view().SetScrollposToPage();
        form->view().PaintBox1Paint();
        QApplication::processEvents();
    }
    std::vector<uint8_t> Content(int32_t n) {
        const auto c = PageContent(doc().pages[static_cast<size_t>(n - 1)]);
        return {c.begin(), c.end()};
    }
    // The selected records of page n by kind (0 text, 1 picture, 2 path).
    std::vector<int> SelectedKinds(int32_t n) {
        std::vector<int> kinds;
        for (const ttext& t : doc().texte) {
            if (t.page == n && t.selected && !IsStateMarker(t)) kinds.push_back(t.objtyp);
        }
        return kinds;
    }
    // The record of page n whose path starts at (x, y).
    const ttext* PathAt(int32_t n, float x, float y) {
        for (const ttext& t : doc().texte) {
            if (t.page != n || t.objtyp != kObjPath || t.path.empty()) continue;
            const TPathPoint& p = t.path.front();
            const float px = p.endx, py = p.endy;
            if (std::abs(px - x) < 0.01f && std::abs(py - y) < 0.01f) return &t;
        }
        return nullptr;
    }
    size_t UndoStates() { return doc().undo.undopages.size(); }

    ScratchFolder folder;
    std::filesystem::path file;
    std::unique_ptr<TMainForm> form;
    std::unique_ptr<GestureScript> script_;
};

TEST_F(PageGesturesTest, ClicksSelectAndCtrlClicksToggle) {
    Run("press 130 120\nrelease 130 120");
    EXPECT_EQ(SelectedKinds(1), std::vector<int>{kObjPath});
    EXPECT_TRUE(form->pageTools().gestures().state.globalselected);
    // Ctrl adds the text, a second Ctrl-click takes the rectangle out again.
    Run("press 25 354 ctrl\nrelease 25 354 ctrl");
    EXPECT_EQ(SelectedKinds(1).size(), 2u);
    Run("press 130 120 ctrl\nrelease 130 120 ctrl");
    EXPECT_EQ(SelectedKinds(1), std::vector<int>{kObjText});
    // A click on empty space deselects everything.
    Run("press 200 200\nrelease 200 200");
    EXPECT_TRUE(SelectedKinds(1).empty());
    EXPECT_FALSE(form->pageTools().gestures().state.globalselected);
}

TEST_F(PageGesturesTest, BandsTouchOrSurround) {
    struct Case {
        const char* script;
        bool surround;
        size_t selected;
    } cases[] = {
        // A band over part of the rectangle takes it unless it must surround it.
        {"press 90 90\nmove 95 95\nmove 120 130\nrelease 120 130", false, 1},
        {"press 90 90\nmove 95 95\nmove 120 130\nrelease 120 130", true, 0},
        {"press 90 90\nmove 95 95\nmove 170 150\nrelease 170 150", true, 1},
        // Within 4 pixels (3 points) of its start a band selects nothing.
        {"press 120 120\nmove 122 122\nrelease 122 122", false, 0},
    };
    for (const Case& c : cases) {
        Run("tool Selection1\noption SelectiontypeSelectionneedstosurroundobject1 " +
            std::string(c.surround ? "on" : "off") + "\n" + c.script);
        EXPECT_EQ(SelectedKinds(1).size(), c.selected) << c.script << (c.surround ? " surround" : "");
        Run("tool Zeiger1Btn\npress 390 5\nrelease 390 5");
    }
}

TEST_F(PageGesturesTest, ADragMovesContentAndRecordsByTheDragOnce) {
    const std::vector<uint8_t> before = Content(1);
    Run("press 130 120\nrelease 130 120");
    const size_t states = UndoStates();
    // 48 pixels right and 24 up at 96 dpi are 36 and 18 points; Alt keeps it from snapping.
    Run("press 130 120\nmove @ 6 6\nmove @ 36 18 alt\nrelease @ 36 18 alt");
    EXPECT_EQ(UndoStates(), states + 1);
    EXPECT_NE(Content(1), before);
    EXPECT_NE(PathAt(1, 136, 118), nullptr) << "the rectangle's corner moved from (100, 100) by (36, 18)";
    EXPECT_EQ(SelectedKinds(1), std::vector<int>{kObjPath});
    Run("key Z ctrl");
    EXPECT_EQ(Content(1), before);
    EXPECT_NE(PathAt(1, 100, 100), nullptr);
}

TEST_F(PageGesturesTest, ShiftAndCtrlKeepTheMoveOnOneAxis) {
    struct Case {
        const char* mods;
        float x, y;
    } cases[] = {{"shift alt", 136, 100}, {"ctrl alt", 100, 118}, {"shift ctrl alt", 136, 100}};
    for (const Case& c : cases) {
        Run("press 130 120\nrelease 130 120\npress 130 120\nmove @ 12 12\nrelease @ 36 18 " + std::string(c.mods));
        EXPECT_NE(PathAt(1, c.x, c.y), nullptr) << c.mods;
        Run("key Z ctrl");
        ASSERT_NE(PathAt(1, 100, 100), nullptr);
    }
}

TEST_F(PageGesturesTest, EscapeEndsADragWithoutAnEdit) {
    const std::vector<uint8_t> before = Content(1);
    Run("press 130 120\nrelease 130 120");
    const size_t states = UndoStates();
    Run("press 130 120\nmove @ 20 20\nkey Escape\nrelease @ 20 20");
    EXPECT_EQ(Content(1), before);
    EXPECT_EQ(UndoStates(), states);
}

TEST_F(PageGesturesTest, DeleteRemovesTheSelectionAndUndoBringsItBack) {
    const std::vector<uint8_t> before = Content(1);
    Run("press 130 120\nrelease 130 120");
    const size_t states = UndoStates();
    Run("key Delete");
    EXPECT_EQ(UndoStates(), states + 1);
    const ttext* rect = PathAt(1, 100, 100);
    EXPECT_TRUE(rect == nullptr || (rect->fill == 0 && !rect->stroke)) << "the rectangle paints nothing";
    EXPECT_NE(Content(1), before);
    Run("key Z ctrl");
    EXPECT_EQ(Content(1), before);
}

TEST_F(PageGesturesTest, AClickOnTheSelectionTogglesRotateModeAndItsHandlesTurnAndSkew) {
    Run("press 130 120\nrelease 130 120");
    GestureState& g = form->pageTools().gestures().state;
    Run("press 130 120\nrelease 130 120");
    ASSERT_TRUE(g.inmoveselectedrotate);
    const std::vector<uint8_t> before = Content(1);
    const size_t states = UndoStates();
    // The top-left rotate handle lies 5 pixels inside the frame's corner.
    const TRect r = g.globalrre;
    const double k = 0.75;
    const double x = (r.left + 5) * k, y = (form->pageTools().PressAt(QPoint(0, 0), Qt::NoButton, {})->H - 1 - (r.top + 5)) * k;
    char script[200];
    std::snprintf(script, sizeof script, "press %.2f %.2f\nmove @ 5 5\nmove @ 30 0\nrelease @ 30 0 alt", x, y);
    Run(script);
    EXPECT_NE(Content(1), before);
    EXPECT_EQ(UndoStates(), states + 1);
    // The top skew handle lies at the middle of the top edge.
    const TRect r2 = g.globalrre;
    const std::vector<uint8_t> turned = Content(1);
    std::snprintf(script, sizeof script, "press %.2f %.2f\nmove @ 5 0\nmove @ 20 0\nrelease @ 20 0",
                  (r2.left + (r2.right - r2.left) / 2) * k,
                  (form->pageTools().PressAt(QPoint(0, 0), Qt::NoButton, {})->H - 1 - (r2.top + 5)) * k);
    ASSERT_TRUE(g.inmoveselectedrotate);
    Run(script);
    EXPECT_NE(Content(1), turned);
    EXPECT_EQ(UndoStates(), states + 2);
}

TEST_F(PageGesturesTest, OddPageCropCropsPagesOneAndThreeWithAnUndoStateEach) {
    const size_t states = UndoStates();
    form->pageTools().gestures().StartPageCrop(CropPages::Odd);
    Run("press 10 10\nrelease 10 10\npress 200 300\nrelease 200 300");
    for (int32_t n = 1; n <= 4; ++n) EXPECT_EQ(doc().pages[static_cast<size_t>(n - 1)].croppresent, n % 2 == 1) << n;
    const TPageBox& box = doc().pages[0].cropbox;
    EXPECT_NEAR(box.x1, 10, 0.75);
    EXPECT_NEAR(box.y2, 300, 0.75);
    EXPECT_EQ(UndoStates(), states + 2);
}

TEST_F(PageGesturesTest, APressOnATurnedPageSelectsWhatLiesThere) {
    GoToPage(2);
    Run("press 70 65\nrelease 70 65");
    EXPECT_EQ(SelectedKinds(2), std::vector<int>{kObjPath});
}

TEST_F(PageGesturesTest, PagesSharingAStreamKeepTheOtherPagesContent) {
    GoToPage(3);
    const std::vector<uint8_t> four = Content(4);
    Run("press 85 85\nrelease 85 85\npress 85 85\nmove @ 6 6\nrelease @ 30 30 alt");
    EXPECT_NE(Content(3), four);
    EXPECT_EQ(Content(4), four);
}

TEST_F(PageGesturesTest, CancellingTheDropOnAnotherPageLeavesTheObjects) {
    const std::vector<uint8_t> before = Content(1);
    Run("press 130 120\nrelease 130 120");
    const size_t states = UndoStates();
    // Far below the page's bottom edge lies page 2.
    Run("answer cancel\npress 130 120\nmove @ 0 -50\nrelease @ 0 -500 alt");
    EXPECT_EQ(Content(1), before);
    EXPECT_EQ(UndoStates(), states);
}

TEST_F(PageGesturesTest, AMovePreviewLeavesThePagePictureAlone) {
    Run("press 130 120\nrelease 130 120\npress 130 120\nmove @ 20 20");
    const QImage cached = form->view().picture().copy();
    const QImage before = form->view().paintBox()->grab().toImage();
    Run("move @ 40 30");
    const QImage after = form->view().paintBox()->grab().toImage();
    EXPECT_GT(DifferentPixels(before, after), 0);
    EXPECT_EQ(DifferentPixels(cached, form->view().picture()), 0);
    Run("key Escape\nrelease @ 40 30");
}

TEST_F(PageGesturesTest, AVertexDragMovesThePointOfThePath) {
    doc().viewoptions.ShowVertexesCheck = true;
    // Select the open line from (20, 40) to (80, 60), then drag its end point.
    Run("press 50 50\nrelease 50 50");
    ASSERT_EQ(SelectedKinds(1), std::vector<int>{kObjPath});
    const size_t states = UndoStates();
    Run("press 80 60\nmove @ 3 3\nrelease @ 12 9");
    EXPECT_EQ(UndoStates(), states + 1);
    const ttext* line = PathAt(1, 20, 40);
    ASSERT_NE(line, nullptr);
    ASSERT_GE(line->path.size(), 2u);
    EXPECT_NEAR(line->path.back().endx, 92, 0.8);
    EXPECT_NEAR(line->path.back().endy, 69, 0.8);
    // The rewritten path ends at its "S": the line break after it is kept.
    const std::vector<uint8_t> c = Content(1);
    EXPECT_NE(std::string(c.begin(), c.end()).find("S\r\n\nq 40 0 0 30 250 300 cm"), std::string::npos);
}

TEST_F(PageGesturesTest, AnnotationHandleDragsChangeTheRecordWithOneUndoState) {
    const TComment& lineannot = doc().pages[0].comments[0];
    ASSERT_EQ(lineannot.kind, kAnnotLine);
    // A click selects the line annotation; its second end is then dragged 10 points right.
    Run("press 190 270\nrelease 190 270");
    ASSERT_EQ(doc().pages[0].acomment, 1);
    const std::array<float, 4> ends = lineannot.lline;
    const size_t states = UndoStates();
    Run("press 220 280\nmove @ 3 0\nrelease @ 10 0");
    EXPECT_EQ(UndoStates(), states + 1);
    EXPECT_NE(lineannot.lline, ends);
    // The ink annotation moved by its body keeps its size.
    const TComment& ink = doc().pages[0].comments[1];
    const float w = ink.x2 - ink.x1, x1 = ink.x1;
    Run("press 40 180\nrelease 40 180\npress 40 180\nmove @ 8 0\nrelease @ 36 0");
    EXPECT_EQ(doc().pages[0].acomment, 2);
    EXPECT_NEAR(ink.x2 - ink.x1, w, 1e-3);
    EXPECT_NEAR(ink.x1 - x1, 0.5, 0.02) << "36 points are half an inch";
    EXPECT_EQ(UndoStates(), states + 2);
}

TEST_F(PageGesturesTest, ACornerHandleResizesAndAResizeToNothingChangesNothing) {
    Run("press 130 120\nrelease 130 120");
    GestureState& g = form->pageTools().gestures().state;
    const TRect r = g.globalrre;
    const int32_t H = form->pageTools().PressAt(QPoint(0, 0), Qt::NoButton, {})->H;
    const auto point = [&](int32_t x, int32_t y) {
        char text[64];
        std::snprintf(text, sizeof text, "%.2f %.2f", x * 0.75, (H - 1 - y) * 0.75);
        return std::string(text);
    };
    const std::vector<uint8_t> before = Content(1);
    const size_t states = UndoStates();
    // The bottom-right handle dragged 30 points right and 15 down (Alt: no proportions kept).
    Run("press " + point(r.right, r.bottom) + "\nmove @ 6 -3 alt\nrelease @ 30 -15 alt");
    EXPECT_NE(Content(1), before);
    EXPECT_EQ(UndoStates(), states + 1);
    // The right edge dragged onto the left one leaves no width: nothing changes.
    const TRect r2 = g.globalrre;
    const std::vector<uint8_t> resized = Content(1);
    Run("press " + point(r2.right, r2.top + (r2.bottom - r2.top) / 2));
    EXPECT_EQ(g.inmoveselecteddragmod2, 8);
    const std::string left = point(r2.left, r2.top + (r2.bottom - r2.top) / 2);
    Run("move @ -6 0\nmove " + left + "\nrelease " + left);
    EXPECT_EQ(g.inmoveselectedglobalrrenew.right, r2.left);
    EXPECT_EQ(Content(1), resized);
    EXPECT_EQ(UndoStates(), states + 1);
}

TEST_F(PageGesturesTest, ShiftAddsABandToTheSelection) {
    Run("press 130 120\nrelease 130 120");
    Run("press 10 30 shift\nmove 15 35 shift\nrelease 90 70 shift");
    std::vector<int> kinds = SelectedKinds(1);
    std::sort(kinds.begin(), kinds.end());
    EXPECT_EQ(kinds, (std::vector<int>{kObjPath, kObjPath}));
}

TEST_F(PageGesturesTest, TheZoomAndHandToolsTakeTheirPresses) {
    Run("tool LupeBtn\npress 100 100\nrelease 100 100");
    EXPECT_EQ(doc().view.zoomed, 150);
    Run("press 100 100 right\nrelease 100 100 right");
    EXPECT_EQ(doc().view.zoomed, 100);
    Run("tool HandBtn");
    const int before = form->view().vertScrollBar()->value();
    Run("press 100 100\nmove 100 50\nrelease 100 50");
    EXPECT_NE(form->view().vertScrollBar()->value(), before);
}

TEST_F(PageGesturesTest, PickingAToolEndsACropThatWaitsForItsSecondPress) {
    PageGestures& g = form->pageTools().gestures();
    g.StartPageCrop(CropPages::Current);
    Run("press 10 10\nrelease 10 10\ntool Selection1\npress 200 200\nrelease 200 200");
    EXPECT_FALSE(g.state.inpagecrop);
    EXPECT_FALSE(doc().pages[0].croppresent);
}

TEST_F(PageGesturesTest, TheDelayedCommitMakesOneUndoStatePerBurst) {
    DelayedCommit& commit = form->pageTools().commit();
    doc().pages[0].acomment = 1;
    commit.lastatvicecommentpage = 1;
    int copies = 0;
    commit.copyValues = [&](int32_t) { ++copies; };
    const size_t states = UndoStates();
    // Three changes 100 ms apart: 300 ms in all, but never 300 ms after the last change.
    QElapsedTimer sinceChange;
    for (int i = 0; i < 3; ++i) {
        commit.Restart();
        sinceChange.start();
        QTest::qWait(100);
        if (sinceChange.elapsed() >= DelayedCommit::kDelayMs) {
            GTEST_SKIP() << "the machine was too busy to keep a 100 ms wait below the delay";
        }
    }
    EXPECT_EQ(copies, 0) << "each change restarts the wait";
    EXPECT_TRUE(QTest::qWaitFor([&] { return copies > 0; }, 5000));
    QTest::qWait(100);
    EXPECT_EQ(copies, 1);
    EXPECT_EQ(UndoStates(), states + 1);
    EXPECT_FALSE(commit.pending());
    // A direct call commits at once and stops a running wait.
    commit.Restart();
    commit.Timer1Timer();
    EXPECT_EQ(copies, 2);
    QTest::qWait(2 * DelayedCommit::kDelayMs);
    EXPECT_EQ(copies, 2);
}

TEST_F(PageGesturesTest, DrawingToolsSnapToPathEndsWithinFivePixels) {
    doc().viewoptions.ShowVertexesCheck = true;
    GestureState& g = form->pageTools().gestures().state;
    Run("tool MeasureAction");
    GoToPage(1);  // the graphics tools' panel changed the view's size
    // The open path ends at (80, 60); 3 points are 4 pixels at 96 dpi and 100 %, 4.5 points 6.
    struct Case {
        const char* press;
        bool snaps;
    };
    for (const Case c : {Case{"83 57", true}, Case{"84.5 60", false}, Case{"83 57 ctrl", false}}) {
        g.inmeasure = false;
        Run(std::string("press ") + c.press + "\nrelease " + c.press);
        ASSERT_TRUE(g.inmeasure) << c.press;
        const auto [x, fromtop] = g.measure.back();
        const float y = 399 - fromtop;  // the page is 533 pixels (399.75 points) high
        EXPECT_EQ(std::abs(x - 80) < 0.01f && std::abs(y - 60) < 0.01f, c.snaps) << c.press << ": " << x << " " << y;
    }
    // Moving near the end marks it; Ctrl or moving away takes the mark off.
    Run("move 83 57");
    EXPECT_EQ(g.endpointmarks.size(), 1u);
    Run("move 83 57 ctrl");
    EXPECT_TRUE(g.endpointmarks.empty());
    Run("move 83 57\nmove 200 200");
    EXPECT_TRUE(g.endpointmarks.empty());

    // A vector polyline's points snap the same way (page pixels, y from the page bottom).
    g.inmeasure = false;
    Run("tool AddVektorBtn\ntool ToolButton12");
    GoToPage(1);
    Run("press 83 57\nrelease 83 57");
    ASSERT_FALSE(g.brushcords.empty());
    EXPECT_EQ(g.brushcords.back(), (PixelPoint{107, 80}));
}

TEST_F(PageGesturesTest, ADragHeldAtTheViewsEdgeScrollsAndTheStatusBarShowsThePointer) {
    doc().program.options.LanguageEnglish2 = true;
    // 90 points right of the page's left edge and 48 pixels below its top: 1.25 and 0.5 inch.
    Run("move 90 363");
    const auto* position = form->statusBar()->findChild<QLabel*>("StatusBarPanel2");
    ASSERT_NE(position, nullptr);
    EXPECT_EQ(position->text(), "(31.75 mm, 12.70 mm)");

    QWidget* box = form->view().paintBox();
    QScrollBar* vert = form->view().vertScrollBar();
    ASSERT_GT(vert->maximum(), 100) << "four pages do not fit the view";
    const auto send = [&](QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held) {
        QMouseEvent e(type, QPointF(at), box->mapToGlobal(QPointF(at)), button, held, Qt::NoModifier);
        QApplication::sendEvent(box, &e);
        QApplication::processEvents();
    };
    const int32_t mid = box->width() / 2, bottom = box->height() - 5;
    send(QEvent::MouseButtonPress, QPoint(mid, box->height() / 2), Qt::LeftButton, Qt::LeftButton);
    const int32_t start = vert->value();
    send(QEvent::MouseMove, QPoint(mid, bottom), Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(vert->value(), start + 20);
    send(QEvent::MouseMove, QPoint(mid, bottom + 1), Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(vert->value(), start + 40) << "each movement held at the edge scrolls on";
    send(QEvent::MouseMove, QPoint(mid, 5), Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(vert->value(), start + 20);
    send(QEvent::MouseMove, QPoint(mid, box->height() / 2), Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(vert->value(), start + 20) << "away from the edge";
    send(QEvent::MouseButtonRelease, QPoint(mid, box->height() / 2), Qt::LeftButton, Qt::NoButton);
    send(QEvent::MouseMove, QPoint(mid, bottom), Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(vert->value(), start + 20) << "no button held";
}

TEST_F(PageGesturesTest, AReflowLimitLineIsDraggedOnlyWhileTypingOnThePage) {
    TextMarkingState& m = form->view().marking;
    m.maxflowx = 300;  // 400 pixels from the left edge
    GestureState& g = form->pageTools().gestures().state;
    // Without a caret the line is not there: the press starts the pointer's rubber band.
    Run("press 300.5 200");
    EXPECT_EQ(g.movingflowlimit, FlowLimitHit::None);
    Run("release 300.5 200");

    m.cursorpage = 1;
    // Another test's window may still be taking the activation: ask again until the view has it.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        QApplication::setActiveWindow(form.get());
        form->view().setFocus();
        return form->view().hasFocus();
    }, 5000));
    Run("move 300.5 200");
    EXPECT_EQ(form->pageTools().cursorCode(), cursor::kHSplit);
    Run("press 300.5 200\nmove 330 200");
    EXPECT_EQ(g.movingflowlimit, FlowLimitHit::X);
    EXPECT_FLOAT_EQ(m.maxflowx, 330);
    ASSERT_EQ(g.flowlines.size(), 2u);
    EXPECT_EQ(g.flowlines[0].first.x, 440);
    EXPECT_EQ(g.flowlines[1].first.x, 442);
    Run("release 330 200");
    EXPECT_EQ(g.movingflowlimit, FlowLimitHit::None);
    EXPECT_TRUE(g.flowlines.empty());
    EXPECT_FLOAT_EQ(m.maxflowx, 330) << "the release keeps the new limit";
    EXPECT_TRUE(SelectedKinds(1).empty()) << "the drag selected nothing";
}

TEST_F(PageGesturesTest, TheAnnotationWindowCommitsTypingOnceAndUndoSelectsTheRestoredAnnotation) {
    Run("press 190 270\nrelease 190 270");
    TAnnotationForm& panel = form->annotationPanel();
    ASSERT_TRUE(panel.isVisible()) << "the window follows the selected line annotation";
    auto* memo = qobject_cast<QPlainTextEdit*>(panel.control("KommentarMemo"));
    ASSERT_NE(memo, nullptr);
    const TComment& line = doc().pages[0].comments[0];
    const size_t states = UndoStates();
    QElapsedTimer sinceKey;
    QTest::keyClicks(memo, "ab");
    sinceKey.start();
    QTest::qWait(150);
    const bool withinTheDelay = sinceKey.elapsed() < DelayedCommit::kDelayMs;
    QTest::keyClicks(memo, "c");
    // A machine too busy to keep the 150 ms wait short may have committed "ab" already.
    if (withinTheDelay) {
        EXPECT_TRUE(line.text.empty()) << "the burst is still going on";
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return !form->pageTools().commit().pending(); }, 10000));
    EXPECT_EQ(line.text, u"abc");
    const size_t burst = withinTheDelay ? 1 : 2;
    EXPECT_EQ(UndoStates(), states + burst) << "one undo state for the burst";

    // Selecting another annotation commits the pending edit to the first one at once.
    QTest::keyClicks(memo, "d");
    Run("press 40 180\nrelease 40 180");
    EXPECT_EQ(doc().pages[0].comments[0].text, u"abcd");
    EXPECT_EQ(doc().pages[0].acomment, 2);
    EXPECT_EQ(UndoStates(), states + burst + 1);
    // A selection without an edit commits nothing.
    Run("press 190 270\nrelease 190 270");
    EXPECT_EQ(UndoStates(), states + burst + 1);

    // Undo brings the text back and selects the annotation it restored.
    Run("key Z ctrl");
    EXPECT_EQ(doc().pages[0].comments[0].text, u"abc");
    EXPECT_EQ(doc().pages[0].acomment, 1);
    EXPECT_TRUE(doc().pages[0].comments[0].selected);
    EXPECT_FALSE(doc().pages[0].comments[1].selected);
}

TEST_F(PageGesturesTest, TheGestureToolSavesAMoveThatRendersShiftedByTheDrag) {
    const std::filesystem::path out = folder.path() / "moved.pdf";
    const std::filesystem::path script = folder.path() / "move.txt";
    std::ofstream(script) << "press 130 120\nrelease 130 120\npress 130 120\nmove @ 6 6\nrelease @ 36 18 alt\n";
    const auto r = RunProcess({"/bin/sh", "-c", std::string(HALVORA_GESTURE_PATH) + " " + file.string() + " " +
                                                    out.string() + " < " + script.string()},
                              std::chrono::seconds(120));
    ASSERT_TRUE(r.Exited(0)) << r.out;
    const auto json = ParseJson(r.out);
    ASSERT_TRUE(json && json->IsObject()) << r.out;
    EXPECT_EQ(json->Get("result")->number, 0);
    EXPECT_EQ(json->Get("selected")->items.size(), 1u);
    EXPECT_EQ(json->Get("comments")->number, 2);
    EXPECT_EQ(json->Get("content_sha256")->text.size(), 64u);
    const auto check = RunProcess({"qpdf", "--check", out.string()}, std::chrono::seconds(60));
    if (check.started) {
        EXPECT_TRUE(check.Exited(0)) << check.out;
    }
    // The red rectangle's pixels lie 36 points right and 18 up at 72 dpi.
    const QImage was = RenderToolPicture(file, 1, 72), now = RenderToolPicture(out, 1, 72);
    ASSERT_FALSE(was.isNull());
    ASSERT_FALSE(now.isNull());
    const auto red = [](const QImage& img, int x, int y) { return qRed(img.pixel(x, y)) > 200 && qGreen(img.pixel(x, y)) < 60; };
    EXPECT_TRUE(red(was, 105, 400 - 105));
    EXPECT_FALSE(red(now, 105, 400 - 105));
    EXPECT_TRUE(red(now, 141, 400 - 123));
    EXPECT_FALSE(red(now, 133, 400 - 123));
    EXPECT_TRUE(red(now, 195, 400 - 157));
}

TEST_F(PageGesturesTest, TheGestureToolFailsOnABadLine) {
    const std::filesystem::path script = folder.path() / "bad.txt";
    std::ofstream(script) << "press 130 120\nfly 1 2\n";
    const auto r = RunProcess({"/bin/sh", "-c", std::string(HALVORA_GESTURE_PATH) + " " + file.string() + " - < " +
                                                    script.string()},
                              std::chrono::seconds(120));
    EXPECT_TRUE(r.Exited(1));
    const auto json = ParseJson(r.out);
    ASSERT_TRUE(json && json->IsObject()) << r.out;
    EXPECT_EQ(json->Get("result")->number, 1);
}

// The page area of the view as shown: the paint box's pixels where page n was drawn.
QImage ShownPage(TMainForm& form, int n) {
    form.view().DelAllPageBits();
    form.view().PaintBox1Paint();
    QApplication::processEvents();
    const QRect r = form.view().lastPageRect(n);
    if (r.isEmpty()) return {};
    return form.view().paintBox()->grab(r).toImage().convertToFormat(QImage::Format_RGB32);
}

// The shown colour at page point (x, y) of a page w points wide, y upward.
QRgb ShownAt(const QImage& page, double w, double x, double y) {
    const double k = page.width() / w;
    return page.pixel(static_cast<int>(x * k), page.height() - 1 - static_cast<int>(y * k)) & 0xFFFFFF;
}

int64_t InkedPixels(const QImage& page) {
    int64_t n = 0;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x) n += qGray(page.pixel(x, y)) < 160;
    return n;
}

// Clipping paths cannot be selected (the default): a drag of the objects a clip holds takes the
// clip along when it holds nothing else, so what moves stays in view; a clip that also holds an
// object left behind stays where it is.
TEST(PageGesturesClips, DraggedObjectsKeepTheClipThatHoldsOnlyThem) {
    ScratchFolder folder;
    const std::filesystem::path file = folder.path() / "clips.pdf";
    std::ofstream(file, std::ios::binary) << OnePagePdf(
        "q 90 90 80 60 re W n 1 0 0 rg 100 100 60 40 re f Q\n"
        "q 200 20 90 170 re W n 0 0 1 rg 210 30 30 30 re f 0 1 0 rg 250 30 30 30 re f Q\n");
    auto form = ShownForm(folder);
    ASSERT_TRUE(form->OpenFile(file.string()));
    ASSERT_FALSE(form->doc().objectedit.CanSelectClipCheckchecked);
    GestureScript s(*form);
    constexpr QRgb red = 0xFF0000, blue = 0x0000FF, green = 0x00FF00, white = 0xFFFFFF;
    // The red rectangle moves 36 points right and 18 up, out of where its clip was.
    // A click on empty paper ends each drag's selection, whose marks would cover the page.
    ASSERT_EQ(s.Run("press 130 120\nrelease 130 120\npress 130 120\nmove @ 6 6\nrelease @ 36 18 alt\n"
                    "press 20 180\nrelease 20 180"),
              "");
    QImage page = ShownPage(*form, 1);
    ASSERT_FALSE(page.isNull());
    EXPECT_EQ(ShownAt(page, 300, 190, 150), red) << "the moved rectangle's far corner is clipped away";
    EXPECT_EQ(ShownAt(page, 300, 110, 105), white);
    // The blue square moves up inside a clip that also holds the green one: that clip stays, so
    // the blue square's top is cut at the clip's top edge and the green square is untouched.
    ASSERT_EQ(s.Run("press 225 45\nrelease 225 45\npress 225 45\nmove @ 0 6\nrelease @ 0 150 alt\n"
                    "press 20 180\nrelease 20 180"),
              "");
    page = ShownPage(*form, 1);
    EXPECT_EQ(ShownAt(page, 300, 225, 185), blue);
    EXPECT_EQ(ShownAt(page, 300, 225, 195), white);
    EXPECT_EQ(ShownAt(page, 300, 265, 32), green);
    // Undo brings the page back as it was.
    ASSERT_EQ(s.Run("key Z ctrl\nkey Z ctrl"), "");
    page = ShownPage(*form, 1);
    EXPECT_EQ(ShownAt(page, 300, 150, 120), red);
    EXPECT_EQ(ShownAt(page, 300, 165, 120), white);
}

// Page 1 of the file as poppler draws its content alone (annotations hidden), at 50 dpi; null
// when pdftoppm fails.
QImage PopplerContent(const std::filesystem::path& pdf, const std::filesystem::path& prefix) {
    const auto r = RunProcess({"pdftoppm", "-r", "50", "-png", "-hide-annotations", "-f", "1", "-l", "1", "-singlefile",
                               pdf.string(), prefix.string()},
                              std::chrono::seconds(120));
    if (!r.Exited(0)) return {};
    return QImage(QString::fromStdString(prefix.string() + ".png")).convertToFormat(QImage::Format_RGB32);
}

// A form whose text lies in clips: a band over the whole page and a drag keep the text in view
// (the clips go along), apart from what leaves the page. Left behind, the clips hid a third of it.
TEST(PageGesturesClips, ABandDraggedCorpusFormKeepsItsTextInView) {
    const std::filesystem::path corpus = std::filesystem::path(HALVORA_CORPUS_DIR) / "pdfjs" / "160F-2019.pdf";
    if (!std::filesystem::exists(corpus)) {
        if (std::getenv("CI")) FAIL() << "corpus file missing: " << corpus;
        GTEST_SKIP() << "corpus file missing";
    }
    ScratchFolder folder;
    auto form = ShownForm(folder);
    ASSERT_TRUE(form->OpenFile(corpus.string()));
    GestureScript s(*form);
    ASSERT_EQ(s.Run("tool Zeiger1Btn\npress 2 2\nmove 300 400\nmove 593 839\nrelease 593 839\npress frame\nmove @ 6 -3\n"
                    "release @ 36 -18 alt"),
              "");
    const std::filesystem::path out = folder.path() / "dragged.pdf";
    ASSERT_EQ(SavePDFNEW(form->doc(), out.string()), 1);
    const QImage before = PopplerContent(corpus, folder.path() / "before");
    const QImage after = PopplerContent(out, folder.path() / "after");
    ASSERT_FALSE(before.isNull() || after.isNull());
    const int64_t inked = InkedPixels(before);
    ASSERT_GT(inked, 10000);
    // 36 of 595 points leave on the right, 18 of 842 at the bottom: mostly margin.
    EXPECT_GT(InkedPixels(after), inked * 95 / 100) << "of " << inked << " inked pixels " << InkedPixels(after)
                                                    << " are left";
}

// A page whose content stream cannot be decoded: presses select nothing and nothing is edited.
TEST(PageGesturesUndecoded, PressesSelectNothingOnAPageThatWasNotDecoded) {
    ScratchFolder folder;
    ClassicPdf pdf;
    pdf.Obj(1, "<< /Type /Catalog /Pages 2 0 R >>");
    pdf.Obj(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    pdf.Obj(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] /Contents 4 0 R >>");
    pdf.Obj(4, Stream("/Filter /FlateDecode", "this is no deflate data 1 0 0 rg 50 50 100 100 re f"));
    pdf.StartXRef(pdf.XRef({{0, 'f', 0, 65535}, {1}, {2}, {3}, {4}}, "<< /Size 5 /Root 1 0 R >>"));
    const std::filesystem::path file = folder.path() / "broken.pdf";
    std::ofstream(file, std::ios::binary) << pdf.text;
    auto form = ShownForm(folder);
    SetAutoOk(true);
    form->OpenFile(file.string());
    ClearAnswers();
    ASSERT_EQ(form->doc().pages.count, 1u) << "the file did not open";
    const std::vector<uint8_t> before(PageContent(form->doc().pages[0]).begin(), PageContent(form->doc().pages[0]).end());
    GestureScript s(*form);
    EXPECT_EQ(s.Run("press 100 100\nrelease 100 100\npress 60 60\nmove 100 100\nrelease 200 200"), "");
    for (const ttext& t : form->doc().texte) {
        EXPECT_FALSE(t.selected);
    }
    const auto after = PageContent(form->doc().pages[0]);
    EXPECT_EQ(std::vector<uint8_t>(after.begin(), after.end()), before);
}

}  // namespace
}  // namespace halvora
