// The bytes that the transform writers, the colour operators and the text mover write.
#include "pdf/content/colour_command.h"
#include "pdf/content/content_splice.h"
#include "edit/objects/inplace_picture.h"
#include "edit/objects/text_position.h"
#include "edit/objects/transform_writers.h"
#include "edit_fixture.h"

#include <gtest/gtest.h>

#include <span>
#include <string>
#include <vector>

namespace halvora {
namespace {

using testing::EditFixture;

// The writers print zero with eighteen decimals, and the expected strings below are compared byte
// for byte, so this spelling must match exactly. Operands written as a plain 0 are spelled out in
// the expected texts instead.
const std::string kZero = "0.000000000000000000";

// Linear search that gives the first entry of the kind on the page, as a zero-based index into
// doc.texte, or -1 when there is none. Text entries count only if they carry a text object with a
// non-empty disptext, so other text entries are passed over. Check for -1 before casting to
// size_t, since the cast turns it into a huge index.
int32_t IndexOf(DocumentState& doc, uint8_t kind, int32_t page = 1) {
    for (size_t i = 0; i < doc.texte.count; ++i) {
        const ttext& t = doc.texte[i];
        if (t.page == page && t.objtyp == kind && (kind != kObjText || (t.textobj && !t.textobj->disptext.empty())))
            return static_cast<int32_t>(i);
    }
    return -1;
}

TEST(TransformWriters, PictureMovedTenRightTwentyDown) {
    EditFixture f({"q 256 0 0 128 50 60 cm /Im1 Do Q"});
    DocumentState& doc = f.doc();
    doc.interp.screendpi = 72;  // one view pixel is one point
    const int32_t i = IndexOf(doc, kObjPicture);
    ASSERT_GE(i, 0);
    const ttext& pic = doc.texte[static_cast<size_t>(i)];
    DragFields d;
    // The drag fields number objects from one, hence the added one to the zero-based index.
    d.dragdibnr = i + 1;
    d.dragpicstartpos = pic.streampos;
    d.dragpicendpos = pic.streamend + 1;
    d.dragpicstartx = 10;
    d.dragpicstarty = 20;
    ASSERT_TRUE(SetPicBlockDragNow(doc, d, true));
    // The last cm applies to the picture first: scale by 256 and 128, shift by 10 and -20, then
    // scale by 1/256 = 0.00390625 and 1/128 = 0.0078125. That inverse cancels the scale of the
    // original matrix still in force, leaving only its offset, so the origin becomes 50 + 10 = 60
    // and 60 - 20 = 40. View y runs downwards and page y upwards, which is why a drag of 20 is
    // written as -20.
    EXPECT_EQ(f.Content(), "q 256 0 0 128 50 60 cm  q\r"
                           "0.003906250000000000 " + kZero + " " + kZero + " 0.007812500000000000 " + kZero + " " +
                               kZero + " cm\r\n"
                               "1.000000000000000000 0 0 1.000000000000000000 10.000000000000000000 "
                               "-20.000000000000000000 cm\r\n"
                               "256.000000000000000000 " + kZero + " " + kZero +
                               " 128.000000000000000000 0 0 cm\r\n/Im1 Do Q\r Q\n");
    // The added operators can shift the entries, so the picture is looked up again instead of
    // reusing the earlier index or reference.
    const int32_t after = IndexOf(doc, kObjPicture);
    ASSERT_GE(after, 0);
    const TMatrixx& m = doc.texte[static_cast<size_t>(after)].matrix0;
    EXPECT_NEAR(m[4], 60, 0.01);
    EXPECT_NEAR(m[5], 40, 0.01);
    EXPECT_NEAR(m[0], 256, 0.01);
    EXPECT_NEAR(m[3], 128, 0.01);
}

TEST(TransformWriters, PictureTurnedAboutItsMiddleKeepsTheMiddle) {
    EditFixture f({"q 100 0 0 50 20 30 cm /Im1 Do Q"});
    DocumentState& doc = f.doc();
    const int32_t i = IndexOf(doc, kObjPicture);
    const ttext& pic = doc.texte[static_cast<size_t>(i)];
    DragFields d;
    d.dragdibnr = i + 1;
    d.dragpicstartpos = pic.streampos;
    d.dragpicendpos = pic.streamend + 1;
    // The 100 x 50 picture at (20, 30) has its middle at (20 + 50, 30 + 25) = (70, 55). A quarter
    // turn swaps the sides of the bounding box to 50 x 100, so the corner must move to (45, 5) for
    // the middle to stay.
    ASSERT_TRUE(SetPictureRotation(doc, d, 90, true, false, 0, 0));
    const ttext& turned = doc.texte[static_cast<size_t>(IndexOf(doc, kObjPicture))];
    EXPECT_NEAR(turned.xp + turned.xw / 2, 70, 0.01);
    EXPECT_NEAR(turned.yp + turned.yh / 2, 55, 0.01);
    EXPECT_NEAR(turned.xw, 50, 0.01);
    EXPECT_NEAR(turned.yh, 100, 0.01);
}

TEST(InplacePicture, SizeStepsAndNewPosition) {
    EditFixture f({"q 100 0 0 50 20 30 cm /Im1 Do Q"});
    DocumentState& doc = f.doc();
    doc.interp.screendpi = 72;
    // Each click rewrites the content, so the index is fetched anew for the next one. The width
    // goes from 100 to 110 and then to 100.1, the height from 50 to 55 and then to 50.05.
    ASSERT_TRUE(ZoomPicinClick(doc, IndexOf(doc, kObjPicture)));
    ASSERT_TRUE(ZoomPicOutClick(doc, IndexOf(doc, kObjPicture)));
    // 1.10 times 0.91: back only up to the two-decimal factors.
    const TMatrixx& m = doc.texte[static_cast<size_t>(IndexOf(doc, kObjPicture))].matrix0;
    EXPECT_NEAR(m[0], 100.1, 1e-3);
    EXPECT_NEAR(m[3], 50.05, 1e-3);
    // One inch from the left, one inch below the top of the 200-point page, at its size.
    EditFixture g({"q 100 0 0 50 20 30 cm /Im1 Do Q"});
    g.doc().interp.screendpi = 72;
    // One inch is 72 points, so the matrix origin lands at x = 72 and y = 200 - 72 = 128. The
    // distance from the top is measured to that origin, the picture's lower edge, without taking
    // off its height of 50.
    ASSERT_TRUE(PosPicClick(g.doc(), IndexOf(g.doc(), kObjPicture), 1, 1, 100));
    const TMatrixx& p = g.doc().texte[static_cast<size_t>(IndexOf(g.doc(), kObjPicture))].matrix0;
    EXPECT_NEAR(p[4], 72, 1e-3);
    EXPECT_NEAR(p[5], 128, 1e-3);
    EXPECT_NEAR(p[0], 100, 1e-3);
    // Mirroring negates the horizontal scale, and the origin moves by the width, 72 + 100 = 172,
    // so the picture still covers x from 72 to 172.
    ASSERT_TRUE(MirrorPicClick(g.doc(), IndexOf(g.doc(), kObjPicture)));
    const TMatrixx& q = g.doc().texte[static_cast<size_t>(IndexOf(g.doc(), kObjPicture))].matrix0;
    EXPECT_NEAR(q[0], -100, 1e-3);
    EXPECT_NEAR(q[4], 172, 1e-3);
}

TEST(TransformWriters, TextBlockMovedAndMirroredAsAWhole) {
    EditFixture f({"BT /F1 12 Tf 20 150 Td (Hello) Tj 0 -20 Td (World) Tj ET 0 0 m 5 5 l S"});
    DocumentState& doc = f.doc();
    doc.interp.screendpi = 72;
    const int32_t bt = IndexOf(doc, kObjBeginText);
    DragFields d;
    d.dragtextfromobj = bt + 1;
    // The range runs from the start of the BT operator to the end of ET, so both strings lie
    // inside the moved block.
    d.dragtextfrompos = doc.texte[static_cast<size_t>(bt)].streampos;
    d.dragtextendpos = doc.texte[static_cast<size_t>(IndexOf(doc, kObjEndText))].streamend;
    d.dragtextmovex = 10;
    d.dragtextmovey = 20;
    ASSERT_TRUE(SetTextBlockDragNow(doc, d));
    std::vector<std::array<float, 2>> at;
    for (const ttext* t : f.Drawables()) {
        if (t->objtyp == kObjText) at.push_back({t->textobj->matrix2[4], t->textobj->matrix2[5]});
    }
    ASSERT_EQ(at.size(), 2u);
    // The first line moves from (20, 150) to (20 + 10, 150 - 20). The second is placed by a Td
    // relative to the first, so it follows to 130 - 20 = 110 without being edited itself.
    EXPECT_NEAR(at[0][0], 30, 1e-3);
    EXPECT_NEAR(at[0][1], 130, 1e-3);
    EXPECT_NEAR(at[1][0], 30, 1e-3);
    EXPECT_NEAR(at[1][1], 110, 1e-3);
    // What follows the block is drawn as before.
    EXPECT_NEAR(f.Drawables().back()->path.back().endx, 5, 1e-4);
}

// The first column of this matrix is zero, so its determinant is 0 * 50 - 0 * 0 = 0 and no inverse
// exists. Both writers must refuse before touching the stream, leaving the bytes as well as the
// page's contentchanged flag as they were.
TEST(TransformWriters, SingularPictureMatrixChangesNothing) {
    EditFixture f({"q 0 0 0 50 20 30 cm /Im1 Do Q"});
    DocumentState& doc = f.doc();
    const int32_t i = IndexOf(doc, kObjPicture);
    ASSERT_GE(i, 0);
    const ttext& pic = doc.texte[static_cast<size_t>(i)];
    DragFields d;
    d.dragdibnr = i + 1;
    d.dragpicstartpos = pic.streampos;
    d.dragpicendpos = pic.streamend + 1;
    d.dragpicstartx = 10;
    const std::string before = f.Content();
    EXPECT_FALSE(SetPicBlockDragNow(doc, d, true));
    EXPECT_FALSE(SetPictureMirror(doc, d, 0));
    EXPECT_EQ(f.Content(), before);
    EXPECT_FALSE(doc.pages[0].contentchanged);
}

TEST(TransformWriters, ZoomWrapsTheRangeInItsOwnState) {
    EditFixture f({"0 0 m 10 10 l S 5 5 m 6 6 l S"});
    DocumentState& doc = f.doc();
    DragFields d;
    d.dragtextfrompos = 0;
    // The first path takes 15 bytes, so the end offset lies just past its S and the second path
    // stays outside the range.
    d.dragtextendpos = 15;
    ASSERT_TRUE(ZoomPicture(doc, d, 1.1f, true));
    EXPECT_EQ(f.Content(), " q\r 1.10 0 0 1.10 0 0 cm \r\n0 0 m 10 10 l S Q\r 5 5 m 6 6 l S\n");
    // What follows the range keeps its size: no rounded reciprocal is in force there.
    const auto drawn = f.Drawables();
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_NEAR(drawn[0]->path.back().endx, 11, 0.01);
    EXPECT_NEAR(drawn[1]->path.back().endx, 6, 1e-4);
}

TEST(TransformWriters, GraphicsMatrixPairAndItsInverse) {
    EditFixture f({"0 0 m 10 10 l S"});
    DocumentState& doc = f.doc();
    // No q and Q are written here, so the inverse placed at the end offset is what restores the
    // state for later content. For this matrix it is 1/2 = 0.5, 1/4 = 0.25, -10/2 = -5 and -20/4 =
    // -5.
    ASSERT_TRUE(SetGraphicsMatrix(doc, {2, 0, 0, 4, 10, 20}, 0, 15));
    EXPECT_EQ(f.Content(), " \r2.000000000000000000 " + kZero + " " + kZero + " 4.000000000000000000 10.000000000000000000 "
                           "20.000000000000000000 cm\r\n0 0 m 10 10 l S \r0.500000000000000000 " + kZero + " " + kZero +
                               " 0.250000000000000000 -5.000000000000000000 -5.000000000000000000 cm\r\n\n");
    // The determinant is 1 * 0 - 0 * 0 = 0, so there is no inverse to close the pair with and the
    // call fails.
    EXPECT_FALSE(SetGraphicsMatrix(doc, {1, 0, 0, 0, 3, 3}, 0, 5));
}

TEST(ContentSplice, InsertionsGoInByOffsetThenOrderThenAsGiven) {
    const std::string old = "abcdef";
    const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(old.data()), old.size());
    struct Case {
        // Each insertion is an offset into the old bytes, an order that ranks insertions at the
        // same offset, and the text. An offset equal to the length, 6 here, is still valid and
        // appends.
        std::vector<ContentInsertion> insertions;
        std::string result;
    };
    const Case cases[] = {
        {{}, "abcdef"},
        {{{6, 0, "<end>"}, {0, 0, "<start>"}}, "<start>abcdef<end>"},
        // Later offsets first, as a selection walked from its last object gives them.
        {{{4, 8, "4"}, {5, 9, "5"}, {1, 2, "1"}, {3, 3, "3"}}, "a1bc3d4e5f"},
        {{{2, 5, "y"}, {2, 1, "x"}, {2, 7, "z"}}, "abxyzcdef"},
        // Equal offset and order: the order given.
        {{{3, 0, "p"}, {3, 0, "q"}, {3, 0, "r"}, {1, 0, "-"}}, "a-bcpqrdef"},
        // Offsets outside the content insert nothing.
        {{{-1, 0, "neg"}, {7, 0, "past"}, {2, 0, "+"}}, "ab+cdef"},
    };
    for (const Case& c : cases) {
        const std::vector<uint8_t> out = WithInsertions(bytes, c.insertions);
        EXPECT_EQ(std::string(out.begin(), out.end()), c.result);
    }
}

TEST(TransformWriters, RememberedMatrixTextsFollowEachNewMatrix) {
    // One memo over a sequence of objects, as a moved selection uses it: every answer must be what a
    // fresh computation gives, also after a singular matrix and when the same matrix comes back.
    struct Step {
        TMatrixx m;
        int32_t from, end;
    };
    // The rows repeat a matrix at new offsets, pass an end below the start (40, 39), and return to
    // the first matrix after a singular one. The last two matrices differ only in the sign of a
    // zero, which == treats as equal although formatted output can show the sign.
    const Step steps[] = {
        {{1, 0, 0, 1, 3, 2}, 0, 10},   {{1, 0, 0, 1, 3, 2}, 20, 30}, {{1, 0, 0, 1, 3, 2}, 40, 39},
        {{2, 0, 0, 2, 0, 0}, 5, 6},    {{1, 0, 0, 0, 3, 3}, 7, 8},   {{1, 0, 0, 1, 3, 2}, 9, 9},
        {{-0.0f, 1, -1, 0, 0, 0}, 1, 2}, {{0, 1, -1, 0, 0, 0}, 3, 4},
    };
    GraphicsMatrixTexts memo;
    int64_t order = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.from);
        const auto remembered = memo.Insertions(s.m, s.from, s.end, order);
        const auto fresh = GraphicsMatrixInsertions(s.m, s.from, s.end, order);
        ASSERT_EQ(remembered.size(), fresh.size());
        for (size_t i = 0; i < fresh.size(); ++i) {
            EXPECT_EQ(remembered[i].offset, fresh[i].offset);
            EXPECT_EQ(remembered[i].order, fresh[i].order);
            EXPECT_EQ(remembered[i].text, fresh[i].text);
        }
        // A usable matrix yields two insertions, so a step of two gives each call its own pair of
        // order numbers. It also shows that the memo may keep the texts but has to take offsets
        // and order from the current call.
        order += 2;
    }
    // A singular matrix has no pair to insert, and the memo must recover from it on the next call.
    EXPECT_TRUE(memo.Insertions({1, 0, 0, 0, 3, 3}, 0, 1, 0).empty());
    EXPECT_EQ(memo.Insertions({1, 0, 0, 1, 3, 2}, 0, 1, 0).size(), 2u);
}

