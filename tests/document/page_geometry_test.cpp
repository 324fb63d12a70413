// Page size and content placement: boxes, the one prefixed "cm" line, and pages whose content is
// not decoded, which stay wholly as they were.
#include "document/page_geometry.h"
#include "model/document_state.h"
#include "platform/headless_services.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>

namespace halvora {
namespace {

// Builds pages directly in a DocumentState, with no PDF file behind them, and runs the geometry
// commands on them. AddPage sets the boxes, the content bytes and the decoded flag; a command then
// changes the boxes or puts a matrix line in front of the content. Content and Matrix read the
// bytes back, and ExpectBox compares boxes with a tolerance for float rounding. The commands and
// these helpers take page numbers from 1, while doc.pages is indexed from 0.
class PageGeometryTest : public ::testing::Test {
protected:
    void AddPage(TPageBox box, bool decoded = true, const std::string& content = "0 0 m 10 10 l S") {
        TPageRec* p = doc.pages.Add();
        p->mediabox = box;
        p->pagebox = box;
        p->content.assign(content.begin(), content.end());
        p->contentlen = static_cast<int32_t>(p->content.size());
        // A page that is not decoded still gets its bytes here, so a test can see whether a
        // command touched them.
        p->loaded = decoded;
    }
    std::string Content(int page) const {
        const TPageRec& p = doc.pages[static_cast<size_t>(page - 1)];
        // Only contentlen bytes count as content, whatever the size of the buffer.
        return std::string(p.content.begin(), p.content.begin() + p.contentlen);
    }
    // The six numbers of the first "cm" line.
    std::vector<double> Matrix(int page) const {
        std::istringstream in(Content(page));
        std::vector<double> m(6);
        // The order is a b c d e f: [0] and [3] scale, [4] and [5] shift. Reading stops at the
        // first word that is no number, and the remaining values are 0.
        for (double& v : m) in >> v;
        return m;
    }
    static void ExpectBox(const TPageBox& b, float x1, float y1, float x2, float y2) {
        EXPECT_NEAR(b.x1, x1, 1e-3);
        EXPECT_NEAR(b.y1, y1, 1e-3);
        EXPECT_NEAR(b.x2, x2, 1e-3);
        EXPECT_NEAR(b.y2, y2, 1e-3);
    }

