// The graphics tools on the page view, driven by presses on a small page and judged on the
// document: the path records they leave, the content bytes and one undo state per shape.
#include "pdf/content/content_splice.h"
#include "gui/creation_tools.h"
#include "gui/gui_test_support.h"
#include "gui/main_form.h"
#include "gui/page_view.h"
#include "gui/page_view_tools.h"
#include "model/document_state.h"
#include "pdf/file/classic_pdf_builder.h"
#include "gui/tool_window_fixture.h"
#include "tools/gesture_script.h"

#include <QApplication>
#include <QSpinBox>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

namespace halvora {
namespace {

using namespace halvora::testing;

// /Length counts the bytes of data alone. The line ends after "stream" and before "endstream" lie
// outside it, so data may end with a newline of its own.
std::string Stream(const std::string& data) {
    return "<< /Length " + std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream";
}

// A 400 x 400 page with an open line from (20, 40) to (80, 60), a second one from (300, 100) to
// (380, 100) and a filled red rectangle at (250, 250), 60 x 40.
std::string ToolsPdf() {
    // The object numbers are written by hand and have to agree in the Obj calls, in the references
    // between the objects and in the list given to XRef. /Size is one above the highest number: 5
    // for objects 0 to 4.
    ClassicPdf pdf;
    pdf.Obj(1, "<< /Type /Catalog /Pages 2 0 R >>");
    pdf.Obj(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    pdf.Obj(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 400 400] /Contents 4 0 R >>");
    // Paths() returns the paths in content order, so these three come first and a newly drawn
    // shape is looked for at the end of its list.
    pdf.Obj(4, Stream("0 0 1 RG 2 w 20 40 m 80 60 l S\n0 1 0 RG 1 w 300 100 m 380 100 l S\n"
                      "1 0 0 rg 250 250 60 40 re f\n"));
    pdf.StartXRef(pdf.XRef({{0, 'f', 0, 65535}, {1}, {2}, {3}, {4}}, "<< /Size 5 /Root 1 0 R >>"));
    return pdf.text;
}

// A path's drawn extent in page points.
struct Extent {
    // The bounds start inverted so that the first point replaces all four. A path with no drawn
    // segment keeps them inverted and both counts at zero, and Paths() drops it by those counts.
    float minx = 1e9f, miny = 1e9f, maxx = -1e9f, maxy = -1e9f;
    int curves = 0, lines = 0;
};

// Widens the box by both ends of every drawing segment and counts the segment as a curve or a
// line. Curve handles are left out, so a curve's box spans its end points and not its bulge.
Extent ExtentOf(const ttext& t) {
    Extent e;
    for (size_t i = 0; i < t.path.size(); ++i) {
        const TPathPoint& p = t.path[i];
        // A point that does not draw adds nothing by itself; where a segment begins at it,
        // SegmentStart brings it in.
        if (!p.draws) continue;
        const TPathXY s = SegmentStart(t.path, i);
        for (const auto& [x, y] : {std::pair{s.x, s.y}, std::pair{p.endx, p.endy}}) {
            e.minx = std::min(e.minx, x), e.maxx = std::max(e.maxx, x);
            e.miny = std::min(e.miny, y), e.maxy = std::max(e.maxy, y);
        }
        (p.curve ? e.curves : e.lines) += 1;
    }
    return e;
}

// The tests pick a tool, note the counts of paths and undo states, run a gesture script and
// compare with those notes. The document is opened anew for each test, so shapes do not carry
// over.
class VectorToolsTest : public ToolWindowTest {
protected:
    void SetUp() override { ASSERT_TRUE(OpenPdf(ToolsPdf())); }
    // The extents of the page's drawn paths, in content order.
    std::vector<Extent> Paths() {
        // Built from the document at each call, so a list taken before a Run does not show what
        // that Run changes.
        std::vector<Extent> out;
        for (const ttext& t : doc().texte) {
            if (t.page != 1 || t.objtyp != kObjPath || IsStateMarker(t)) continue;
            const Extent e = ExtentOf(t);
            if (e.lines + e.curves > 0) out.push_back(e);
        }
        return out;
    }
    // Refers to the live state of the page tools, so addpicmode can be read straight after a
    // script has run.
    GestureState& gestures() { return form->pageTools().gestures().state; }
};

// 1 pixel is 0.75 points at 96 dpi: a pressed point comes back within a pixel.
void ExpectExtent(const Extent& e, float minx, float miny, float maxx, float maxy, const std::string& what) {
    EXPECT_NEAR(e.minx, minx, 1.0) << what;
    EXPECT_NEAR(e.miny, miny, 1.0) << what;
    EXPECT_NEAR(e.maxx, maxx, 1.0) << what;
    EXPECT_NEAR(e.maxy, maxy, 1.0) << what;
}

TEST_F(VectorToolsTest, TwoPressesMakeARectangleWithOneUndoState) {
    Pick("tool AddVektorBtn\ntool ToolButton4");
    // Noted after Pick, so that the differences below come from the presses alone.
    const size_t paths = Paths().size(), states = UndoStates();
    // Drawn from the lower right to the upper left: the same box.
    Run("press 200 150\nrelease 200 150\nmove 150 180");
    EXPECT_EQ(UndoStates(), states) << "the first press only places a corner";
    EXPECT_NE(FormCreationTools(*form).Preview().page, 0) << "the pointer shows the rectangle";
    // The corners are (200, 150) and (100, 220). Sorted by axis they give 100 to 200 across and
    // 150 to 220 up, the box expected below.
    Run("press 100 220\nrelease 100 220");
    ASSERT_EQ(Paths().size(), paths + 1);
    ExpectExtent(Paths().back(), 100, 150, 200, 220, "rectangle");
    EXPECT_EQ(UndoStates(), states + 1);
    EXPECT_EQ(gestures().addpicmode, 0);
}

TEST_F(VectorToolsTest, LinesChainUntilTheRightButtonAndCtrlKeepsThemLevel) {
    Pick("tool AddVektorBtn\ntool ToolButton7");
    const size_t paths = Paths().size(), states = UndoStates();
    // Three presses give two lines, because the second press both ends the first line and starts
    // the next. The third is made at height 280, yet with Ctrl its line has to end at 330.
    Run("press 100 300\nrelease 100 300\npress 160 330\nrelease 160 330\npress 200 280 ctrl\nrelease 200 280 ctrl");
    ASSERT_EQ(Paths().size(), paths + 2);
    const std::vector<Extent> p = Paths();
    ExpectExtent(p[p.size() - 2], 100, 300, 160, 330, "first line");
    // The second starts where the first ended; Ctrl keeps it at that height.
    ExpectExtent(p.back(), 160, 330, 200, 330, "level line");
    EXPECT_EQ(UndoStates(), states + 2);
    EXPECT_EQ(gestures().addpicmode, 1);
    Run("press 300 300 right\nrelease 300 300 right");
    EXPECT_EQ(gestures().addpicmode, 0) << "the right button ends the chain";
    Run("press 120 200\nrelease 120 200");
    EXPECT_EQ(Paths().size(), paths + 2) << "a new chain starts with a single point";
}

TEST_F(VectorToolsTest, BezierCurvesTakeThreePressesAndChainOn) {
    Pick("tool AddVektorBtn\ntool ToolButton10");
    const size_t paths = Paths().size(), states = UndoStates();
    Run("press 100 200\nrelease 100 200\npress 200 200\nrelease 200 200");
    EXPECT_EQ(Paths().size(), paths) << "two presses do not make a curve yet";
    Run("press 220 260\nrelease 220 260");
    ASSERT_EQ(Paths().size(), paths + 1);
    EXPECT_EQ(Paths().back().curves, 1);
    EXPECT_EQ(UndoStates(), states + 1);
    // The follow-on curve starts at the first curve's end.
    Run("press 300 200\nrelease 300 200\npress 320 150\nrelease 320 150");
    ASSERT_EQ(Paths().size(), paths + 2);
    const ttext* last = nullptr;
    for (const ttext& t : doc().texte) {
        // Each match overwrites the one before, so last ends on the newest curve. It points into
        // the document's own list and is good only until the next change; no script runs after
        // this.
        if (t.page == 1 && t.objtyp == kObjPath && !t.path.empty() && ExtentOf(t).curves > 0) last = &t;
    }
    ASSERT_NE(last, nullptr);
    const TPathPoint& c = last->path.back();
    EXPECT_NEAR(SegmentStart(last->path, last->path.size() - 1).x, 200, 1.0);
    EXPECT_NEAR(SegmentStart(last->path, last->path.size() - 1).y, 200, 1.0);
    EXPECT_NEAR(c.endx, 300, 1.0);
    // Its first handle is the first curve's third point: the join is smooth.
    EXPECT_NEAR(c.c1x, 220, 1.0);
    EXPECT_NEAR(c.c1y, 260, 1.0);
}

TEST_F(VectorToolsTest, TablesAskForTheirSizeAndCancelAddsNothing) {
    Pick("tool AddVektorBtn\ntool ToolButton14");
    // A count of 4 needs 3 dividing lines. The other 2 expected below belong to the second
    // direction, whose count stays at its starting value.
    FormCreationTools(*form).tableForm().RxSpinEdit1->setValue(4);
    // Comparing the content bytes also catches a change that adds no path, which a count would
    // miss.
    const std::string before = Content();
    Run("answer cancel\npress 100 100\nrelease 100 100\npress 200 160\nrelease 200 160");
    EXPECT_EQ(Content(), before);
    const size_t paths = Paths().size();
    Run("answer ok\npress 100 100\nrelease 100 100\npress 200 160\nrelease 200 160");
    // The frame and 3 + 2 inner lines.
    EXPECT_EQ(Paths().size(), paths + 6);
}

TEST_F(VectorToolsTest, DeleteObjectTakesOnlyThePathUnderThePointer) {
    Pick("tool DelVektorBtn");
    const size_t paths = Paths().size(), states = UndoStates();
    // Nothing under the pointer: nothing happens.
    Run("move 200 200\npress 200 200\nrelease 200 200");
    EXPECT_EQ(Paths().size(), paths);
    // (340, 100) is the middle of the line from (300, 100) to (380, 100), the second path of the
    // page.
    Run("move 340 100\npress 340 100\nrelease 340 100");
    ASSERT_EQ(Paths().size(), paths - 1);
    EXPECT_EQ(UndoStates(), states + 1);
    // The deleted line was flat, so both its lowest and highest y were 100. No remaining path may
    // match that, which shows that the right one went.
    for (const Extent& e : Paths()) EXPECT_FALSE(std::abs(e.miny - 100) < 0.1f && std::abs(e.maxy - 100) < 0.1f);
}

TEST_F(VectorToolsTest, MoveDragsThePathUnderThePointer) {
    Pick("tool GraphicsMove1");
    const size_t states = UndoStates();
    // 48 pixels right and 24 up are 36 and 18 points.
    Run("move 280 270\npress 280 270\nmove @ 20 10\nrelease @ 36 18");
    EXPECT_EQ(UndoStates(), states + 1);
    bool moved = false;
    for (const Extent& e : Paths()) moved |= std::abs(e.minx - 286) < 1 && std::abs(e.miny - 268) < 1;
    EXPECT_TRUE(moved) << "the rectangle's corner went from (250, 250) to (286, 268)";
}

TEST_F(VectorToolsTest, PolylinesEndWithTheRightButtonAndBrushesWithTheRelease) {
    Pick("tool AddVektorBtn\ntool ToolButton12");
    const size_t paths = Paths().size();
    Run("press 100 300\nrelease 100 300\npress 150 320\nrelease 150 320\npress 200 300\nrelease 200 300");
    EXPECT_EQ(Paths().size(), paths);
    // The right press ends the shape without adding its own point: (250, 250) would have stretched
    // the box beyond 100 to 200 and made a third line.
    Run("press 250 250 right\nrelease 250 250 right");
    ASSERT_EQ(Paths().size(), paths + 1);
    ExpectExtent(Paths().back(), 100, 300, 200, 320, "polyline");
    EXPECT_EQ(Paths().back().lines, 2);

    Pick("tool ToolButton8");
    // One press held through the moves draws the stroke. The count below still starts from the
    // first note, so the polyline and the stroke make two.
    Run("press 100 100\nmove 120 110\nmove 140 100\nrelease 160 120");
    ASSERT_EQ(Paths().size(), paths + 2);
    ExpectExtent(Paths().back(), 100, 100, 160, 120, "brush stroke");
}

TEST_F(VectorToolsTest, APreviewLeavesThePagePictureAlone) {
    Pick("tool AddVektorBtn\ntool ToolButton1");
    Run("press 100 100\nrelease 100 100\nmove 150 150");
    // A copy of the pixels as they are now, to compare with the view's picture after the pointer
    // has moved on.
    const QImage cached = form->view().picture().copy();
    // The grab takes in the preview as well as the page, so it has to change with the pointer
    // while the view's own picture stays the same.
    const QImage before = form->view().paintBox()->grab().toImage();
    Run("move 200 180");
    const QImage after = form->view().paintBox()->grab().toImage();
    EXPECT_GT(DifferentPixels(before, after), 0) << "the circle follows the pointer";
    EXPECT_EQ(DifferentPixels(cached, form->view().picture()), 0);
    Run("key Escape");
}

}  // namespace
}  // namespace halvora