TEST(ColourCommand, ModesAndTheirOrder) {
    EditFixture f({""});
    DocumentState& doc = f.doc();
    ObjectEditState& e = doc.objectedit;
    // Colours hold red in the lowest byte, so 0x0000FF comes out as 1 0 0. A component is divided
    // by 255, which makes 128 into 0.50196.
    const uint32_t grey128 = 0x808080, red = 0x0000FF, black = 0, white = 0xFFFFFF, grey127 = 0x7F7F7F;
    struct Row {
        const char* name;
        void (*set)(ObjectEditState&);
        uint32_t colour;
        // True selects the stroking operators (RG, K, G, SC), false the filling ones (rg, k, g).
        bool gross;
        const char* text;
    };
    // Rows that set two flags pin the precedence: toblack beats UseCMYK, and tocalrgb beats
    // toblack. The threshold rows fix the boundary too, as a grey of 127 still becomes black.
    const Row rows[] = {
        {"rgb", [](ObjectEditState&) {}, grey128, false,
         "0.501960813999176 0.501960813999176 0.501960813999176 rg"},
        {"rgb stroke", [](ObjectEditState&) {}, red, true, "1 0 0 RG"},
        {"black fill", [](ObjectEditState&) {}, black, false, "0 0 0 rg"},
        {"cmyk", [](ObjectEditState& s) { s.UseCMYK = true; }, red, false, "0 1 1 0 k"},
        {"cmyk black", [](ObjectEditState& s) { s.UseCMYK = true; }, black, true, "0 0 0 1 K"},
        {"black plate wins over cmyk",
         [](ObjectEditState& s) {
             s.UseCMYK = true;
             s.toblack = true;
         },
         black, false, "0 g"},
        {"yellow plate", [](ObjectEditState& s) { s.toyellow = true; }, red, false, "0 g"},
        {"white over threshold", [](ObjectEditState& s) { s.toblackwhite = true; }, white, false, "1 g"},
        {"grey equal to threshold", [](ObjectEditState& s) { s.toblackwhite = true; }, grey127, false, "0 g"},
        {"greyscale", [](ObjectEditState& s) { s.tograyscale = true; }, grey128, true, "0.501960813999176 G"},
        {"calibrated first",
         [](ObjectEditState& s) {
             s.tocalrgb = true;
             s.toblack = true;
         },
         red, true, "1 0 0 SC"},
    };
    for (const Row& r : rows) {
        // e refers to the state inside doc that getColorCommand reads. Resetting it first keeps
        // the flags of one row from leaking into the next.
        e = ObjectEditState{};
        r.set(e);
        EXPECT_EQ(getColorCommand(doc, r.colour, r.gross), r.text) << r.name;
    }
}