    HeadlessServices hs;
    DocumentState doc{hs.services()};
};

TEST_F(PageGeometryTest, ScaleAndMove) {
    AddPage({0, 0, 600, 800});
    ASSERT_TRUE(PageScale(doc, 1, 50));
    ExpectBox(doc.pages[0].mediabox, 0, 0, 300, 400);
    EXPECT_EQ(Content(1), "0.50000000000000000000 0 0 0.50000000000000000000 0 0 cm\r\n0 0 m 10 10 l S");
    EXPECT_TRUE(doc.pages[0].contentchanged);
    EXPECT_TRUE(doc.flags.modifieddocument);

    AddPage({0, 0, 600, 800});
    ASSERT_TRUE(PageMove(doc, 2, 10, 10, false));
    const std::vector<double> m = Matrix(2);
    // Without the last flag the distances are millimetres: 10 x 72 / 25.4 = 28.3465 points. A
    // positive second distance moves down, hence the minus sign.
    EXPECT_NEAR(m[4], 28.3465, 1e-4);
    EXPECT_NEAR(m[5], -28.3465, 1e-4);
    ExpectBox(doc.pages[1].mediabox, 0, 0, 600, 800);
    ASSERT_TRUE(PageMove(doc, 2, 1, -0.5, true));
    // With the flag they are inches: 1 gives 72 points and -0.5 gives 36 upwards. The first line
    // holds this move alone, not its sum with the earlier one.
    EXPECT_NEAR(Matrix(2)[4], 72, 1e-9);
    EXPECT_NEAR(Matrix(2)[5], 36, 1e-9);
}

TEST_F(PageGeometryTest, CropMarginOnEveryPage) {
    AddPage({0, 0, 612, 792});
    AddPage({0, 0, 612, 792});
    doc.pages[1].croppresent = true;
    doc.pages[1].cropbox = {10, 10, 600, 780};
    // 0.1 inch is 7.2 points. The media box grows on both sides, 612 + 14.4 = 626.4, and the
    // content shifts by 7.2. An existing crop box moves its lower left corner from 10 to 17.2 and
    // keeps the upper right one.
    EXPECT_EQ(AddCropMargin(doc, 0.1, 0.1, true), 2);
    ExpectBox(doc.pages[0].cropbox, 7.2f, 7.2f, 612, 792);
    ExpectBox(doc.pages[0].mediabox, 0, 0, 626.4f, 806.4f);
    EXPECT_TRUE(doc.pages[0].croppresent);
    ExpectBox(doc.pages[1].cropbox, 17.2f, 17.2f, 600, 780);
    EXPECT_NEAR(Matrix(1)[4], 7.2, 1e-9);
}

TEST_F(PageGeometryTest, ChangeSizeFromTheDialogsValues) {
    AddPage({0, 0, 595, 842});
    // Points per millimetre: a width of 595 points becomes 595 / mm = 209.90.
    const double mm = 72 / 25.39995;
    PageResizeValues v = PageSizeValuesOf(doc.pages[0], mm);
    EXPECT_NEAR(v.width, 209.90, 5e-3);
    EXPECT_NEAR(v.height, 297.04, 5e-3);
    EXPECT_FALSE(v.usecrop);
    // The crop width before any change, against which ChangeSize measures the zoom.
    const double w0 = v.cropwidth;

    // Zoom left at 100: boxes only.
    v.height = 100;
    ChangeSize(doc, {1}, v, mm, w0);
    EXPECT_EQ(Content(1), "0 0 m 10 10 l S");
    EXPECT_NEAR(doc.pages[0].mediabox.y2, 100 * mm, 1e-2);

    // Width 420 mm, zoomed with the page width.
    v.width = 420;
    v.cropwidth = 420;
    v.proportional = true;
    ChangeSize(doc, {1}, v, mm, w0);
    // The scale is the new width over the old one, 420 / 209.90 = 2.001, and proportional applies
    // it to the height too.
    EXPECT_NEAR(Matrix(1)[0], 2.001, 1e-3);
    EXPECT_NEAR(Matrix(1)[3], 2.001, 1e-3);
    EXPECT_TRUE(doc.flags.modifieddocument);
}

TEST_F(PageGeometryTest, CentringMovesTheObjectsBoxIntoTheMiddleOfThePageBox) {
    // The shift is the middle of the page box minus the middle of the objects' box. In the first
    // case that is (300, 400) - (200, 150) = (100, 250); in the third the two lines span 0-380 by
    // 0-100, so (200, 200) - (190, 50) = (10, 150).
    const struct {
        TPageBox box;
        std::string content;
        double tx, ty;
    } cases[] = {
        {{0, 0, 600, 800}, "100 100 200 100 re f", 100, 250},
        // The page box's corner is not at the origin: the middle is that of the box.
        {{100, 100, 700, 900}, "200 200 200 100 re f", 100, 250},
        // Two objects count as one box.
        {{0, 0, 400, 400}, "0 0 m 100 100 l S 300 0 m 380 40 l S", -(190.0 - 200), 150},
    };
    for (const auto& c : cases) AddPage(c.box, true, c.content);
    AddPage({0, 0, 400, 400}, true, "");   // nothing to centre
    AddPage({0, 0, 400, 400}, false, "0 0 m 1 1 l S");  // not decoded
    // Set to a page other than the first or last, so that a command that moves the current page
    // while working has to put it back.
    doc.view.pageed = 2;
    EXPECT_EQ(CenterAllActionExecute(doc), 3);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const std::vector<double> m = Matrix(static_cast<int>(i + 1));
        EXPECT_NEAR(m[4], cases[i].tx, 0.1) << i;
        EXPECT_NEAR(m[5], cases[i].ty, 0.1) << i;
        EXPECT_NE(Content(static_cast<int>(i + 1)).find(cases[i].content), std::string::npos) << i;
    }
    EXPECT_EQ(Content(4), "");
    EXPECT_EQ(Content(5), "0 0 m 1 1 l S");
    EXPECT_EQ(doc.view.pageed, 2);
    EXPECT_TRUE(doc.flags.modifieddocument);
}

TEST_F(PageGeometryTest, UndecodedPagesStayWhollyAsTheyWere) {
    AddPage({0, 0, 600, 800}, false);
    EXPECT_FALSE(PageScale(doc, 1, 50));
    EXPECT_FALSE(PageMove(doc, 1, 10, 10, false));
    EXPECT_EQ(AddCropMargin(doc, 2, 2, false), 0);
    PageResizeValues v = PageSizeValuesOf(doc.pages[0], 1);
    v.width = 100;
    v.zoom = 50;
    // Width 100 and zoom 50 would change both box and content of a decoded page.
    ChangeSize(doc, {1}, v, 1, v.cropwidth);
    ExpectBox(doc.pages[0].mediabox, 0, 0, 600, 800);
    EXPECT_FALSE(doc.pages[0].croppresent);
    EXPECT_EQ(Content(1), "0 0 m 10 10 l S");
    EXPECT_FALSE(doc.pages[0].contentchanged);
    ASSERT_FALSE(hs.messages.shown().empty());
    EXPECT_EQ(hs.messages.shown()[0], u"The content of the page could not be decoded!");
    // Pages outside the document do nothing.
    EXPECT_FALSE(PageScale(doc, 2, 50));
    EXPECT_FALSE(PageMove(doc, 0, 1, 1, true));
}

}  // namespace
}  // namespace halvora
