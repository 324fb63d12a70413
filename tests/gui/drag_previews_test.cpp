// What the page view shows while something is dragged: an annotation's box follows the pointer,
// and the marks of the dragged text are its boxes, whatever order their corners were made in.
// Events go in through the gesture script; the paint box's pixels and the document come out.
#include "gui/gui_test_support.h"
#include "gui/main_form.h"
#include "gui/page_view.h"
#include "gui/page_view_tools.h"
#include "gui/selection_state.h"
#include "model/document_state.h"
#include "pdf/content/content_splice.h"
#include "pdf/file/classic_pdf_builder.h"
#include "tools/gesture_script.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <fstream>

namespace halvora {
namespace {

using namespace halvora::testing;

// A 300 x 200 page: a table cell stroked from (80, 50) to (220, 100) and a text field at rect,
// whose grey-blue box the field's own appearance draws (the content has nothing there), as form
// files are made.
std::string FieldInACellPdf(const std::string& rect = "100 60 200 90") {
    const std::string content = "0 0 0 RG 1 w 80 50 140 50 re S\n";
    const std::string look = "0.85 0.9 0.95 rg 0 0 100 30 re f\n";
    ClassicPdf pdf;
    pdf.Obj(1, "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [6 0 R] >> >>");
    pdf.Obj(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    pdf.Obj(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 200] /Contents 4 0 R /Annots [6 0 R] >>");
    pdf.Obj(4, "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream");
    pdf.Obj(5, "<< /Type /XObject /Subtype /Form /BBox [0 0 100 30] /Length " + std::to_string(look.size()) +
                   " >>\nstream\n" + look + "\nendstream");
    pdf.Obj(6, "<< /Type /Annot /Subtype /Widget /FT /Tx /T (name) /F 4 /Rect [" + rect + "] /AP << /N 5 0 R >> >>");
    pdf.StartXRef(pdf.XRef({{0, 'f', 0, 65535}, {1}, {2}, {3}, {4}, {5}, {6}}, "<< /Size 7 /Root 1 0 R >>"));
    return pdf.text;
}

std::vector<uint8_t> Content(const DocumentState& doc) {
    const auto c = PageContent(doc.pages[0]);
    return {c.begin(), c.end()};
}

// The paint box as shown now, and the paint-box pixel of page point (x, y) of a page h points
// high at 96 dpi and zoom 100.
struct Shown {
    QImage image;
    QPoint corner;
    QRgb At(double x, double y, double h) const {
        return image.pixel(corner.x() + static_cast<int>(x * 96 / 72), corner.y() + static_cast<int>((h - y) * 96 / 72)) &
               0xFFFFFF;
    }
};

Shown Grab(TMainForm& form) {
    QApplication::processEvents();
    return {form.view().paintBox()->grab().toImage().convertToFormat(QImage::Format_RGB32),
            form.view().lastPageRect(1).topLeft()};
}

// Places along the page row y, from x0 to x1 (points), where the paint box is dark in that pixel
// row or the one above (a dotted line drawn smooth lies across both).
int DarkAlongRow(const Shown& s, double x0, double x1, double y, double h) {
    int n = 0;
    for (double x = x0; x <= x1; x += 0.75) n += qGray(s.At(x, y, h)) < 160 || qGray(s.At(x, y + 0.75, h)) < 160;
    return n;
}

// A whole-page band selects the content; a press on the field (no selected object lies under
// it) takes the field, whose box follows the pointer while the drag goes on and lands where the
// drag ends; the content stays. A press on the selected cell then moves the content.
TEST(DragPreviews, AFieldPressedInsideTheSelectionShowsItsBoxFollowingThePointer) {
    ScratchFolder folder;
    const std::filesystem::path file = folder.path() / "field.pdf";
    std::ofstream(file, std::ios::binary) << FieldInACellPdf();
    auto form = ShownForm(folder);
    ASSERT_TRUE(form->OpenFile(file.string()));
    DocumentState& doc = form->doc();
    ASSERT_EQ(doc.pages[0].comments.count, 1u);
    const TComment& field = doc.pages[0].comments[0];
    const float x1 = field.x1, y1 = field.y1;
    const std::vector<uint8_t> content = Content(doc);
    GestureScript s(*form);
    ASSERT_EQ(s.Run("tool Zeiger1Btn\npress 2 2\nmove 150 100\nrelease 298 198\npress 150 75\nmove @ 6 -6"), "");
    ASSERT_TRUE(form->pageTools().gestures().state.globalselected);
    const Shown early = Grab(*form);
    ASSERT_EQ(s.Run("move @ 40 -25"), "");
    const Shown late = Grab(*form);
    // The box's top edge, 25 points lower (y 90 - 25) inside the field's old place: drawn now,
    // not when the drag began.
    EXPECT_GT(DarkAlongRow(late, 150, 215, 65, 200), 25);
    EXPECT_LT(DarkAlongRow(early, 150, 215, 65, 200), 10);
    EXPECT_NEAR(field.x1 - x1, 40.0f / 72, 0.03f) << "the record follows the pointer";
    ASSERT_EQ(s.Run("release @ 40 -25"), "");
    EXPECT_NEAR(field.x1 - x1, 40.0f / 72, 0.03f);
    EXPECT_NEAR(field.y1 - y1, 25.0f / 72, 0.03f);
    EXPECT_EQ(Content(doc), content) << "the press went to the field, not to the selection";

    // A field dragged back to where it was pressed keeps its box.
    ASSERT_EQ(s.Run("press 190 45\nmove @ 10 10\nrelease @ 0 0"), "");
    EXPECT_NEAR(field.x1 - x1, 40.0f / 72, 0.03f);

    // The left side of the cell is selected content: a drag from it moves the content.
    ASSERT_EQ(s.Run("press 80 75\nmove @ 6 0\nrelease @ 20 0 alt"), "");
    EXPECT_NE(Content(doc), content);
    const Shown moved = Grab(*form);
    EXPECT_LT(qGray(moved.At(100, 75, 200)), 100) << "the cell's left side lies 20 points to the right";
}

// The selection's frame band moves the selection, as its handles do, also where an annotation lies
// under it: the field across the cell's right side stays, the cell moves.
TEST(DragPreviews, APressInTheFrameBandOverAFieldMovesTheSelection) {
    ScratchFolder folder;
    const std::filesystem::path file = folder.path() / "field.pdf";
    std::ofstream(file, std::ios::binary) << FieldInACellPdf("180 60 260 90");
    auto form = ShownForm(folder);
    ASSERT_TRUE(form->OpenFile(file.string()));
    DocumentState& doc = form->doc();
    ASSERT_EQ(doc.pages[0].comments.count, 1u);
    const TComment& field = doc.pages[0].comments[0];
    const float x1 = field.x1;
    const std::vector<uint8_t> content = Content(doc);
    GestureScript s(*form);
    // The cell's right side is at 220 points; the frame lies 10 pixels outside it, its band 11
    // pixels inside the frame: 224 points is in the band, on the field, clear of the side.
    ASSERT_EQ(s.Run("tool Zeiger1Btn\npress 2 2\nmove 150 100\nrelease 298 198\npress 224 75\nmove @ 6 0\n"
                    "release @ 20 0 alt"),
              "");
    EXPECT_NE(Content(doc), content) << "the selection did not move";
    EXPECT_EQ(doc.pages[0].acomment, 0) << "the field took the press";
    EXPECT_EQ(field.x1, x1);
    const Shown moved = Grab(*form);
    EXPECT_LT(qGray(moved.At(100, 75, 200)), 100) << "the cell's left side lies 20 points to the right";
}

// The marks of a moved text are filled boxes: with select all (whose boxes list their corners
// round the rectangle) and with a band, the middle of each box's upper half is tinted yellow.
// Drawn in the painter's corner order, select all's boxes came out as two triangles meeting in
// the middle, leaving that place blank.
TEST(DragPreviews, TheMarksOfAMovedTextAreItsBoxes) {
    for (const bool band : {false, true}) {
        SCOPED_TRACE(band ? "band" : "select all");
        ScratchFolder folder;
        const std::filesystem::path file = folder.path() / "text.pdf";
        std::ofstream(file, std::ios::binary) << OnePagePdf("BT /F1 40 Tf 60 80 Td (Hello) Tj ET\n");
        auto form = ShownForm(folder);
        ASSERT_TRUE(form->OpenFile(file.string()));
        GestureScript s(*form);
        ASSERT_EQ(s.Run("tool Zeiger1Btn"), "");
        if (band) {
            ASSERT_EQ(s.Run("press 2 2\nmove 150 100\nrelease 298 198"), "");
        } else {
            SelectAllObjects(form->doc());
            form->pageTools().gestures().RefreshSelectionRect();
        }
        ASSERT_EQ(s.Run("press 100 90\nmove @ 6 6 alt\nmove @ 20 60 alt"), "");
        const DocumentState& doc = form->doc();
        const ttext* hello = nullptr;
        for (const ttext& t : doc.texte) {
            if (t.objtyp == kObjText && t.selected) hello = &t;
        }
        ASSERT_NE(hello, nullptr) << "the text is not selected";
        const TTextMarkInt& q = RareOf(*hello).selectedhhrect;
        const int left = std::min({q.x1, q.x2, q.x3, q.x4}), right = std::max({q.x1, q.x2, q.x3, q.x4});
        const int top = std::min({q.y1, q.y2, q.y3, q.y4}), bottom = std::max({q.y1, q.y2, q.y3, q.y4});
        ASSERT_GT(right - left, 40);
        ASSERT_GT(bottom - top, 10);
        const Shown shown = Grab(*form);
        // The drag moved the mark 20 points right and 60 up, clear of the text's own place.
        const QPoint at = shown.corner + QPoint((left + right) / 2 + 27, top + (bottom - top) / 4 - 80);
        const QRgb c = shown.image.pixel(at) & 0xFFFFFF;
        EXPECT_LT(qBlue(c) + 60, qRed(c)) << "no yellow fill in the upper middle of the moved mark: " << std::hex << c;
        ASSERT_EQ(s.Run("key Escape\nrelease @ 20 60"), "");
    }
}

}  // namespace
}  // namespace halvora