TEST(ColourCommand, GraphicsStatesAreMadeOncePerOpacityPair) {
    EditFixture f({"/GS1 gs"});
    DocumentState& doc = f.doc();
    // The file's own state has opacities 1 and 0.5 and is never reused.
    EXPECT_EQ(AddGState(doc, 0.5f, 1), "/ExtG0");
    // Asking again for the same pair must return the existing name; only the new pair below takes
    // the next number.
    EXPECT_EQ(AddGState(doc, 0.5f, 1), "/ExtG0");
    EXPECT_EQ(AddGState(doc, 1, 1), "/ExtG1");
    // A state read under the name /ExtG0 pushes the first new name on.
    EditFixture g({"/ExtG0 gs"});
    for (TGStateRec& s : g.doc().GStates) {
        for (TPicPage& p : s.pages) p.name = u"/ExtG0";
    }
    EXPECT_EQ(AddGState(g.doc(), 1, 1), "/ExtG1");
}

TEST(ColourCommand, NewPictureMatrix) {
    NewPicture p;
    p.picleft = 50;
    p.picright = 250;
    p.picbottom = 300;
    p.pictop = 400;
    // Width is 250 - 50 = 200 and height 400 - 300 = 100, with the lower left corner as the
    // offset.
    EXPECT_EQ(NewPictureMatrixText(p), "200.00 0.00 0.00 100.00 50.00 300.00 cm");
    p.angledeg = 90;
    // The turned 100 x 200 box is centred on the rectangle's centre (150, 350).
    EXPECT_EQ(NewPictureMatrixText(p), "0.00 200.00 -100.00 0.00 200.00 250.00 cm");
}

