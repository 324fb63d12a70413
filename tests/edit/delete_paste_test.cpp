// Deleting, copying, pasting and restacking page objects.
#include "pdf/content/content_splice.h"
#include "edit/objects/delete_copy_paste.h"
#include "edit/objects/selection.h"
#include "edit_fixture.h"
#include "pdf_builder.h"

#include <gtest/gtest.h>

namespace halvora {
namespace {

using testing::EditFixture;

// The filter goes into the document first because the select-all command takes no filter of its
// own; called the other way round, it would work with the filter left by an earlier step.
void SelectAll(DocumentState& doc, SelectFilter filter = SelectFilter::All) {
    doc.objectedit.filter = filter;
    EditSelectall1Click(doc);
}

// Each case names its content, the kind of object to select and the exact bytes left after
// deletion. Comparing the whole content shows both what is cut and that everything around it
// stays.
TEST(DeleteObjects, OperandsAndOperatorsOfEveryKind) {
    struct Case {
        const char* name;
        const char* content;
        SelectFilter filter;
        const char* after;
    };
    // Strings shrink to () and /Im1 Do disappears, but a painting operator is overwritten in
    // place: S becomes n, and the two bytes of f* become n and a space, hence the double space
    // before 1 0 0 RG. The first case has an escaped parenthesis, a nested pair and an escaped
    // backslash just before the closing parenthesis, so a scan that stops at the wrong one leaves
    // a remainder. The newline at the end of each expectation is not part of the edit: content
    // that was never cut reads back with it too.
    const Case cases[] = {
        {"escaped and nested literal", "BT /F1 12 Tf 10 10 Td (a\\)b(c)d\\\\) Tj ET", SelectFilter::Text,
         "BT /F1 12 Tf 10 10 Td () Tj ET\n"},
        {"hex", "BT /F1 12 Tf 10 10 Td <48656C6C6F> Tj ET", SelectFilter::Text, "BT /F1 12 Tf 10 10 Td () Tj ET\n"},
        {"array keeps its spacing", "BT /F1 12 Tf 10 10 Td [(He) -20 <6C6C>(o)] TJ ET", SelectFilter::Text,
         "BT /F1 12 Tf 10 10 Td [() -20 ()()] TJ ET\n"},
        {"even-odd fill painted with n", "0 0 m 10 0 l 10 10 l f* 1 0 0 RG", SelectFilter::Graphics,
         "0 0 m 10 0 l 10 10 l n  1 0 0 RG\n"},
        {"the byte after a one-byte operator stays", "0 0 m 10 10 l S/GS1 gs 0 0 m 5 5 l f[]0 d",
         SelectFilter::Graphics, "0 0 m 10 10 l n/GS1 gs 0 0 m 5 5 l n[]0 d\n"},
        {"picture", "q 20 0 0 20 5 5 cm /Im1 Do Q 0 0 m 1 1 l S", SelectFilter::Pictures,
         "q 20 0 0 20 5 5 cm  Q 0 0 m 1 1 l S\n"},
        {"inline image keeps the byte after EI",
         "q 20 0 0 20 5 5 cm BI /W 1 /H 1 /CS /G /BPC 8 ID \x80 EI Q", SelectFilter::Pictures,
         "q 20 0 0 20 5 5 cm  Q\n"},
    };
    // A new fixture for each case keeps one case's deletion and selection out of the next. The
    // name is streamed into the failure message, since the line number is the same for all cases.
    for (const Case& c : cases) {
        EditFixture f({c.content});
        SelectAll(f.doc(), c.filter);
        ASSERT_TRUE(DelSelectedObjects(f.doc())) << c.name;
        EXPECT_EQ(f.Content(), c.after) << c.name;
    }
}

// The q and Q of the content are records in texte beside the path. The Graphics filter selects
// them along with it, so the delete command meets selected records that it must pass over: only S
// turns into n.
TEST(DeleteObjects, QAndQMarkersAreSelectedButNothingOfThemIsCut) {
    EditFixture f({"q 0 0 m 10 10 l S Q"});
    SelectAll(f.doc(), SelectFilter::Graphics);
    int32_t markers = 0;
    // Each true condition adds 1, so the sum counts the markers that are selected.
    for (const ttext& t : f.doc().texte) markers += IsStateMarker(t) && t.selected;
    EXPECT_EQ(markers, 2);
    ASSERT_TRUE(DelSelectedObjects(f.doc()));
    EXPECT_EQ(f.Content(), "q 0 0 m 10 10 l n Q\n");
}

// The page is marked as not loaded only after the selection is made, so that the refusal comes
// from the delete command itself. A refused command must leave the content, the undo count and the
// changed flag as they were.
TEST(DeleteObjects, UndecodedPageGetsMessage53AndNoUndoState) {
    EditFixture f({"0 0 m 10 10 l S"});
    DocumentState& doc = f.doc();
    SelectAll(doc);
    doc.pages[0].loaded = false;
    const int32_t states = doc.pages[0].undocount;
    EXPECT_FALSE(DelSelectedObjects(doc));
    EXPECT_EQ(f.Content(), "0 0 m 10 10 l S\n");
    EXPECT_EQ(doc.pages[0].undocount, states);
    EXPECT_FALSE(doc.pages[0].contentchanged);
    ASSERT_FALSE(f.services().messages.shown().empty());
    EXPECT_EQ(f.services().messages.shown().back(), doc.translation.LanguageMessage(53));
}

// The source sets only some of its graphics state, yet the expected text spells out the rest as
// well, such as 0 0 0 RG, 0 j and 0 Tw. A copy therefore does not depend on the state in force
// where it is pasted.
TEST(PasteObjects, TextRunAndPathOperators) {
    EditFixture f({"1 0 0 rg 2 w 1 J 10 20 m 30 40 l 30 60 50 70 90 80 c S "
                   "BT /F1 12 Tf 2 Tc 20 150 Td (Hi) Tj ET"});
    DocumentState& doc = f.doc();
    SelectAll(doc);
    CopyObjectClick(doc);
    ASSERT_EQ(doc.copytexte.count, 2u);
    EXPECT_TRUE(doc.flags.EditPaste1);
    const PasteText p = PasteOperators(doc, 1);
    // The width 2 w is written again before each further segment, and the text position 20 150 Td
    // comes back as the matrix 1 0 0 1 20 150 Tm. The text run gets its own q and Q, which keep
    // its settings from later objects.
    EXPECT_EQ(p.text,
              "\r\n1 0 0 rg\r\n0 0 0 RG\r\n1 J\r\n0 j\r\n[]0 d\r\n10 20 m\r\n2 w\r\n30 40 l\r\n2 w\r\n"
              "30 60 50 70 90 80 c\r\n S\r\n"
              "\r\nq\r\n1 0 0 1 0 0 cm\r\nBT\r\n1 0 0 1 20 150 Tm\r\n1 0 0 rg\r\n0 Tw\r\n100 Tz\r\n2 Tc\r\n0 Tr\r\n"
              "0 Ts\r\n/F1 12 Tf\r\n(Hi) Tj\r\nET\r\nQ\r\n");
    EXPECT_EQ(p.extra, 4);
}

// The content has three drawables, a path, a picture and a text run, so three copies must be
// selected and six drawables found. Both stacking orders must give the same counts and differ only
// in how the content begins.
TEST(PasteObjects, InFrontAndBehindSelectExactlyThePastedObjects) {
    for (const bool back : {false, true}) {
        EditFixture f({"q 0 0 m 10 10 l S Q q 20 0 0 20 5 5 cm /Im1 Do Q BT /F1 12 Tf 20 150 Td (Hi) Tj ET"});
        DocumentState& doc = f.doc();
        SelectAll(doc);
        CopyObjectClick(doc);
        ASSERT_TRUE(PasteObjects(doc, back));
        EXPECT_EQ(CountSelected(doc, 1), 3) << back;
        // The pasted copies lie where the originals are, so each drawable appears twice.
        EXPECT_EQ(f.Drawables().size(), 6u) << back;
        // Pasting adds q and Q records too; they must stay out of the new selection, or a
        // following command would count them as pasted objects.
        for (const ttext& t : doc.texte) EXPECT_FALSE(t.selected && IsStateMarker(t));
        const std::string content = f.Content();
        // Searching backwards from position 0 can match only at the very start, so this is a
        // prefix test. When pasting in front, the old content follows directly after an added q.
        if (back) {
            EXPECT_EQ(content.rfind("q\r\nq\r\n\r\nQ\r\n", 0), 0u);
        } else {
            EXPECT_EQ(content.rfind("q\r\nq 0 0 m", 0), 0u);
        }
    }
}

TEST(PasteObjects, UnbalancedContentCannotReachThePastedObjects) {
    // A stray Q first and a q left open: the old content's scale must not apply to the copies.
    EditFixture f({"Q 2 0 0 2 0 0 cm q 0 0 m 10 0 l S"});
    DocumentState& doc = f.doc();
    SelectAll(doc);
    CopyObjectClick(doc);
    ASSERT_TRUE(PasteObjects(doc, false));
    const auto drawn = f.Drawables();
    ASSERT_EQ(drawn.size(), 2u);
    for (const ttext* t : drawn) {
        // The line ends at x 10 and is scaled by 2, so the original ends at 20. A copy that also
        // came under the old scale would end at 40.
        EXPECT_NEAR(t->path.back().endx, 20, 1e-3);
        EXPECT_NEAR(t->path.back().style->pagewidth, drawn[0]->path.back().style->pagewidth, 1e-4);
    }
}

// The second copy command finds no selection and must leave the one object copied before, so both
// pastes still have something to insert.
TEST(PasteObjects, CopyWithNothingSelectedKeepsTheClipboard) {
    EditFixture f({"0 0 m 10 10 l S"});
    DocumentState& doc = f.doc();
    SelectAll(doc);
    CopyObjectClick(doc);
    EditSelectnothing1Click(doc);
    CopyObjectClick(doc);
    EXPECT_EQ(doc.copytexte.count, 1u);
    // Pasting twice writes the same resource names: nothing new is registered.
    const uint32_t names = doc.fontrecords.fonts.count;
    ASSERT_TRUE(PasteObjects(doc, false));
    ASSERT_TRUE(PasteObjects(doc, false));
    EXPECT_EQ(doc.fontrecords.fonts.count, names);
}

// Page 2 has to be shown before the operators are built for it. Both checks look for the names
// used on page 1, so neither the picture nor the font is renamed here.
TEST(PasteObjects, AnotherPageGetsUniqueNames) {
    EditFixture f({"BT /F1 12 Tf 20 150 Td (Hi) Tj ET q 20 0 0 20 5 5 cm /Im1 Do Q", "0 0 m 1 1 l S"});
    DocumentState& doc = f.doc();
    SelectAll(doc);
    CopyObjectClick(doc);
    f.ShowPage(2);
    const PasteText p = PasteOperators(doc, 2);
    EXPECT_NE(p.text.find("/Im1 Do"), std::string::npos);  // the picture is a resource of page 2 already
    EXPECT_NE(p.text.find("/F1 12 Tf"), std::string::npos);
}

// Copies keep the colours their source set: DeviceCMYK components on any page, a separation on a
// page that names the same space under the same name; where the name stands for another space
// the copy is written in RGB, as it was shown.
TEST(PasteObjects, CopiesKeepCmykAndThePagesNamedSpaces) {
    const std::string content = "/CS0 cs 0.5 scn 0 0 50 50 re f 0 0.5 1 0 K 0 0 m 5 5 l S";
    const std::string spot = "[ /Separation /Spot /DeviceCMYK << /FunctionType 2 /Domain [ 0 1 ] /C0 [ 0 0 0 0 ] "
                             "/C1 [ 0 0.5 1 0 ] /N 1 >> ]";
    const std::string other = "[ /Separation /Other /DeviceCMYK << /FunctionType 2 /Domain [ 0 1 ] /C0 [ 0 0 0 0 ] "
                              "/C1 [ 1 0 0 0 ] /N 1 >> ]";
    // The arguments are object numbers: the page's content stream and the colour space that its
    // /CS0 stands for.
    auto page = [](int contents, int space) {
        return "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents " + std::to_string(contents) +
               " 0 R /Resources << /ColorSpace << /CS0 " + std::to_string(space) + " 0 R >> >> >>";
    };
    // Position in this list gives the object number, starting at 1: pages are 3 to 5, content
    // streams 6 and 7, colour spaces 8 and 9. Inserting an entry shifts every reference after it.
    const std::vector<std::string> objects{
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R] /Count 3 >>",
        page(6, 8),
        page(7, 8),
        page(7, 9),
        "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream",
        "<< /Length 0 >>\nstream\n\nendstream",
        spot,
        other,
    };
    auto f = EditFixture::FromPdf(testing::PdfOfObjects(objects));
    DocumentState& doc = f->doc();
    SelectAll(doc);
    CopyObjectClick(doc);
    ASSERT_EQ(doc.copytexte.count, 2u);
    struct Target {
        int32_t page;
        bool named;
    };
    // Page 1 is the source itself, page 2 maps /CS0 to the same object 8, and page 3 maps it to
    // object 9, so only there must the named fill give way to an rg operator.
    for (const Target target : {Target{1, true}, Target{2, true}, Target{3, false}}) {
        f->ShowPage(target.page);
        const std::string text = PasteOperators(doc, target.page).text;
        EXPECT_NE(text.find("0 0.5 1 0 K\r\n"), std::string::npos) << target.page << "\n" << text;
        EXPECT_EQ(text.find("/CS0 cs 0.5 scn\r\n") != std::string::npos, target.named) << target.page << "\n" << text;
        EXPECT_EQ(text.find(" rg\r\n") == std::string::npos, target.named) << target.page << "\n" << text;
    }
}

TEST(Restack, TopAndBottomAreOneUndoableCommand) {
    EditFixture f({"q 1 0 0 rg 0 0 50 50 re W n 0 0 10 10 re f Q 0 0 1 rg 5 5 10 10 re f"});
    DocumentState& doc = f.doc();
    const std::string before = f.Content();
    // The first filled square: select it by its rectangle.
    ASSERT_EQ(SelectInViewRect(doc, {0, 250, 4, 266}, false), 1);
    const size_t changes = doc.undo.undopages.size();
    ASSERT_TRUE(BringSelectedToTopExecute(doc));
    // Moving an object means cutting it and writing it again, but one undo step has to take back
    // both.
    EXPECT_EQ(doc.undo.undopages.size(), changes + 1);
    // The square is now drawn last, outside the clip; the other square no longer is last.
    const auto drawn = f.Drawables();
    ASSERT_GE(drawn.size(), 2u);
    // The fill 1 0 0 rg reads as 0x0000FF here, so red sits in the lowest byte.
    EXPECT_EQ(drawn.back()->col2, 0x0000FFu);
    EXPECT_EQ(drawn.back()->setclip, 0);
}

// The limit applies to each channel and 10 itself is outside. The first line differs from the
// swatch by 9, 9 and 0 and goes; the second differs by 10, 0 and 0 and stays. The rectangle has
// exactly the swatch colour, but as a fill, so the line command leaves it to the second command,
// which reads Shape2.
TEST(DeleteByColour, LinesWithinTenOfTheSwatch) {
    EditFixture f({"0.427451 0.356863 0.392157 RG 0 0 m 10 10 l S "   // (109, 91, 100)
                   "0.431373 0.392157 0.392157 RG 0 5 m 10 15 l S "    // (110, 100, 100)
                   "0.392157 0.392157 0.392157 rg 0 0 5 5 re f"});
    DocumentState& doc = f.doc();
    doc.objectedit.Shape1 = 0x646464;  // (100, 100, 100)
    DelLinesWithColorActionExecute(doc);
    const std::string c = f.Content();
    EXPECT_NE(c.find("0 0 m 10 10 l n"), std::string::npos);
    EXPECT_NE(c.find("0 5 m 10 15 l S"), std::string::npos);
    EXPECT_NE(c.find("re f"), std::string::npos);
    doc.objectedit.Shape2 = 0x646464;
    DelFilledObjectsBtnExecute(doc);
    EXPECT_NE(f.Content().find("re n"), std::string::npos);
}

// This deletion goes by the deletethis marks instead of the selection. The loop assigns the mark
// on every record, so only the path painted with B* carries it, and its two bytes become n and a
// space.
TEST(DeleteObjects, MarkedPathsOnly) {
    EditFixture f({"0 0 m 10 10 l S 0 0 m 5 5 l B*"});
    DocumentState& doc = f.doc();
    for (ttext& t : doc.texte) t.deletethis = t.objtyp == kObjPath && t.fill == 2;
    ASSERT_TRUE(DelMarkedVektors(doc));
    EXPECT_EQ(f.Content(), "0 0 m 10 10 l S 0 0 m 5 5 l n \n");
}

}  // namespace
}  // namespace halvora
