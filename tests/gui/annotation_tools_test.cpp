// The annotation tools: the pure pieces of their records (marker quads, free highlight strips,
// merged text marks) and the records the gestures leave on small pages, turned pages and a page
// box that starts at one inch, checked in the document and in the saved file.
#include "edit/tools/annotation_creation.h"
#include "gui/creation_tools.h"
#include "gui/page_view.h"
#include "gui/picture_windows.h"
#include "gui/gui_test_support.h"
#include "gui/main_form.h"
#include "gui/page_view.h"
#include "gui/tool_selection.h"
#include "json_value.h"
#include "model/document_state.h"
#include "pdf/file/classic_pdf_builder.h"
#include "pdf/writer/document_save.h"
#include "subprocess.h"
#include "gui/tool_window_fixture.h"
#include "tools/gesture_script.h"

#include <QAction>
#include <QApplication>

#include <gtest/gtest.h>

#include <fstream>
#include <map>

namespace halvora {
namespace {

using namespace halvora::testing;
using integration::ParseJson;
using integration::RunProcess;

// Checks annotation tools at three depths: the pure functions that turn strokes and marks into
// quads, the creation functions called with pixel points, and whole gestures played as scripts on
// an open form. A gesture test picks a tool, runs press, move and release lines, and reads the
// record at the end of the page's list. Scripts give points counted from the bottom of the page,
// while records hold inches from the top, so expected values are converted between the two. The
// last test saves the document and looks the new annotations up in qpdf's JSON.
TEST(AnnotationRecords, MarkerQuadsCoverEveryPixelOfTheStroke) {
    const InchScale sc{100, 96, 0};
    // Four pixels along x, then three down (the shared end is visited by both segments).
    const std::vector<PixelPoint> stroke = {{10, 10}, {13, 10}, {13, 12}};
    const std::vector<TTextMark> q = MarkerQuads(stroke, sc);
    ASSERT_EQ(q.size(), 4u + 3u);
    // Each quad reaches 4 pixels to all sides of its stroke pixel: pixel 10 gives 6 to 14, and the
    // fourth pixel, 13, ends at 17. The stroke's last pixel is at y 12, so its quad starts at 8.
    // The division by 96 turns pixels into inches.
    EXPECT_FLOAT_EQ(q[0].x1, 6.0f / 96);
    EXPECT_FLOAT_EQ(q[0].y4, 14.0f / 96);
    EXPECT_FLOAT_EQ(q[3].x2, 17.0f / 96);
    EXPECT_FLOAT_EQ(q.back().y1, 8.0f / 96);
    // A single point has no segment, so it leaves no quads and a mere click makes no marker.
    EXPECT_TRUE(MarkerQuads(std::vector<PixelPoint>{{1, 1}}, sc).empty());
}

TEST(AnnotationRecords, FreeHighlightStripsAndTextMarkMerging) {
    struct Case {
        float height;
        bool rectangular;
        // The counts fit strips of 0.05 inch with one more at the end: 0.5 gives 10 + 1, 0.06
        // gives 1 + 1 and 0.04 gives 0 + 1. Height 0 still leaves one quad, and a highlight that
        // is not rectangular is one quad at any height listed here.
        size_t quads;
    } cases[] = {{0.5f, true, 11}, {0.04f, true, 1}, {0.06f, true, 2}, {0.5f, false, 1}, {0, true, 1}};
    for (const Case& c : cases) {
        // The lower edge is passed first, as in a drag from bottom to top. The strips still have
        // to come out from the top down, and the last one has to end exactly at the far edge.
        const auto q = FreeHighlightQuads(1, 1 + c.height, 2, 1, c.rectangular);
        ASSERT_EQ(q.size(), c.quads) << c.height;
        EXPECT_FLOAT_EQ(q.front().y1, 1);
        EXPECT_FLOAT_EQ(q.back().y4, 1 + c.height);
    }
    // The corners are top left, top right, bottom left and bottom right. The second mark starts
    // exactly where the first ends and the third leaves a gap of 0.001 inch, which is enough to
    // keep the two apart.
    const TTextMark a{1, 1, 2, 1, 1, 1.2f, 2, 1.2f};
    const TTextMark touching{2, 1, 3, 1, 2, 1.2f, 3, 1.2f};
    const TTextMark nearly{2.001f, 1, 3, 1, 2.001f, 1.2f, 3, 1.2f};
    const auto merged = MergeTextMarks(std::vector<TTextMark>{a, touching}, 0.5f);
    ASSERT_EQ(merged.size(), 1u);
    // The second argument moves the result to the right: the joined mark from 1 to 3 becomes 1.5
    // to 3.5.
    EXPECT_FLOAT_EQ(merged[0].x1, 1.5f);
    EXPECT_FLOAT_EQ(merged[0].x2, 3.5f);
    EXPECT_EQ(MergeTextMarks(std::vector<TTextMark>{a, nearly}, 0).size(), 2u);
}

std::string Stream(const std::string& data) {
    return "<< /Length " + std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream";
}

// Page 1: 400 x 400; page 2: the same turned by /Rotate 90; page 3: a media box from x = 72.
std::string AnnotPdf() {
    ClassicPdf pdf;
    pdf.Obj(1, "<< /Type /Catalog /Pages 2 0 R >>");
    pdf.Obj(2, "<< /Type /Pages /Kids [3 0 R 5 0 R 6 0 R] /Count 3 >>");
    pdf.Obj(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 400 400] /Contents 4 0 R >>");
    pdf.Obj(4, Stream("0 0 1 RG 20 40 m 80 60 l S"));
    pdf.Obj(5, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 400 300] /Rotate 90 /Contents 4 0 R >>");
    pdf.Obj(6, "<< /Type /Page /Parent 2 0 R /MediaBox [72 0 472 400] /Contents 4 0 R >>");
    // The table starts with the free entry for object 0 and then has one row for objects 1 to 6. A
    // further object needs a higher loop limit and a /Size one above the highest number.
    std::vector<XRefRow> rows = {{0, 'f', 0, 65535}};
    for (int i = 1; i <= 6; ++i) rows.push_back({i});
    pdf.StartXRef(pdf.XRef(rows, "<< /Size 7 /Root 1 0 R >>"));
    return pdf.text;
}

class AnnotationToolsTest : public ToolWindowTest {
protected:
    void SetUp() override { ASSERT_TRUE(OpenPdf(AnnotPdf())); }
    // Pages are counted from 1 here, as in the document's own page number, and from 0 in the
    // array.
    TDynaArray<TComment>& Comments(int32_t n) { return doc().pages[static_cast<size_t>(n - 1)].comments; }
    // The newest record of a page. The list must not be empty, since the index is the count less
    // one.
    const TComment& Last(int32_t n) { return Comments(n)[Comments(n).count - 1]; }
    // A tool that is used once gives the pointer back after its gesture, and this tells whether it
    // did.
    bool PointerPicked() {
        const QAction* a = form->action("Zeiger1Btn");
        return a && a->isChecked();
    }
};

TEST_F(AnnotationToolsTest, ClicksMakeEachKindAndPickThePointerAgain) {
    struct Case {
        const char* tool;
        int32_t kind;
        const char16_t* formtype;
        int32_t ffflags;
        const char* answer;  // the link dialog's answer
    } cases[] = {
        {"Notiz1", 1, u"", 0, nullptr},
        {"FreierText1", 2, u"", 0, nullptr},
        {"Stempel1", 3, u"", 0, nullptr},
        {"AnnotationsFormsAddformfield1", 7, u"/Tx", 0, nullptr},
        {"AnnotationsFormsAddcheckbox1", 7, u"/Btn", 0, nullptr},
        {"AnnotationsFormsAddlistbox1", 7, u"/Ch", 0, nullptr},
        {"AnnotationsFormsAddcombobox1", 7, u"/Ch", 131072, nullptr},
        {"AddPushButton", 7, u"/Btn", 65536, "cancel"},
        {"CommentAddlinkannotation2", 8, u"", 0, "ok"},
    };
    for (const Case& c : cases) {
        Pick(c.tool);
        const uint32_t before = Comments(1).count;
        const size_t states = doc().undo.undopages.size();
        // The answer line has to stand before the press, because the dialog opens in the middle of
        // the gesture. Cancelling the push button's dialog still leaves the button, while a
        // cancelled link dialog leaves nothing.
        Run(std::string(c.answer ? "answer " + std::string(c.answer) + "\n" : "") + "press 100 300\nrelease 100 300");
        // Only "more than before" is asked, as a note adds two records. The popup goes in first,
        // so the last record is the note itself.
        ASSERT_GT(Comments(1).count, before) << c.tool;
        const TComment& r = Last(1);
        EXPECT_EQ(r.kind, c.kind) << c.tool;
        EXPECT_EQ(r.texts->formtype, c.formtype) << c.tool;
        EXPECT_EQ(r.ffflags, c.ffflags) << c.tool;
        // 4 is the PDF print flag, without which the annotation would be missing on paper.
        EXPECT_EQ(r.flags, 4) << c.tool;
        EXPECT_NEAR(r.x1, 100.0 / 72, 0.02) << c.tool;
        // The press is 300 points above the bottom of a page 400 high, so 100 points or 1.39
        // inches below its top. The tolerance of 0.02 inch is about two pixels at 96 to the inch.
        EXPECT_NEAR(r.y1, 100.0 / 72, 0.02) << c.tool;
        // One click is one undo step, even where it adds two records.
        EXPECT_EQ(doc().undo.undopages.size(), states + 1) << c.tool;
        EXPECT_TRUE(PointerPicked()) << c.tool;
    }
}

TEST_F(AnnotationToolsTest, ThePointerMarksOpenPopupsOnly) {
    Pick("Notiz1");
    Run("press 100 300\nrelease 100 300");
    ASSERT_TRUE(PointerPicked());
    // The popup was added before its note, so it is the first record. Its left edge is 1.39 + 0.6
    // inches, about 143 points, and its width of 2 inches takes it to 287. The pointer at 200, 270
    // is inside it and outside the note.
    TComment& popup = Comments(1)[0];
    ASSERT_EQ(popup.kind, 17);
    CreationTools& tools = FormCreationTools(*form);
    // The closed popup spans 143 .. 287 points across and 192 .. 336 up.
    Run("move 200 270");
    EXPECT_TRUE(tools.hover().quads.empty());
    // Only this flag changes between the two moves, so the difference in the result comes from it
    // alone.
    popup.openit = true;
    Run("move 201 270");
    EXPECT_EQ(tools.hover().quads.size(), 1u);
}

TEST_F(AnnotationToolsTest, TheMagnifierShowsThePageViewAroundThePointer) {
    form->findChild<QAction*>("Action18")->trigger();
    auto* magnifier = form->findChild<TMagnifyForm*>("MagnifyForm");
    ASSERT_NE(magnifier, nullptr);
    Run("move 50 50\nmove 60 60");
    EXPECT_EQ(magnifier->bitmap().size(), magnifier->grabSize());
    magnifier->hide();
}

TEST_F(AnnotationToolsTest, ACancelledLinkDialogMakesNoLink) {
    Pick("CommentAddlinkannotation2");
    const uint32_t before = Comments(1).count;
    Run("answer cancel\npress 100 300\nrelease 100 300");
    EXPECT_EQ(Comments(1).count, before);
}

TEST_F(AnnotationToolsTest, NotesHavePopupsAndRadioButtonsParentsWithTheirOwnNames) {
    Pick("Notiz1");
    Run("press 100 300\nrelease 100 300");
    ASSERT_EQ(Comments(1).count, 2u);
    const TComment& popup = Comments(1)[0];
    const TComment& note = Comments(1)[1];
    EXPECT_EQ(popup.kind, 17);
    EXPECT_EQ(popup.flags, 0);
    // The link is kept on both sides: the popup names its note and the note names its popup. Code
    // that removes or copies one of them has to keep the pair in step.
    EXPECT_EQ(popup.linkflex, note.flex);
    EXPECT_EQ(note.popflex, popup.flex);
    EXPECT_NEAR(note.x2 - note.x1, 0.27, 1e-4);
    EXPECT_NEAR(popup.x1 - note.x1, 0.6, 1e-4);

    std::vector<std::string> parents;
    for (int i = 0; i < 2; ++i) {
        Pick("AddRadioButton");
        Run("press 200 300\nrelease 200 300");
        const uint32_t n = Comments(1).count;
        // A radio button adds its parent field and then the button, so the pair is at the last two
        // places of the list.
        const TComment& parent = Comments(1)[n - 2];
        const TComment& kid = Comments(1)[n - 1];
        EXPECT_EQ(parent.kind, 0);
        EXPECT_EQ(parent.ffflags, 49152);
        ASSERT_EQ(ListsOf(parent).ckids.count, 1u);
        EXPECT_EQ(ListsOf(parent).ckids[0].flex, kid.flex);
        EXPECT_EQ(kid.linkflex, parent.flex);
        EXPECT_EQ(kid.text, u"/Off");
        parents.push_back(parent.dirwokids);
    }
    // Both clicks hit the same point, so nothing but the generated name can differ. Fields of the
    // same full name count as one field in a PDF, which would join two separate buttons into one
    // group.
    EXPECT_NE(parents[0], parents[1]);
    EXPECT_NE(parents[0].find("/T(Radiobutton+"), std::string::npos);
}

TEST_F(AnnotationToolsTest, TurnedPagesMoveRecordsUnderTheClick) {
    // A click one inch from the top-left of page 2 (/Rotate 90): records move up by their height
    // and swap width and height, except stamps.
    const float form = doc().program.options.predefheightform, wide = doc().program.options.predefwidthform;
    struct Case {
        ClickTool tool;
        // The click at pixel 96 is at 1 inch. The note is 0.27 high and so spans 0.73 to 1. The
        // text field has its sides swapped: it reaches right by its height and up by its width.
        // The stamp keeps its 3 by 1 inches.
        float x1, y1, x2, y2;
    } cases[] = {
        {ClickTool::Note, 1, 0.73f, 1.27f, 1},
        {ClickTool::Stamp, 1, 0, 4, 1},
        {ClickTool::FreeText, 1, 0, 2, 1},
        {ClickTool::TextField, 1, 1 - wide, 1 + form, 1},
    };
    const InchScale sc = InchScaleOf(doc(), 2, 100, 96);
    ASSERT_FLOAT_EQ(sc.left, 0);
    for (const Case& c : cases) {
        ASSERT_GT(CreateAtClick(doc(), 2, c.tool, {96, 96}, {96, 96}, sc, {}), 0);
        const TComment& r = Last(2);
        EXPECT_NEAR(r.x1, c.x1, 1e-4) << static_cast<int>(c.tool);
        EXPECT_NEAR(r.y1, c.y1, 1e-4) << static_cast<int>(c.tool);
        EXPECT_NEAR(r.x2, c.x2, 1e-4) << static_cast<int>(c.tool);
        EXPECT_NEAR(r.y2, c.y2, 1e-4) << static_cast<int>(c.tool);
    }
    // The note's popup: 2 by 2 inches from (1.6, 0.5), moved up by its height.
    const TComment* popup = nullptr;
    for (const TComment& c : Comments(2)) {
        if (c.kind == 17) popup = &c;
    }
    ASSERT_NE(popup, nullptr);
    EXPECT_NEAR(popup->x1, 1.6, 1e-4);
    // 0.5 less the height of 2 gives -1.5, so the popup starts above the top edge of the page and
    // is not pushed back into it.
    EXPECT_NEAR(popup->y1, -1.5, 1e-4);
    EXPECT_NEAR(popup->y2, 0.5, 1e-4);
}

TEST_F(AnnotationToolsTest, DragsMakeLinesShapesAndStrokes) {
    // A line drawn from right to left keeps its start as the first point.
    Pick("AnnotationsFormsLine1");
    Run("press 200 300\nmove 150 300\nrelease 100 300");
    const TComment& line = Last(1);
    EXPECT_EQ(line.kind, 9);
    EXPECT_EQ(line.subtype, u"/Line");
    // Line points are measured from the left edge of the record. The drag started at the right, so
    // the first x is the full width of 1.39 inches and the end point's x is 0.
    EXPECT_NEAR(line.lline[0], line.x2 - line.x1, 1e-5);
    EXPECT_NEAR(line.lline[2], 0, 1e-5);
    EXPECT_NEAR(line.x2 - line.x1, 100.0 / 72, 0.02);

    Pick("ArrowAction");
    Run("press 100 200\nmove 120 210\nrelease 150 220");
    // The arrow comes from the line tool's kind of record and differs by this intent entry.
    EXPECT_EQ(Last(1).texts->it, u"/IT/LineArrow");

    for (const char* tool : {"AnnotationsFormsRectangle1", "AnnotationsFormsEllipse1"}) {
        Pick(tool);
        Run("press 100 200\nmove 150 150\nrelease 200 100");
        const TComment& r = Last(1);
        EXPECT_EQ(r.kind, std::string(tool) == "AnnotationsFormsRectangle1" ? 10 : 11);
        EXPECT_NEAR(r.x2 - r.x1, 100.0 / 72, 0.02) << tool;
        EXPECT_NEAR(r.y2 - r.y1, 100.0 / 72, 0.02) << tool;
        EXPECT_TRUE(r.icolorpresent);
    }

    Pick("MarkerHilightAction");
    Run("press 100 100\nmove 110 100\nrelease 120 100");
    EXPECT_EQ(Last(1).kind, 5);
    // The marker leaves a quad for each pixel passed, so the number depends on the view's scale.
    // 20 points are about 27 pixels at 96 to the inch, and the limit stays below that.
    EXPECT_GT(Last(1).quads.count, 20u);

    Pick("AnnotationsFormsPencil1");
    Run("press 100 100\nmove 110 110\nmove 120 100\nrelease 130 110");
    EXPECT_EQ(Last(1).kind, 16);
    EXPECT_EQ(Last(1).subtype, u"/Ink");
    // The script has four points. Three are asked for, so the test does not depend on the pen
    // keeping each of them.
    EXPECT_GE(ListsOf(Last(1)).ink.count, 3u);
}

TEST_F(AnnotationToolsTest, ChainsEndWithTheRightButton) {
    struct Case {
        const char* tool;
        int32_t kind;
        // Three left presses make three points. The cloud has four because it is closed by
        // repeating the first one.
        uint32_t vertices;
        bool interior;
    } cases[] = {{"PolygonAction", 12, 3, true}, {"Revisioncloud", 12, 4, true}, {"PolyLineAction", 13, 3, false}};
    for (const Case& c : cases) {
        Pick(c.tool);
        const uint32_t before = Comments(1).count;
        Run("press 100 100\nrelease 100 100\npress 150 100\nrelease 150 100\npress 200 100\nrelease 200 100");
        EXPECT_EQ(Comments(1).count, before) << "left presses only add points";
        // The right press only ends the chain. It lies on another row than the points, so if it
        // were added, both the point count and the equal y values below would fail.
        Run("press 250 250 right\nrelease 250 250 right");
        ASSERT_EQ(Comments(1).count, before + 1) << c.tool;
        const TComment& r = Last(1);
        EXPECT_EQ(r.kind, c.kind) << c.tool;
        ASSERT_EQ(ListsOf(r).ink.count, c.vertices) << c.tool;
        EXPECT_EQ(r.icolorpresent, c.interior) << c.tool;
        // All points on one row.
        EXPECT_FLOAT_EQ(r.y1, r.y2) << c.tool;
        if (c.vertices == 4) {
            EXPECT_FLOAT_EQ(ListsOf(r).ink[3].x, ListsOf(r).ink[0].x);
            // /C is the cloudy border effect of PDF, which is what sets this polygon apart from a
            // plain one.
            EXPECT_EQ(r.texts->bes, u"/C");
        }
    }
}

TEST_F(AnnotationToolsTest, ThinLinesBecomeOnePointAndAPageBoxAtOneInchStartsAtOneInch) {
    // The points are 96 pixels apart, which is 1 inch. The page box starts at 72 points, also 1
    // inch, so the record spans 1 to 2 while its own first point stays at 0.
    const std::vector<PixelPoint> pts = {{0, 10}, {96, 10}};
    NewAnnotationInputs in;
    in.linewidth = 0.5f;
    const InchScale sc = InchScaleOf(doc(), 3, 100, 96);
    ASSERT_GT(CreatePolyLine(doc(), 3, 13, false, pts, sc, in), 0);
    const TComment& r = Last(3);
    // A width of 0.5 is raised to 1 when the record is made.
    EXPECT_EQ(r.lw, 1);
    EXPECT_FLOAT_EQ(r.x1, 1);
    EXPECT_FLOAT_EQ(ListsOf(r).ink[0].x, 0);
    EXPECT_FLOAT_EQ(r.x2, 2);
}

TEST_F(AnnotationToolsTest, TheSavedFileHoldsTheNewAnnotations) {
    Pick("AnnotationsFormsAddformfield1");
    Run("press 100 300\nrelease 100 300");
    Pick("AnnotationsFormsRectangle1");
    Run("press 100 200\nmove 150 150\nrelease 200 100");
    Pick("AnnotationsFormsAddcheckbox1");
    Run("press 300 300\nrelease 300 300");
    const std::filesystem::path out = folder.path() / "saved.pdf";
    ASSERT_EQ(SavePDFNEW(doc(), out.string()), 1);
    const auto check = RunProcess({"qpdf", "--check", out.string()}, std::chrono::seconds(60));
    // The save above is still checked on a machine without qpdf. Only the reading of the file is
    // skipped.
    if (!check.started) GTEST_SKIP() << "qpdf missing";
    EXPECT_TRUE(check.Exited(0)) << check.out;
    const auto r = RunProcess({"qpdf", "--json=2", "--json-key=qpdf", out.string()}, std::chrono::seconds(60));
    ASSERT_TRUE(r.Exited(0)) << r.out;
    const auto json = ParseJson(r.out);
    ASSERT_TRUE(json);
    std::map<std::string, const integration::JsonValue*> bySubtype;
    const integration::JsonValue* qpdf = json->Get("qpdf");
    ASSERT_TRUE(qpdf && qpdf->items.size() == 2u);
    // In this JSON form the first item of the list describes the file and the second holds the
    // objects by their number.
    for (const auto& [key, object] : qpdf->items[1].members) {
        const integration::JsonValue* value_ = object.Get("value");
        // Streams have no "value" entry, and some values are not dictionaries. Both are passed
        // over before /Subtype is asked for.
        if (!value_ || !value_->IsObject()) continue;
        const integration::JsonValue& value = *value_;
        const integration::JsonValue* sub = value.Get("/Subtype");
        if (sub && sub->IsString() && (sub->text == "/Widget" || sub->text == "/Square")) {
            const integration::JsonValue* ft = value.Get("/FT");
            // The field type is added to the subtype, so the text field is found as /Widget/Tx and
            // the check box as /Widget/Btn, while the square has no type and stays /Square. The
            // pointers lead into the parsed JSON and are valid only while it lives.
            bySubtype[sub->text + (ft && ft->IsString() ? ft->text : "")] = &value;
        }
    }
    ASSERT_TRUE(bySubtype.count("/Square")) << r.out.substr(0, 2000);
    ASSERT_TRUE(bySubtype.count("/Widget/Tx"));
    ASSERT_TRUE(bySubtype.count("/Widget/Btn"));
    const integration::JsonValue* square = bySubtype["/Square"];
    EXPECT_EQ(square->Get("/F")->number, 4);
    const integration::JsonValue* rect = square->Get("/Rect");
    ASSERT_TRUE(rect && rect->items.size() == 4u);
    // From (100, 100) to (200, 200) points, within a pixel.
    EXPECT_NEAR(rect->items[0].number, 100, 1);
    EXPECT_NEAR(rect->items[2].number, 200, 1);
}

}  // namespace
}  // namespace halvora