TEST(ColourCommand, NewPictureInFrontEnclosesTheOldContent) {
    EditFixture f({"q 1 0 0 rg 0 0 10 10 re f"});  // one q never closed
    DocumentState& doc = f.doc();
    NewPicture p;
    p.picleft = 0;
    p.picright = 20;
    p.picbottom = 0;
    p.pictop = 10;
    p.name = "/Im1";
    ASSERT_TRUE(AddNewPic(doc, p));
    // Of the two Q after the old content, the first closes the q that the page left open and the
    // second closes the one added in front. Without both, the page's colour and matrix would still
    // apply to the picture.
    EXPECT_EQ(f.Content(), "\rq\r\nq 1 0 0 rg 0 0 10 10 re f\n\r\nQ\rQ\r\n/ExtG0 gs\r\n"
                           "20.00 0.00 0.00 10.00 0.00 0.00 cm\r\n/Im1 Do\r\n");
    EXPECT_FALSE(doc.pages[0].interpreted);
    p.inback = true;
    EditFixture g({"0 0 m 1 1 l S"});
    ASSERT_TRUE(AddNewPic(g.doc(), p));
    // Behind the content, the picture comes first and its own q and Q end its matrix and graphics
    // state before the old operators run.
    EXPECT_EQ(g.Content(), "\rq\r\n/ExtG0 gs\r\n20.00 0.00 0.00 10.00 0.00 0.00 cm\r\n/Im1 Do\r\n\rQ\r\n0 0 m 1 1 l S\n");
}

