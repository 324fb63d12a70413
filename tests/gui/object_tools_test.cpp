// The object tools on a small page, driven by presses and judged on the document: picture tools
// on overlapping pictures, text tools on overlapping runs, text-block tools, the graphics and text
// area tools, the context menu's choice, the hover marks and the stamps.
#include "app/new_picture.h"
#include "pdf/content/content_splice.h"
#include "edit/tools/add_text_preview.h"
#include "edit/tools/context_menu.h"
#include "edit/tools/picture_tools.h"
#include "edit/tools/stamp_tools.h"
#include "gui/creation_tools.h"
#include "gui/gui_test_support.h"
#include "gui/main_form.h"
#include "gui/page_context_menus.h"
#include "gui/page_view.h"
#include "gui/page_view_tools.h"
#include "gui/stamp_tool_commands.h"
#include "gui/stamps_menu.h"
#include "gui/tool_selection.h"
#include "model/document_state.h"
#include "pdf/file/classic_pdf_builder.h"
#include "platform/dib/dib_library.h"
#include "gui/tool_window_fixture.h"
#include "tools/gesture_script.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QImage>
#include <QMenu>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace halvora {
namespace {

using namespace halvora::testing;

// /Length counts the bytes of data alone; the newline put before endstream is not part of it. A
// std::string built with an explicit length can therefore carry any bytes through here.
std::string Stream(const std::string& dict, const std::string& data) {
    return "<< " + dict + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream";
}

// A 400 x 400 page: two overlapping runs at (50, 300) and (70, 300); a one-run block at
// (50, 100); two overlapping pictures (the second on top); an open line from (20, 40) to (80, 60)
// and a curve from (150, 100) to (210, 100) bulging up to y = 160.
std::string ObjectsPdf(const std::string& more = {}) {
    ClassicPdf pdf;
    // The extra operators go in front of the fixed ones, so whatever they draw comes first in
    // content order and shifts the indexes that Records gives: one more picture there makes the
    // picture at (200, 200) number 1 instead of 0.
    const std::string content = more +
        "BT /F1 20 Tf 50 300 Td (Hello) Tj ET\n"
        "BT /F1 20 Tf 70 300 Td (World) Tj ET\n"
        "BT /F1 12 Tf 50 100 Td (Block) Tj ET\n"
        "q 100 0 0 80 200 200 cm /Im1 Do Q\n"
        "q 100 0 0 80 240 230 cm /Im2 Do Q\n"
        "0 0 1 RG 1 w 20 40 m 80 60 l S\n"
        "150 100 m 150 180 210 180 210 100 c S\n";
    pdf.Obj(1, "<< /Type /Catalog /Pages 2 0 R >>");
    pdf.Obj(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    pdf.Obj(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 400 400] /Contents 4 0 R "
               "/Resources << /Font << /F1 5 0 R >> /XObject << /Im1 6 0 R /Im2 7 0 R >> >> >>");
    // The empty first argument leaves only /Length in the dictionary, so the content stands
    // unfiltered and can be searched as plain text.
    pdf.Obj(4, Stream("", content));
    pdf.Obj(5, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    const std::string dict = "/Type /XObject /Subtype /Image /Width 2 /Height 2 /ColorSpace /DeviceGray /BitsPerComponent 8";
    // Two by two pixels at one 8-bit gray sample each make 4 bytes, and the length is given so
    // that the string takes exactly these.
    pdf.Obj(6, Stream(dict, std::string("\x20\xe0\xe0\x20", 4)));
    pdf.Obj(7, Stream(dict, std::string("\x80\x40\x40\x80", 4)));
    // The table opens with the free entry 0 of generation 65535 that a classic cross-reference
    // table begins with. Rows 1 to 7 follow for the seven objects above; an object added there
    // needs its row here and a larger /Size, which is the highest number plus one.
    std::vector<XRefRow> rows = {{0, 'f', 0, 65535}};
    for (int i = 1; i <= 7; ++i) rows.push_back({i});
    pdf.StartXRef(pdf.XRef(rows, "<< /Size 8 /Root 1 0 R >>"));
    return pdf.text;
}

// Opens the page afresh for each test, so edits do not carry over from one test to the next. The
// tests drive the form with gesture scripts whose points are in page points counted from the
// bottom left, and then read the result back from the document's records or its content bytes.
class ObjectToolsTest : public ToolWindowTest {
protected:
    // A fatal failure in SetUp keeps the test body from running, so the tests may rely on an open
    // document.
    void SetUp() override { ASSERT_TRUE(OpenPdf(ObjectsPdf())); }
    // The records of page 1 of a kind, in content order.
    std::vector<const ttext*> Records(uint8_t kind) {
        // The pointers lead into doc().texte itself. An edit may change the records behind them,
        // so the tests copy out the numbers they need beforehand and fetch a new list afterwards.
        std::vector<const ttext*> out;
        for (const ttext& t : doc().texte) {
            // State markers share the array with the drawn objects and are left out, so that the
            // counts and positions mean visible objects only.
            if (t.page == 1 && t.objtyp == kind && !IsStateMarker(t)) out.push_back(&t);
        }
        return out;
    }
    std::vector<std::u16string> Texts() {
        std::vector<std::u16string> out;
        for (const ttext* t : Records(kObjText)) {
            if (t->textobj && !t->textobj->disptext.empty()) out.push_back(t->textobj->disptext);
        }
        return out;
    }
    CreationTools& tools() { return FormCreationTools(*form); }
};

TEST_F(ObjectToolsTest, PictureToolsTakeTheTopmostPictureAndCropTakesEveryOne) {
    Pick("Bildzoomen1");
    const std::vector<const ttext*> before = Records(kObjPicture);
    ASSERT_EQ(before.size(), 2u);
    // The widths are copied before the press, as the records themselves are what the tool changes.
    const float w1 = before[0]->matrix0[0], w2 = before[1]->matrix0[0];
    // Both pictures lie under (260, 250); the right button shrinks only the one on top.
    Run("press 260 250 right\nrelease 260 250 right");
    const std::vector<const ttext*> after = Records(kObjPicture);
    ASSERT_EQ(after.size(), 2u);
    EXPECT_FLOAT_EQ(after[0]->matrix0[0], w1);
    // One step of the tool is a factor of 1.1: the upper picture is 100 points wide, and 100 / 1.1
    // gives about 90.9.
    EXPECT_NEAR(after[1]->matrix0[0], w2 / 1.1, 0.5);

    std::vector<int32_t> cropped;
    // The crop step is replaced by one that only notes the index, so both pictures are still
    // there, uncropped, for the ordering checks that follow.
    tools().pictures().crop = [&cropped](int32_t index) { cropped.push_back(index); };
    Pick("CutPictureBtn");
    Run("press 260 250\nrelease 260 250");
    EXPECT_EQ(cropped.size(), 2u) << "one press crops both pictures under it";

    // Bring the lower picture to the top: its operators move behind the other's.
    Pick("PicturesBringtothetopremoveclipingpath1");
    const std::string c0 = Content();
    ASSERT_LT(c0.find("/Im1 Do"), c0.find("/Im2 Do"));
    // (210, 210) is left of and below the second picture's corner at (240, 230), so this press can
    // only mean the first picture, although it is the lower one.
    Run("press 210 210\nrelease 210 210");
    const std::string c1 = Content();
    EXPECT_GT(c1.find("/Im1 Do"), c1.find("/Im2 Do"));
    Pick("PicturesBringtothebackbehindthetext1");
    Run("press 210 210\nrelease 210 210");
    const std::string c2 = Content();
    // Behind the text means drawn before it: the picture's operators now stand ahead of the first
    // BT in the stream.
    EXPECT_LT(c2.find("/Im1 Do"), c2.find("BT"));
}

TEST_F(ObjectToolsTest, CroppingAPictureShownTwiceGivesThisPlacementAPictureOfItsOwn) {
    // Im1 is shown a second time, small, in the top-right corner.
    ASSERT_TRUE(OpenPdf(ObjectsPdf("q 20 0 0 16 350 350 cm /Im1 Do Q\n")));
    // The corner placement was written first, so it is pics[0]; pics[1] is the same picture at
    // (200, 200) and pics[2] is the other one.
    const std::vector<const ttext*> pics = Records(kObjPicture);
    ASSERT_EQ(pics.size(), 3u);
    const int32_t shared = pics[0]->bildnr;
    ASSERT_EQ(pics[1]->bildnr, shared);
    // CropPictureObject wants the position in texte, where all kinds of objects are mixed, not the
    // position among the pictures. The record is found again by its address.
    int32_t index = -1;
    for (size_t i = 0; i < doc().texte.count; ++i) {
        if (&doc().texte[i] == pics[1]) index = static_cast<int32_t>(i);
    }
    // The left column of the 2 x 2 picture placed at (200, 200).
    const auto own = [this](dib picture) -> std::optional<uint32_t> {
        return AddPictureRecordFor(doc(), std::move(picture), "Crop", std::nullopt);
    };
    // The edges of the rectangle are counted in: columns 0 to 0 are one column, rows 0 to 1 are
    // both rows.
    ASSERT_TRUE(CropPictureObject(doc(), index, TRect{0, 0, 0, 1}, own));
    const std::vector<const ttext*> now = Records(kObjPicture);
    ASSERT_EQ(now.size(), 3u);
    EXPECT_EQ(now[0]->bildnr, shared) << "the corner placement keeps its picture";
    EXPECT_NE(now[1]->bildnr, shared);
    EXPECT_EQ(doc().pictures.bilder[static_cast<size_t>(shared)].width, 2);
    // Half as wide, at the same place.
    EXPECT_NEAR(now[1]->matrix0[0], 50, 0.5);
    EXPECT_NEAR(now[1]->matrix0[4], 200, 0.5);
    EXPECT_NEAR(now[1]->matrix0[3], 80, 0.5);
}

TEST_F(ObjectToolsTest, PictureMoveShiftsThePictureByTheDrag) {
    Pick("Bildverschieben1");
    const size_t states = UndoStates();
    // 48 pixels right and 24 down are 36 points right and 18 down.
    Run("move 220 210\npress 220 210\nmove @ 10 -5\nrelease @ 36 -18");
    // The whole drag is one undo state, however many moves it has.
    EXPECT_EQ(UndoStates(), states + 1);
    const std::vector<const ttext*> pics = Records(kObjPicture);
    ASSERT_EQ(pics.size(), 2u);
    // The picture started at (200, 200): 200 + 36 = 236 and 200 - 18 = 182.
    EXPECT_NEAR(pics[0]->matrix0[4], 236, 1);
    EXPECT_NEAR(pics[0]->matrix0[5], 182, 1);
}

TEST_F(ObjectToolsTest, TextDeleteTakesBothRunsAndMoveTheEarlierOne) {
    Pick("TextMove1");
    // At 20 points "Hello" reaches from 50 to about 95 and "World" from 70 to about 122, so x = 80
    // lies on both runs and the tool has to choose.
    Run("press 80 305\nmove @ 10 0\nrelease @ 30 0");
    const auto startOf = [this](std::u16string_view text) {
        for (const ttext* t : Records(kObjText)) {
            if (t->textobj && t->textobj->disptext == text) return t->textobj->matrix2[4];
        }
        // No run starts at -1, so a text that has gone missing fails the comparisons below instead
        // of passing by chance.
        return -1.0f;
    };
    EXPECT_NEAR(startOf(u"Hello"), 80, 1) << "the earlier run moved by 30 points";
    EXPECT_NEAR(startOf(u"World"), 70, 0.01);

    Pick("Textlschen1");
    // After the move "Hello" starts at 80 and "World" still at 70, so x = 82 is again on both, and
    // this tool takes the two of them.
    Run("press 82 305\nrelease 82 305");
    const std::vector<std::u16string> left = Texts();
    EXPECT_EQ(std::find(left.begin(), left.end(), u"Hello"), left.end());
    EXPECT_EQ(std::find(left.begin(), left.end(), u"World"), left.end());
    EXPECT_NE(std::find(left.begin(), left.end(), u"Block"), left.end());
}

TEST_F(ObjectToolsTest, MarkupToolsMarkTheTextTheDragCrosses) {
    struct Case {
        const char* tool;
        int32_t kind;
    } cases[] = {{"Hervorheben1", 5}, {"Durchstreichen1", 4}, {"Unterstreichen1", 6}};
    TDynaArray<TComment>& comments = doc().pages[0].comments;
    // Markup is kept in the page's comments and not in its content, so these bytes must be the
    // same after all the marking below.
    const std::string content = Content();
    for (const Case& c : cases) {
        Pick(c.tool);
        const uint32_t before = comments.count;
        const size_t states = UndoStates();
        // Across "Block" (12 points, from x = 50 on the line y = 100) and beyond its end.
        Run("press 48 104\nmove 70 104\nmove 95 104\nrelease 95 104");
        ASSERT_EQ(comments.count, before + 1) << c.tool;
        const TComment& r = comments[comments.count - 1];
        EXPECT_EQ(r.kind, c.kind) << c.tool;
        ASSERT_GE(r.quads.count, 1u) << c.tool;
        // The limits start beyond any page, so the first quad replaces all four and the result
        // spans all the quads together.
        float left = 1e9f, right = -1e9f, top = 1e9f, bottom = -1e9f;
        for (const TTextMark& q : r.quads) {
            left = std::min(left, q.x1);
            right = std::max(right, q.x2);
            top = std::min(top, q.y1);
            bottom = std::max(bottom, q.y4);
        }
        // The word's characters and no more: the line of "Hello World" is not touched.
        EXPECT_NEAR(left, 50.0 / 72, 0.03) << c.tool;
        // "Block" is about 29 points wide at 12 points, so it ends near x = 79. The drag went on
        // to 95, which must not widen the mark.
        EXPECT_GT(right, 75.0 / 72) << c.tool;
        EXPECT_LT(right, 85.0 / 72) << c.tool;
        EXPECT_LT(top, 300.0 / 72) << c.tool;
        EXPECT_GT(bottom, 295.0 / 72) << c.tool;
        EXPECT_GT(top, 285.0 / 72) << c.tool;
        EXPECT_EQ(UndoStates(), states + 1) << c.tool;
        EXPECT_FALSE(form->view().marking.textmarking) << c.tool;
    }
    // A drag over empty paper makes nothing, also right after a marking that did.
    const uint32_t before = comments.count;
    Run("press 300 30\nmove 350 30\nrelease 350 30");
    EXPECT_EQ(comments.count, before);
    // Escape drops a marking under way.
    Run("press 48 104\nmove 90 104\nkey Escape\nrelease 90 104");
    EXPECT_EQ(comments.count, before);
    EXPECT_EQ(Content(), content);
}

TEST_F(ObjectToolsTest, AddTextBandSnapsToTextNearbyUnlessAltIsHeld) {
    const ttext* block = nullptr;
    for (const ttext* t : Records(kObjText)) {
        if (t->textobj && t->textobj->disptext == u"Block") block = t;
    }
    ASSERT_NE(block, nullptr);
    // The reach of the snap is measured on the page, not on the screen. An offset of 10 pixels is
    // 7.5 points at zoom 100 and too far, but 3.75 points at zoom 200 and near enough. Shift holds
    // the band free just as Alt does.
    struct Case {
        double zoom;
        int32_t dx, dy;
        bool shift, alt;
        bool snapped;
    } cases[] = {
        {100, 4, 5, false, false, true},   {100, 4, 5, false, true, false}, {100, 4, 5, true, false, false},
        {100, 10, 10, false, false, false}, {200, 10, 10, false, false, true},
    };
    for (const Case& c : cases) {
        // Pixels per point at 96 dpi: 4/3 at zoom 100, which makes the page 533 pixels wide, and
        // 8/3 at zoom 200, which makes it 1067.
        const double k = c.zoom / 100 * 96 / 72;
        AddTextPreviewInputs in;
        in.page = 1;
        in.W = in.H = static_cast<int32_t>(std::lround(400 * k));
        in.zoom = c.zoom;
        in.fontsize = 12;
        // The origin of "Block" in view pixels. Page y runs up and view y runs down, so the height
        // is taken off the bottom edge.
        const double ox = block->xp * k, oy = in.H - (block->yp - block->hoch) * k;
        in.X = static_cast<int32_t>(std::lround(ox)) + c.dx;
        in.Y = static_cast<int32_t>(std::lround(oy)) + c.dy;
        in.shift = c.shift;
        in.alt = c.alt;
        const AddTextPreviewBand b = AddTextPreviewOf(doc(), in);
        // A snapped band sits on the rounded origin of the text, whatever the offset was; a free
        // one sits exactly at the pointer.
        const QPointF expected = c.snapped ? QPointF(std::nearbyint(ox), std::nearbyint(oy)) : QPointF(in.X, in.Y);
        EXPECT_EQ(b.at, expected) << c.zoom << " " << c.dx;
        // Guides are there only when something was snapped to.
        EXPECT_EQ(b.guides.empty(), !c.snapped) << c.zoom << " " << c.dx;
        // The band stands on the baseline, one font height high, and runs to the right.
        EXPECT_EQ(b.top, b.at + QPointF(0, std::nearbyint(-12 * k)));
        EXPECT_EQ(b.band[3], b.at);
        EXPECT_GT(b.band[2].x(), in.W);
    }
    // Turned by 90 degrees the band runs up from the pointer.
    AddTextPreviewInputs up;
    up.page = 1;
    up.X = up.Y = 200;
    up.W = up.H = 533;
    up.alt = true;
    up.angle = 90;
    const AddTextPreviewBand b = AddTextPreviewOf(doc(), up);
    // With the baseline running up, the top of the letters points left, by 12 points or 16 pixels.
    // The far end lies 1066 pixels up, twice the page's 533. Font size and zoom are the defaults
    // of the inputs here.
    EXPECT_NEAR(b.top.x(), 200 - 16, 1e-9);
    EXPECT_NEAR(b.band[2].y(), 200 - 1066, 1e-9);

    // On the page view the band follows the pointer with the hint; the page picture stays.
    Pick("TextAusgeben1");
    // copy() makes an image with pixels of its own, so later painting in the view cannot alter
    // what it is compared with.
    const QImage page = form->view().picture().copy();
    Run("move 200 200");
    const CreationPreview c = tools().Preview();
    EXPECT_EQ(c.page, 1);
    ASSERT_TRUE(c.text);
    EXPECT_EQ(c.text->text.toStdU16String(), doc().translation.LanguageMessage(50));
    EXPECT_EQ(form->view().picture(), page);
}

TEST_F(ObjectToolsTest, ACancelledReplaceLeavesTheBytes) {
    Pick("TextReplacetext1");
    const std::string before = Content();
    // The answer is laid ready before the press, because the press is what brings up the question.
    // x = 55 lies on "Hello" alone, as "World" starts at 70.
    Run("answer cancel\npress 55 305\nrelease 55 305");
    EXPECT_EQ(Content(), before);
}

TEST_F(ObjectToolsTest, TextBlocksAreDeletedAndSized) {
    Pick("Textblockzoomen1");
    const std::string before = Content();
    Run("press 60 104\nrelease 60 104");
    EXPECT_NE(Content(), before);
    // The left button enlarges by the factor 1.1, which is written into the content with four
    // decimals.
    EXPECT_NE(Content().find(" 1.1000"), std::string::npos) << Content();
    Pick("Textblocklschen1");
    Run("press 60 104\nrelease 60 104");
    const std::vector<std::u16string> left = Texts();
    EXPECT_EQ(std::find(left.begin(), left.end(), u"Block"), left.end());
    EXPECT_NE(std::find(left.begin(), left.end(), u"Hello"), left.end());
}

TEST_F(ObjectToolsTest, GraphicsAreaDeleteMeasuresPathsByTheirEnds) {
    struct Case {
        const char* area;  // two corners
        bool surround;
        bool line, curve;  // what is left
    } cases[] = {
        // The area crosses the line: taken unless it must be surrounded.
        {"press 25 35\nrelease 25 35\npress 50 55\nrelease 50 55", false, false, true},
        {"press 25 35\nrelease 25 35\npress 50 55\nrelease 50 55", true, true, true},
        // Both ends of the curve lie inside; its bulge does not count.
        {"press 140 90\nrelease 140 90\npress 220 120\nrelease 220 120", true, true, false},
    };
    for (const Case& c : cases) {
        // The option outlasts a case, so it is set either way each time instead of being left as
        // the last case had it.
        Run("option SelectiontypeSelectionneedstosurroundobject1 " + std::string(c.surround ? "on" : "off"));
        Pick("GraphicsDeletearea1");
        Run(c.area);
        // The paths are told apart by their ends: the line ends at (80, 60), the curve at x = 210.
        // Points that draw nothing are passed over, as they only move the pen.
        bool line = false, curve = false;
        for (const ttext* t : Records(kObjPath)) {
            // A deleted path is left unpainted ("n").
            if (!t->stroke && t->fill == 0) continue;
            for (const TPathPoint& pt : t->path) {
                if (!pt.draws) continue;
                line |= std::abs(pt.endx - 80) < 0.1f && std::abs(pt.endy - 60) < 0.1f;
                curve |= pt.curve && std::abs(pt.endx - 210) < 0.1f;
            }
        }
        EXPECT_EQ(line, c.line) << c.area << (c.surround ? " surround" : "");
        EXPECT_EQ(curve, c.curve) << c.area << (c.surround ? " surround" : "");
        // Undo brings back the path that was taken, so the next case finds both line and curve
        // again.
        Run("key Z ctrl");
    }
}

TEST_F(ObjectToolsTest, TextAreaDeleteAndAreaMoveInThreePresses) {
    Pick("TextDeletearea1");
    Run("press 40 95\nrelease 40 95\npress 100 120\nrelease 100 120");
    std::vector<std::u16string> left = Texts();
    EXPECT_EQ(std::find(left.begin(), left.end(), u"Block"), left.end());
    EXPECT_NE(std::find(left.begin(), left.end(), u"Hello"), left.end());

    Pick("Redaction");
    // The area ends at x = 60 and "Hello" runs to about 95, so part of the run may remain. The
    // check is therefore that no run still reads "Hello" in full, not that the run is gone.
    Run("press 40 290\nrelease 40 290\npress 60 330\nrelease 60 330");
    left = Texts();
    EXPECT_TRUE(std::none_of(left.begin(), left.end(), [](const std::u16string& t) { return t == u"Hello"; }))
        << "the redaction takes the characters under the area";

    Pick("GraphicsMovearea1");
    const size_t states = UndoStates();
    // The first two presses give the corners of the area, and the third starts the drag that moves
    // what was caught. The three together add one undo state.
    Run("press 10 30\nrelease 10 30\npress 90 70\nrelease 90 70\nmove 50 50\npress 50 50\nmove @ 10 0\nrelease @ 30 0");
    EXPECT_EQ(UndoStates(), states + 1);
    bool moved = false;
    for (const ttext* t : Records(kObjPath)) {
        for (const TPathPoint& pt : t->path) moved |= pt.draws && std::abs(pt.endx - 110) < 1 && std::abs(pt.endy - 60) < 1;
    }
    EXPECT_TRUE(moved) << "the line's end went from (80, 60) to (110, 60)";
}

TEST_F(ObjectToolsTest, ChangeAreaSetsTheLineWidthOfThePathsItTakes) {
    TChangeGraphicsForm& change = tools().changeForm();
    // The values are put into the form beforehand; the script's "answer ok" then accepts them as
    // they stand.
    change.SetLineWidthCheck->setChecked(true);
    change.LineWidthEd->setValue(3);
    Pick("GraphicsChangearea1");
    const size_t states = UndoStates();
    Run("answer ok\npress 10 30\nrelease 10 30\npress 90 70\nrelease 90 70");
    EXPECT_EQ(UndoStates(), states + 1);
    // Both flags start false, so a path that has vanished fails the test as surely as one with the
    // wrong width.
    bool wide = false, thin = false;
    for (const ttext* t : Records(kObjPath)) {
        for (const TPathPoint& pt : t->path) {
            if (!pt.draws) continue;
            if (std::abs(pt.endx - 80) < 0.1f) wide |= std::abs(pt.style->linewidth - 3) < 0.01f;
            if (pt.curve) thin |= std::abs(pt.style->linewidth - 1) < 0.01f;
        }
    }
    EXPECT_TRUE(wide) << "the line in the area is 3 points wide";
    EXPECT_TRUE(thin) << "the curve outside keeps its width";
}

TEST_F(ObjectToolsTest, TheRightButtonOpensTheMenuOfWhatLiesThere) {
    auto* menus = form->findChild<PageContextMenus*>("PageContextMenus");
    ASSERT_NE(menus, nullptr);
    struct Case {
        // (50, 50) is exactly on the line: halfway from x = 20 to 80 it is halfway from y = 40 to
        // 60.
        const char* press;
        ContextMenuKind kind;
    } cases[] = {{"260 250", ContextMenuKind::Picture}, {"55 305", ContextMenuKind::Text},
                 {"50 50", ContextMenuKind::Vector}, {"350 30", ContextMenuKind::NoObject}};
    for (const Case& c : cases) {
        Run(std::string("press ") + c.press + " right\nrelease " + c.press + " right");
        ContextMenuKind shown = ContextMenuKind::None;
        // The Objects menu is asked as well, although no case expects it, so that its opening by
        // mistake is noticed. Each menu found open is hidden, or it would still count as shown in
        // the next case.
        for (const ContextMenuKind k : {ContextMenuKind::Picture, ContextMenuKind::Text, ContextMenuKind::Vector,
                                        ContextMenuKind::NoObject, ContextMenuKind::Objects}) {
            if (QMenu* m = menus->MenuOf(k); m && m->isVisible()) {
                shown = k;
                m->hide();
            }
        }
        EXPECT_EQ(shown, c.kind) << c.press;
    }
    // The picture on top gets the menu: its index is recorded for the menu's commands.
    Run("press 260 250 right\nrelease 260 250 right");
    menus->MenuOf(ContextMenuKind::Picture)->hide();
    const int32_t obj = form->tools().state().popupobjnr;
    ASSERT_GE(obj, 0);
    // The lower picture starts at x = 200 and the upper at 240, so any other value than 200 rules
    // out the lower one.
    EXPECT_NE(doc().texte[static_cast<size_t>(obj)].matrix0[4], 200);

    // A right press while a rectangle waits for its second corner only drops the rectangle.
    Pick("AddVektorBtn");
    // The right press at (300, 300) is on the second picture, where it would otherwise open the
    // picture menu. Dropping the rectangle uses up the press.
    Run("tool ToolButton4\npress 100 100\nrelease 100 100\npress 300 300 right\nrelease 300 300 right");
    EXPECT_EQ(form->pageTools().gestures().state.addpicmode, 0);
    for (const ContextMenuKind k : {ContextMenuKind::Picture, ContextMenuKind::Text, ContextMenuKind::Vector,
                                    ContextMenuKind::NoObject}) {
        EXPECT_FALSE(menus->MenuOf(k)->isVisible());
    }
}

TEST_F(ObjectToolsTest, HoverMarksTheTopmostPictureAndTheEarliestRun) {
    Pick("Bildlschen1");
    Run("move 260 250");
    std::vector<const ttext*> pics = Records(kObjPicture);
    ASSERT_EQ(pics.size(), 2u);
    EXPECT_FALSE(pics[0]->highlighted);
    EXPECT_TRUE(pics[1]->highlighted);
    EXPECT_EQ(tools().Preview().marks.size(), 1u);
    Pick("Textlschen1");
    // x = 82 is on both runs. Pictures are marked from the top of the stack, but of text runs the
    // earlier one is marked, in line with what the move tool picks.
    Run("move 82 305");
    const std::vector<const ttext*> runs = Records(kObjText);
    ASSERT_GE(runs.size(), 2u);
    EXPECT_TRUE(runs[0]->highlighted);
    EXPECT_FALSE(runs[1]->highlighted);
    // The Selection tool marks nothing.
    Pick("Selection1");
    Run("move 260 250");
    EXPECT_TRUE(tools().hover().quads.empty());
    Pick("Zeiger1Btn");
    Run("move 260 250");
    EXPECT_EQ(tools().hover().quads.size(), 1u);

    // Deleted through the picture's menu, the picture takes its hover mark with it.
    Run("press 260 250 right\nrelease 260 250 right");
    QMenu* menu = form->findChild<QMenu*>("PicPopupMenu");
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(menu->isVisible());
    // The open menu is put away and its command triggered directly. The command goes by the object
    // recorded at the right press, so it does not need the menu on screen.
    menu->hide();
    for (QAction* a : menu->actions())
        if (a->text() == "Delete") a->trigger();
    EXPECT_EQ(Records(kObjPicture).size(), 1u);
    // The quads are kept apart from the records, so they have to be cleared along with the picture
    // or they would go on outlining empty paper.
    EXPECT_TRUE(tools().hover().quads.empty());
    EXPECT_TRUE(tools().Preview().marks.empty());
}

TEST_F(ObjectToolsTest, StampsWriteTheDateAndPlacePicturesOnce) {
    auto* stamps = form->findChild<StampToolCommands*>("StampToolCommands");
    ASSERT_NE(stamps, nullptr);
    // A fixed date keeps the stamp's text independent of the day the test runs.
    stamps->today = "15.12.2026";
    // The placeholder is replaced wherever it stands, in small or capital letters. With the last
    // argument true, a text without one gets the date on a new line.
    EXPECT_EQ(WithDate(u"Paid [date], [DATE]", u"15.12.2026", false), u"Paid 15.12.2026, 15.12.2026");
    EXPECT_EQ(WithDate(u"Paid", u"1.1.2027", true), u"Paid\n1.1.2027");

    // A picture stamp clicked twice: one picture record, two placements.
    auto* menu = form->findChild<StampsMenu*>();
    ASSERT_NE(menu, nullptr);
    PictureStampValues v;
    newdib(v.picture, 4, 4, 24);
    // The pixels are checked before v is moved into the menu; after that v no longer holds the
    // stamp.
    ASSERT_NE(v.picture.poi, nullptr);
    v.width = 1;
    v.height = 0.5;
    menu->AddPictureStamp(std::move(v));
    // The new stamp's action is the last in the list, and triggering it arms the stamp as a click
    // in the menu would.
    menu->stampActions().back()->trigger();
    // Page 1 is scrolled to and painted before the picture is copied, so the comparison further
    // down starts from a finished drawing.
    doc().view.pageed = 1;
    form->view().SetScrollposToPage();
    form->view().PaintBox1Paint();
    QApplication::processEvents();
    // The picture follows the pointer at its size (1 x 0.5 inches at 96 dpi), over the unchanged
    // page picture.
    const QImage page = form->view().picture().copy();
    Run("move 50 380");
    const CreationPreview preview = tools().Preview();
    ASSERT_TRUE(preview.picture);
    EXPECT_EQ(preview.picture->at.size(), QSize(96, 48));
    // The image keeps its own 4 x 4 pixels and only the target rectangle has the stamp's size.
    EXPECT_EQ(preview.picture->image.size(), QSize(4, 4));
    EXPECT_EQ(form->view().picture(), page);
    const uint32_t pictures = doc().pictures.bilder.count;
    const size_t placed = Records(kObjPicture).size();
    Run("press 50 380\nrelease 50 380\npress 150 380\nrelease 150 380");
    EXPECT_EQ(doc().pictures.bilder.count, pictures + 1);
    const std::vector<const ttext*> now = Records(kObjPicture);
    ASSERT_EQ(now.size(), placed + 2);
    EXPECT_EQ(now[now.size() - 1]->bildnr, now[now.size() - 2]->bildnr);
    // The stamp's 1 x 0.5 inches are 72 x 36 points on the page.
    EXPECT_NEAR(now.back()->matrix0[0], 72, 1);
    EXPECT_NEAR(now.back()->matrix0[3], 36, 1);
    // Takes away the stored stamps so that a later test does not start with this one. remove()
    // accepts a file that is not there, but XDG_DATA_HOME must be set, as the path is built from
    // it.
    std::filesystem::remove(std::filesystem::path(std::getenv("XDG_DATA_HOME")) / "Vorlund" / "Halvora 3" / "zorstamps.dat");
}


// Pictures dropped on the page view land on the current page cascaded 30 view pixels apart from
// 40 pixels right of and below its top-left corner, 3 inches on their long side; a PDF file
// dropped among them adds its pages, and other files are passed over.
TEST_F(ObjectToolsTest, DroppedPicturesLandCascadedOnTheCurrentPage) {
    const auto picture = [this](const char* name, int w, int h) {
        QImage image(w, h, QImage::Format_RGB32);
        image.fill(Qt::red);
        const std::filesystem::path p = folder.path() / name;
        EXPECT_TRUE(image.save(QString::fromStdString(p.string())));
        return p.string();
    };
    const std::string wide = picture("wide.png", 200, 100), tall = picture("tall.png", 100, 200);
    const std::filesystem::path more = folder.path() / "more.pdf";
    // The unnamed stream is closed at the end of the statement, so the file is complete on disk
    // before it is dropped. The same goes for the notes.
    std::ofstream(more, std::ios::binary) << ObjectsPdf();
    const std::filesystem::path notes = folder.path() / "notes.txt";
    std::ofstream(notes) << "notes";
    const size_t placed = Records(kObjPicture).size();
    const uint32_t pictures = doc().pictures.bilder.count;

    // The PDF stands between the two pictures on purpose of the cascade check: it takes up a place
    // of its own, so "tall" is two steps of 30 pixels from "wide", not one.
    form->DropFiles({wide, more.string(), tall, notes.string()});
    EXPECT_EQ(doc().pages.count, 2u);
    // The two dropped pictures and the appended page's two.
    EXPECT_EQ(doc().pictures.bilder.count, pictures + 4);
    EXPECT_TRUE(doc().flags.modifieddocument);
    // Records looks at page 1 only, so the pictures of the appended page stay out of the counts
    // below.
    ShowPage(1);
    const std::vector<const ttext*> now = Records(kObjPicture);
    ASSERT_EQ(now.size(), placed + 2);
    const ttext& first = *now[placed];  // the first dropped file: 40 pixels in
    const ttext& third = *now[placed + 1];  // the third: 100 pixels in
    // The long side is 3 inches or 216 points, and the 2 to 1 shape gives 108 for the other.
    EXPECT_NEAR(first.matrix0[0], 216, 0.5);
    EXPECT_NEAR(first.matrix0[3], 108, 0.5);
    EXPECT_NEAR(third.matrix0[0], 108, 0.5);
    EXPECT_NEAR(third.matrix0[3], 216, 0.5);
    // How many points a pixel makes depends on the zoom of the view, so the step is taken from the
    // result and the 40-pixel margin is worked out from it.
    const double step = third.matrix0[4] - first.matrix0[4];  // 60 pixels in points
    EXPECT_GT(step, 0);
    EXPECT_NEAR(first.matrix0[4], step * 40 / 60, 0.5);
    // The bottom edges lie 3 inches below the cascade points.
    EXPECT_NEAR(first.matrix0[5] - third.matrix0[5], step, 0.5);
    // Each picture stands at the foot of a square of 216 points hung from its cascade point. The
    // wide one is only 108 high, yet its bottom edge is 216 below that point, like the tall one's.
    EXPECT_NEAR(400 - first.matrix0[5], step * 40 / 60 + 216, 2);
    EXPECT_NE(Content().find(" cm"), std::string::npos);
}

}  // namespace
}  // namespace halvora