TEST(ColourCommand, NewPictureOnEveryOtherPage) {
    EditFixture f({"0 0 m 1 1 l S", "0 0 m 2 2 l S", "0 0 m 3 3 l S"});
    NewPicture p;
    p.picright = 20;
    p.pictop = 10;
    p.name = "/Im1";
    p.allpages = true;
    // Starting at page 1 with a step of 2 selects pages 1 and 3. The pages array counts from zero,
    // while Content takes the page number.
    p.startpage = 1;
    p.everyxpage = 2;
    ASSERT_TRUE(AddNewPic(f.doc(), p));
    EXPECT_TRUE(f.doc().pages[0].contentchanged);
    EXPECT_FALSE(f.doc().pages[1].contentchanged);
    EXPECT_TRUE(f.doc().pages[2].contentchanged);
    EXPECT_NE(f.Content(3).find("/Im1 Do"), std::string::npos);
    // An empty rectangle places nothing.
    p.pictop = 0;
    EXPECT_FALSE(AddNewPic(f.doc(), p));
}

TEST(TextPosition, RunMovedToANewMatrix) {
    EditFixture f({"BT /F1 12 Tf 20 150 Td (Hello) Tj ET"});
    DocumentState& doc = f.doc();
    const int32_t i = IndexOf(doc, kObjText);
    ASSERT_GE(i, 0);
    // The run is a copy because the edit updates doc.texte, and a reference into that list could
    // change underneath the call.
    const ttext run = CopyPageObject(doc.texte[static_cast<size_t>(i)]);
    ASSERT_TRUE(EditTextPosition(doc, run, run.streampos, run.streamend2, doc.pages[0].contentlen,
                                 {1, 0, 0, 1, 100, 200}, false, true, false, 0, false));
    const std::string one = "1.000000000000000000";
    // After the moved string the old text matrix is restored, and the empty TJ advances the pen by
    // 2278/1000 * 12 = 27.336 points, the width Hello had. Text that followed the run would thus
    // start where it did before.
    EXPECT_EQ(f.Content(), "BT /F1 12 Tf 20 150 Td  0 TL " + one + " " + kZero + " " + kZero + " " + one +
                               " 100.000000000000000000 200.000000000000000000 Tm\r(Hello) Tj " + one + " " + kZero +
                               " " + kZero + " " + one +
                               " 20.000000000000000000 150.000000000000000000 Tm\r[()-2277.999755859375000000]TJ " +
                               kZero + " TL\r ET\n");
    const int32_t moved = IndexOf(doc, kObjText);
    const ttextobj& o = *doc.texte[static_cast<size_t>(moved)].textobj;
    EXPECT_NEAR(o.matrix2[4], 100, 1e-3);
    EXPECT_NEAR(o.matrix2[5], 200, 1e-3);
}

TEST(TextPosition, WithoutInterpretKeepsTheOffsetsInStep) {
    // World and the path stand behind the edited run, so the inserted bytes shift their offsets as
    // well.
    EditFixture f({"BT /F1 12 Tf 20 150 Td (Hello) Tj (World) Tj ET 0 0 m 5 5 l S"});
    DocumentState& doc = f.doc();
    const int32_t i = IndexOf(doc, kObjText);
    const ttext run = CopyPageObject(doc.texte[static_cast<size_t>(i)]);
    ASSERT_TRUE(EditTextPositionWithoutInterpret(doc, run, run.streampos, run.streamend2, doc.pages[0].contentlen,
                                                 {1, 0, 0, 1, 100, 200}, run.matrix0, false, false, 0, false));
    // The offsets of the run and of everything after it name the same bytes as a fresh reading.
    const auto offsets = [&doc] {
        // doc is captured by reference, so the same lambda reads the list as it stands at each
        // call. Only shown text and paths that are not state markers are compared.
        std::vector<std::array<int32_t, 3>> out;
        for (const ttext& t : doc.texte) {
            const bool shown = t.objtyp == kObjText && t.textobj && !t.textobj->disptext.empty();
            if (shown || (t.objtyp == kObjPath && !IsStateMarker(t))) out.push_back({t.streampos, t.streamend, t.streamend2});
        }
        return out;
    };
    // This must be taken before the page is interpreted again, since that reading replaces the
    // corrected offsets with fresh ones.
    const auto corrected = offsets();
    InterpretPageAgain(doc, 0);
    EXPECT_EQ(corrected, offsets());
}

}  // namespace
}  // namespace halvora
