// Typing and the editing keys on the document: after every keystroke the records kept without
// reading the page equal a fresh reading of the content, and the content reads as the edit.
#include "edit/pdf_builder.h"
#include "edit/text/text_flow.h"
#include "edit/text/typing.h"
#include "edit/text/typing_steps.h"
#include "model/document_state.h"
#include "edit/undo_states.h"
#include "typing_support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

namespace halvora {
namespace {

using testing::BuildPdf;
using testing::CaretOn;
using testing::EditFixture;
using testing::RunIndex;
using testing::SameShapes;

// A document from its page content.
using PdfOf = std::function<std::string(const std::string& content)>;

PdfOf WithFont(const std::string& font, const std::vector<std::string>& extra = {}) {
    return [=](const std::string& content) { return BuildPdf({content}, false, false, font, false, extra); };
}

std::string TrueTypeFont() {
    std::string widths;
    for (int i = 32; i <= 126; ++i) widths += i % 2 ? "600 " : "500 ";
    return "<< /Type /Font /Subtype /TrueType /BaseFont /Arial /FirstChar 32 /LastChar 126 /Widths [" + widths +
           "] >>";
}

// Codes 1 .. 7 show W o r d a b c.
PdfOf IdentityFont() {
    const std::string cmap =
        "/CIDInit /ProcSet findresource begin 12 dict begin begincmap /CMapName /U def "
        "1 begincodespacerange <0000> <FFFF> endcodespacerange 1 beginbfrange "
        "<0001> <0007> [<0057> <006F> <0072> <0064> <0061> <0062> <0063>] endbfrange endcmap end end";
    return WithFont("<< /Type /Font /Subtype /Type0 /BaseFont /Arial /Encoding /Identity-H /DescendantFonts [9 0 R] "
                    "/ToUnicode 8 0 R >>",
                    {"<< /Length " + std::to_string(cmap.size()) + " >>\nstream\n" + cmap + "\nendstream",
                     "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /Arial /CIDSystemInfo << /Registry (Adobe) "
                     "/Ordering (Identity) /Supplement 0 >> /W [1 [600 500 333 500 556 556 500]] /DW 1000 >>"});
}

// Types text at the caret; after every keystroke the kept records equal a fresh reading.
void TypeAndCompare(EditFixture& f, CaretModel& c, const PdfOf& pdf, std::u16string_view text) {
    for (const char16_t ch : text) {
        TypeChar(f.doc(), c, ch);
        const auto fresh = EditFixture::FromPdf(pdf(f.Content()));
        ASSERT_TRUE(SameShapes(f.doc(), fresh->doc())) << "after " << static_cast<char>(ch);
    }
}

TEST(Typing, ThreeCharactersAfterCharacterK) {
    struct Case {
        const char* name;
        PdfOf pdf;
        std::string content;
        std::u16string run;
        int32_t k;
    };
    const PdfOf helvetica = WithFont(testing::kHelvetica);
    const std::vector<Case> cases = {
        {"WinAnsi Type1", helvetica, "BT /F1 20 Tf 20 150 Td (Hello) Tj ET", u"Hello", 1},
        {"simple TrueType", WithFont(TrueTypeFont()), "BT /F1 20 Tf 20 150 Td (Hello) Tj ET", u"Hello", 3},
        {"Identity-H", IdentityFont(), "BT /F1 20 Tf 20 150 Td <0001000200030004> Tj ET", u"\x01\x02\x03\x04", 0},
        {"TJ numbers", helvetica, "BT /F1 20 Tf 20 150 Td [(He) -300 (llo)] TJ ET", u"Hello", 2},
        {"TJ number in front", helvetica, "BT /F1 20 Tf 20 150 Td [-500 (Hello)] TJ ET", u"Hello", 0},
        {"before the first", helvetica, "BT /F1 20 Tf 20 150 Td (Hello) Tj ET", u"Hello", -1},
        {"at the end", helvetica, "BT /F1 20 Tf 20 150 Td (Hello) Tj ET", u"Hello", 4},
        {"vertical", helvetica, "BT /F1 20 Tf 0 1 -1 0 100 50 Tm (Hello) Tj ET", u"Hello", 1},
        {"upside down", helvetica, "BT /F1 20 Tf -1 0 0 -1 150 150 Tm (Hello) Tj ET", u"Hello", 1},
        {"three-line block", helvetica,
         "BT /F1 20 Tf 20 150 Td (One) Tj 0 -30 Td (Two) Tj 0 -30 Td (Three) Tj ET", u"Two", 0},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.name);
        auto f = EditFixture::FromPdf(tc.pdf(tc.content));
        DocumentState& doc = f->doc();
        const int32_t run = RunIndex(doc, tc.run);
        ASSERT_GE(run, 0);
        const CaretGeometry start = *CaretAt(doc, run, -1);
        const CaretGeometry at = *CaretAt(doc, run, tc.k);
        CaretModel c = CaretOn(doc, run, tc.k);
        ASSERT_TRUE(StartTyping(doc, c));
        TypeAndCompare(*f, c, tc.pdf, u"abc");
        EXPECT_EQ(c.cursorPos, tc.k + 3);
        EXPECT_FALSE(c.HasMarking());
        // Read again: the run holds old[0..k] + abc + rest, starts where it did, and "a" stands
        // where the caret stood.
        f->ShowPage(1);
        std::u16string want = tc.run;
        const std::u16string codes = tc.name == std::string("Identity-H") ? u"\x05\x06\x07" : u"abc";
        want.insert(static_cast<size_t>(tc.k + 1), codes);
        const int32_t typed = RunIndex(doc, want);
        ASSERT_GE(typed, 0);
        const CaretGeometry started = *CaretAt(doc, typed, -1);
        EXPECT_NEAR(started.x, start.x, 1);
        EXPECT_NEAR(started.y, start.y, 1);
        const CaretGeometry a = *CaretAt(doc, typed, tc.k);
        EXPECT_NEAR(a.x, at.x, 1);
        EXPECT_NEAR(a.y, at.y, 1);
    }
}

TEST(Typing, NothingForControlsAndCharactersTheFontLacksGoOnInACompleteFont) {
    auto f = EditFixture::FromPdf(IdentityFont()("BT /F1 20 Tf 20 150 Td <00010002> Tj ET"));
    DocumentState& doc = f->doc();
    CaretModel c = CaretOn(doc, RunIndex(doc, u"\x01\x02"), 1);
    const std::string content = f->Content();
    for (const char16_t ch : {u'\t', u'\n', u'\r', u'\x1b'}) {
        EXPECT_FALSE(TypeChar(doc, c, ch).changed) << static_cast<int>(ch);
    }
    EXPECT_EQ(f->Content(), content);
    EXPECT_EQ(c.cursorPos, 1);
    // The font has no code for z and y: they are not lost but written in a new run of the
    // installed font for new text, in the run's size, where the caret stood.
    EXPECT_FALSE(c.fallbacktold);
    EXPECT_TRUE(TypeChar(doc, c, u'z').changed);
    EXPECT_TRUE(c.fallbacktold);
    EXPECT_TRUE(TypeChar(doc, c, u'y').changed);
    const std::string now = f->Content();
    EXPECT_NE(now.find("BT /F1 20 Tf 20 150 Td <00010002> Tj ET"), std::string::npos) << now;
    // After the second character: 20 + (600 + 500) / 1000 x 20.
    EXPECT_NE(now.find("/Arial 1 Tf\r\n20.00 0.00 0.00 20.00 42.00 150.00 Tm\r\n[(zy)] TJ"), std::string::npos) << now;
}

// An empty show of the lacking font where the caret stands (files have them) does not take the
// new run's place: the character goes into the complete font once, instead of a new run being
// started again and again for it.
TEST(Typing, TheCompleteFontRunIsNotTakenByAnEmptyShowOfTheLackingFont) {
    auto f = EditFixture::FromPdf(
        IdentityFont()("BT /F1 20 Tf 20 150 Td <00010002> Tj ET BT /F1 20 Tf 42 150 Td <> Tj ET"));
    DocumentState& doc = f->doc();
    CaretModel c = CaretOn(doc, RunIndex(doc, u"\x01\x02"), 1);
    EXPECT_TRUE(TypeChar(doc, c, u'z').changed);
    const std::string now = f->Content();
    EXPECT_NE(now.find("[(z)] TJ"), std::string::npos) << now;
    size_t runs = 0;
    for (size_t at = now.find("/Arial 1 Tf"); at != std::string::npos; at = now.find("/Arial 1 Tf", at + 1)) ++runs;
    EXPECT_EQ(runs, 1u) << now;
}

// Two columns: typing at the end of the left column's line with reflow, in characters the font
// lacks, continues in a new run that keeps the line's flow region; the right column's line on the
// same baseline stays where it was.
TEST(Typing, TheCompleteFontRunKeepsTheFlowRegionOfTheLine) {
    auto f = EditFixture::FromPdf(IdentityFont()("BT /F1 10 Tf 10 150 Td <00010002> Tj ET "
                                                 "BT /F1 10 Tf 10 138 Td <000100020003000400050006> Tj ET "
                                                 "BT /F1 10 Tf 120 150 Td <0003> Tj ET "
                                                 "BT /F1 10 Tf 120 138 Td <0004> Tj ET"));
    DocumentState& doc = f->doc();
    f->ShowPage(1);
    const int32_t index = RunIndex(doc, u"\x01\x02");
    const TRect right = RunRectOf(doc, RunIndex(doc, u"\x03"));
    CaretModel c;
    c.cursorpage = 1;
    PlaceCaret(c, TellMeCursorObjNr(doc, c, index), 1);
    c.reflow = true;
    FindMaxx(doc, c, false, index, false, 0, 0);
    ASSERT_TRUE(StartTyping(doc, c));
    for (const char16_t ch : std::u16string(u"zyzyzy")) {
        c.reflow = true;  // as the window sets it from its option before every key
        EXPECT_TRUE(TypeChar(doc, c, ch).changed);
    }
    const std::string now = f->Content();
    EXPECT_NE(now.find("[(zyzyzy)] TJ"), std::string::npos) << now;
    EXPECT_NE(now.find("120 150 Td <0003> Tj"), std::string::npos) << now;
    f->ShowPage(1);
    EXPECT_EQ(RunRectOf(doc, RunIndex(doc, u"\x03")).left, right.left);
}

TEST(Typing, ReflowMovesTheRestOfTheLineOnly) {
    const std::string block = "BT /F1 20 Tf 20 150 Td (Hello) Tj 60 0 Td (World) Tj ET "
                              "BT /F1 20 Tf 20 120 Td (Below) Tj ET";
    auto f = EditFixture::FromPdf(BuildPdf({block}));
    DocumentState& doc = f->doc();
    const TRect world = RunRectOf(doc, RunIndex(doc, u"World"));
    const TRect below = RunRectOf(doc, RunIndex(doc, u"Below"));
    CaretModel c = CaretOn(doc, RunIndex(doc, u"Hello"), 1);
    c.reflow = true;
    TypeAndCompare(*f, c, WithFont(testing::kHelvetica), u"abc");
    EXPECT_EQ(doc.texte[static_cast<size_t>(*CaretRecord(doc, c))].textobj->codetext, u"Heabcllo");
    f->ShowPage(1);
    // a, b and c are 11.12, 11.12 and 10 points wide at 20 points: 43 pixels.
    EXPECT_NEAR(RunRectOf(doc, RunIndex(doc, u"World")).left - world.left, 43, 1);
    EXPECT_EQ(RunRectOf(doc, RunIndex(doc, u"Below")).left, below.left);
}

TEST(EditingKeys, EnterSplitsAndOpensTheNextLine) {
    struct Case {
        int32_t pos;
        std::u16string first, second;  // the runs after Enter
    };
    for (const Case& tc : {Case{-1, u"", u"Hello"}, Case{1, u"He", u"llo"}, Case{4, u"Hello", u""}}) {
        SCOPED_TRACE(tc.pos);
        auto f = EditFixture::FromPdf(BuildPdf({"BT /F1 20 Tf 40 150 Td (Hello) Tj ET BT /F1 20 Tf 20 120 Td (Next) Tj ET"}));
        DocumentState& doc = f->doc();
        const TRect R = RunRectOf(doc, RunIndex(doc, u"Hello"));
        const TRect next = RunRectOf(doc, RunIndex(doc, u"Next"));
        CaretModel c = CaretOn(doc, RunIndex(doc, u"Hello"), tc.pos);
        c.reflow = true;
        EXPECT_TRUE(EditKey(doc, c, EditKeyCode::Enter, false, false).changed);
        const auto fresh = EditFixture::FromPdf(BuildPdf({f->Content()}));
        ASSERT_TRUE(SameShapes(doc, fresh->doc()));
        f->ShowPage(1);
        const int32_t second = RunIndex(doc, tc.second);
        ASSERT_GE(second, 0);
        // The second half goes 1.5 heights down to the start of the line, the caret before it;
        // the line below makes room.
        const TRect s = RunRectOf(doc, second);
        EXPECT_NEAR(s.left, R.left, 1);
        EXPECT_NEAR(s.top - R.top, 1.5 * (R.bottom - R.top), 1);
        EXPECT_NEAR(RunRectOf(doc, RunIndex(doc, u"Next")).top - next.top, 1.5 * (R.bottom - R.top), 1);
        if (!tc.first.empty()) {
            EXPECT_NEAR(RunRectOf(doc, RunIndex(doc, tc.first)).left, R.left, 1);
        }
    }
}

TEST(EditingKeys, EnterOnVerticalTextOpensTheNextColumn) {
    // Text turned by 90 degrees reads upwards; its lines follow to the right. Enter before the
    // first character moves the run and the column after it 1.5 widths right, not along the column.
    auto f = EditFixture::FromPdf(BuildPdf({"BT /F1 20 Tf 0 1 -1 0 100 50 Tm (Hello) Tj ET "
                                            "BT /F1 20 Tf 0 1 -1 0 130 50 Tm (Next) Tj ET"}));
    DocumentState& doc = f->doc();
    const TRect hello = RunRectOf(doc, RunIndex(doc, u"Hello")), next = RunRectOf(doc, RunIndex(doc, u"Next"));
    CaretModel c = CaretOn(doc, RunIndex(doc, u"Hello"), -1);
    c.reflow = true;
    EditKey(doc, c, EditKeyCode::Enter, false, false);
    const auto fresh = EditFixture::FromPdf(BuildPdf({f->Content()}));
    ASSERT_TRUE(SameShapes(doc, fresh->doc()));
    f->ShowPage(1);
    const float step = 1.5f * static_cast<float>(hello.right - hello.left);
    const TRect h = RunRectOf(doc, RunIndex(doc, u"Hello")), n = RunRectOf(doc, RunIndex(doc, u"Next"));
    EXPECT_NEAR(h.left - hello.left, step, 1);
    EXPECT_NEAR(h.top, hello.top, 1);
    EXPECT_NEAR(n.left - next.left, step, 1);
    EXPECT_NEAR(n.top, next.top, 1);
}

const std::string kBlock = "BT /F1 20 Tf 20 150 Td (one two) Tj ET BT /F1 20 Tf 20 120 Td (three four) Tj ET "
                           "BT /F1 20 Tf 20 90 Td (five) Tj ET";

TEST(EditingKeys, DeleteAtTheEndOfTheLastLineChangesNothing) {
    auto f = EditFixture::FromPdf(BuildPdf({kBlock}));
    DocumentState& doc = f->doc();
    CaretModel c = CaretOn(doc, RunIndex(doc, u"five"), 3);
    FindMaxx(doc, c, false, RunIndex(doc, u"one two"), false, 0, 0);
    const std::string content = f->Content();
    EditKey(doc, c, EditKeyCode::Delete, false, false);
    EXPECT_EQ(f->Content(), content);
    EXPECT_EQ(c.cursorPos, 3);
    EXPECT_EQ(*CaretRecord(doc, c), RunIndex(doc, u"five"));
    EXPECT_FALSE(c.HasMarking());
}

TEST(EditingKeys, DeleteAndBackspaceJoinLines) {
    auto f = EditFixture::FromPdf(BuildPdf({kBlock}));
    DocumentState& doc = f->doc();
    const TRect one = RunRectOf(doc, RunIndex(doc, u"one two"));
    CaretModel c = CaretOn(doc, RunIndex(doc, u"one two"), 6);
    c.reflow = true;
    FindMaxx(doc, c, true, -1, false, 0, 0);
    // Delete at the end of the first line pulls the second up behind it.
    EditKey(doc, c, EditKeyCode::Delete, false, false);
    const auto fresh = EditFixture::FromPdf(BuildPdf({f->Content()}));
    ASSERT_TRUE(SameShapes(doc, fresh->doc()));
    f->ShowPage(1);
    const TRect three = RunRectOf(doc, RunIndex(doc, u"three four"));
    EXPECT_NEAR(three.top, one.top, 1);
    EXPECT_NEAR(three.left, one.right, 1);
    // A run whose array opens with a number keeps its start when a character goes.
    {
        auto g = EditFixture::FromPdf(BuildPdf({"BT /F1 20 Tf 20 150 Td [-500 (Hello)] TJ ET"}));
        const int32_t run = RunIndex(g->doc(), u"Hello");
        const CaretGeometry start = *CaretAt(g->doc(), run, -1);
        CaretModel h = CaretOn(g->doc(), run, 2);
        EditKey(g->doc(), h, EditKeyCode::Backspace, false, false);
        g->ShowPage(1);
        const int32_t cut = RunIndex(g->doc(), u"Helo");
        ASSERT_GE(cut, 0);
        EXPECT_NEAR(CaretAt(g->doc(), cut, -1)->x, start.x, 1);
    }
    // Backspace inside a run deletes the character before the caret.
    CaretModel b = CaretOn(doc, RunIndex(doc, u"five"), 1);
    EditKey(doc, b, EditKeyCode::Backspace, false, false);
    EXPECT_GE(RunIndex(doc, u"fve"), 0);
    EXPECT_EQ(b.cursorPos, 0);
}

TEST(EditingKeys, BackspaceOnTheFirstLineStopsAtTheFlowTop) {
    struct Case {
        float top;   // the flow area's top in points
        int32_t up;  // pixels the line moves up
    };
    // The line's top is 40 pixels (30 points) from the page's top; it is 27 pixels high.
    for (const Case tc : {Case{0, 40}, Case{15, 20}, Case{30, 0}, Case{60, 0}}) {
        SCOPED_TRACE(tc.top);
        auto f = EditFixture::FromPdf(BuildPdf({"BT /F1 20 Tf 20 150 Td (Hello) Tj ET"}));
        DocumentState& doc = f->doc();
        const TRect r = RunRectOf(doc, RunIndex(doc, u"Hello"));
        CaretModel c = CaretOn(doc, RunIndex(doc, u"Hello"), -1);
        c.maxflowy2 = tc.top;
        EditKey(doc, c, EditKeyCode::Backspace, false, false);
        f->ShowPage(1);
        EXPECT_NEAR(r.top - RunRectOf(doc, RunIndex(doc, u"Hello")).top, tc.up, 1);
    }
}

TEST(EditingKeys, WordJumpsHomeAndEnd) {
    auto f = EditFixture::FromPdf(BuildPdf({kBlock}));
    DocumentState& doc = f->doc();
    const int32_t three = RunIndex(doc, u"three four");
    CaretModel c = CaretOn(doc, three, 7);  // inside "four"
    FindMaxx(doc, c, true, -1, false, 0, 0);
    EditKey(doc, c, EditKeyCode::Left, false, true);
    EXPECT_EQ(c.cursorPos, 5);  // before "f"
    EditKey(doc, c, EditKeyCode::Left, false, true);
    EXPECT_EQ(c.cursorPos, -1);  // before "three"
    PlaceCaret(c, c.cursorObj, 1);
    EditKey(doc, c, EditKeyCode::Right, false, true);
    EXPECT_EQ(c.cursorPos, 5);  // before "four"
    doc.flags.modifieddocument = false;
    EditKey(doc, c, EditKeyCode::End, false, false);
    EXPECT_EQ(c.cursorPos, 9);
    EXPECT_TRUE(doc.flags.modifieddocument);
    EditKey(doc, c, EditKeyCode::Home, false, true);
    EXPECT_EQ(*CaretRecord(doc, c), RunIndex(doc, u"one two"));
    EXPECT_EQ(c.cursorPos, -1);
    EditKey(doc, c, EditKeyCode::Down, false, false);
    EXPECT_EQ(*CaretRecord(doc, c), three);
}

TEST(MarkedText, ShiftRightThreeTimesThenALetterReplacesThree) {
    auto f = EditFixture::FromPdf(BuildPdf({kBlock}));
    DocumentState& doc = f->doc();
    CaretModel c = CaretOn(doc, RunIndex(doc, u"one two"), 0);
    for (int i = 0; i < 3; ++i) EditKey(doc, c, EditKeyCode::Right, true, false);
    EXPECT_TRUE(c.HasMarking());
    const MarkingLayout m = ComputeMarking(doc, c);
    ASSERT_EQ(m.ranges.size(), 1u);
    EXPECT_EQ(m.ranges[0].from, 1);
    EXPECT_EQ(m.ranges[0].to, 4);
    TypeChar(doc, c, u'X');
    const auto fresh = EditFixture::FromPdf(BuildPdf({f->Content()}));
    ASSERT_TRUE(SameShapes(doc, fresh->doc()));
    EXPECT_GE(RunIndex(doc, u"oXtwo"), 0);
    EXPECT_EQ(c.cursorPos, 1);
}

TEST(MarkedText, DeletingOverThreeLinesEmptiesTheMiddle) {
    const std::string lines = "BT /F1 20 Tf 20 150 Td (alpha) Tj ET BT /F1 20 Tf 20 120 Td (beta) Tj ET "
                              "BT /F1 20 Tf 20 90 Td (gamma) Tj ET";
    auto f = EditFixture::FromPdf(BuildPdf({lines}));
    DocumentState& doc = f->doc();
    CaretModel c = CaretOn(doc, RunIndex(doc, u"alpha"), 1);
    FindMaxx(doc, c, true, -1, false, 0, 0);
    c.shift = true;
    CaretTo(doc, c, RunIndex(doc, u"gamma"), 1);
    c.shift = false;
    ASSERT_TRUE(DeleteMarkierung(doc, c));
    EXPECT_EQ(f->Content(), "BT /F1 20 Tf 20 150 Td (al) Tj ET BT /F1 20 Tf 20 120 Td () Tj ET "
                            "BT /F1 20 Tf 20 90 Td (mma) Tj ET\n");
    EXPECT_FALSE(c.HasMarking());
    EXPECT_EQ(*CaretRecord(doc, c), RunIndex(doc, u"al"));
    EXPECT_EQ(c.cursorPos, 1);
}

TEST(MarkedText, RecolourExactlyTheMarkedCharacters) {
    auto f = EditFixture::FromPdf(BuildPdf({"BT /F1 20 Tf 20 150 Td (Hello) Tj ET"}));
    DocumentState& doc = f->doc();
    CaretModel c = CaretOn(doc, RunIndex(doc, u"Hello"), 0);
    c.shift = true;
    SetCursorpos(c, 2);  // "el" marked
    c.shift = false;
    ASSERT_TRUE(SetSelTextColor(doc, c, 0x0000FF));
    f->ShowPage(1);
    const auto colour = [&](const std::u16string& s) { return doc.texte[static_cast<size_t>(RunIndex(doc, s))].col2; };
    ASSERT_GE(RunIndex(doc, u"H"), 0);
    ASSERT_GE(RunIndex(doc, u"el"), 0);
    ASSERT_GE(RunIndex(doc, u"lo"), 0);
    EXPECT_EQ(colour(u"H"), 0u);
    EXPECT_EQ(colour(u"el") & 0xFFFFFF, 0x0000FFu);
    EXPECT_EQ(colour(u"lo"), 0u);
}

TEST(MarkedText, CopyTwoLinesAsTwoParagraphsLeftToRight) {
    // "right" comes first in the content but stands right of "left".
    auto f = EditFixture::FromPdf(BuildPdf({"BT /F1 20 Tf 100 150 Td (right) Tj ET BT /F1 20 Tf 20 150 Td (left) Tj ET "
                                            "BT /F1 10 Tf 1 0 0 rg 20 120 Td (under) Tj ET"}));
    DocumentState& doc = f->doc();
    CaretModel c = CaretOn(doc, RunIndex(doc, u"left"), -1);
    FindMaxx(doc, c, true, -1, false, 0, 0);
    c.shift = true;
    CaretTo(doc, c, RunIndex(doc, u"under"), 4);
    c.shift = false;
    const std::vector<CopiedParagraph> p = CopyMarkedText(doc, c);
    ASSERT_EQ(p.size(), 2u);
    ASSERT_EQ(p[0].size(), 2u);
    EXPECT_EQ(p[0][0].text, u"left");
    EXPECT_EQ(p[0][1].text, u"right");
    EXPECT_EQ(p[0][0].size, 20);
    EXPECT_EQ(p[1][0].text, u"under");
    EXPECT_EQ(p[1][0].colour & 0xFFFFFF, 0x0000FFu);
    EXPECT_EQ(PlainTextOf(p), u"leftright\nunder");
}

TEST(MarkedText, PasteTypesLinesWithOneEnter) {
    auto f = EditFixture::FromPdf(BuildPdf({"BT /F1 20 Tf 20 150 Td (Hello) Tj ET"}));
    DocumentState& doc = f->doc();
    CaretModel c = CaretOn(doc, RunIndex(doc, u"Hello"), 4);
    PasteText(doc, c, u"ab\r\ncd");
    f->ShowPage(1);
    EXPECT_GE(RunIndex(doc, u"Helloab"), 0);
    EXPECT_GE(RunIndex(doc, u"cd"), 0);
    EXPECT_GT(RunRectOf(doc, RunIndex(doc, u"cd")).top, RunRectOf(doc, RunIndex(doc, u"Helloab")).bottom);
}

TEST(TypingUndo, BurstAndEveryCharacter) {
    for (const bool every : {false, true}) {
        SCOPED_TRACE(every);
        auto f = EditFixture::FromPdf(BuildPdf({"BT /F1 20 Tf 20 150 Td (Hello) Tj ET"}));
        DocumentState& doc = f->doc();
        const std::string original = f->Content();
        CaretModel c = CaretOn(doc, RunIndex(doc, u"Hello"), 4);
        c.undoeverychar = every;
        ASSERT_TRUE(StartTyping(doc, c));
        std::vector<std::string> steps{original};
        for (const char16_t ch : std::u16string(u"abc")) {
            TypeChar(doc, c, ch);
            steps.push_back(f->Content());
        }
        EditKey(doc, c, EditKeyCode::Backspace, false, false);
        steps.push_back(f->Content());
        if (!every) {
            RckgngigmachenbiszumgespeichertenZustand1Click(doc);
            EXPECT_EQ(f->Content(), original);
            continue;
        }
        for (size_t i = steps.size() - 1; i > 0; --i) {
            RckgngigmachenbiszumgespeichertenZustand1Click(doc);
            EXPECT_EQ(f->Content(), steps[i - 1]) << i;
        }
    }
}

// The output of a command ("" when it fails).
std::string Output(const std::string& command) {
    std::string out;
    if (FILE* f = popen((command + " 2>/dev/null").c_str(), "r")) {
        char buf[4096];
        for (size_t n; (n = fread(buf, 1, sizeof buf, f)) > 0;) out.append(buf, n);
        if (pclose(f) != 0) return {};
    }
    return out;
}

TEST(TypingSave, SavedFilePassesQpdfAndShowsTheEditedWords) {
    auto f = EditFixture::FromPdf(BuildPdf({kBlock}));
    DocumentState& doc = f->doc();
    CaretModel c = CaretOn(doc, RunIndex(doc, u"one two"), 2);
    c.reflow = true;
    ASSERT_TRUE(StartTyping(doc, c));
    PasteText(doc, c, u"X\rnew");
    auto saved = f->SaveAndReopen("typed.pdf");
    const std::string file = (f->folder() / "typed.pdf").string();
    EXPECT_TRUE(testing::Shell("qpdf --check '" + file + "'"));
    const std::string text = Output("pdftotext -layout '" + file + "' -");
    EXPECT_NE(text.find("oneX"), std::string::npos) << text;
    EXPECT_NE(text.find("new two"), std::string::npos) << text;
    EXPECT_NE(text.find("three four"), std::string::npos) << text;
}

// Typing with reflow moves the rest of the line once per key. A run moved again keeps one frame
// of positioning commands: the content does not grow by a frame per key, and readers see the
// runs where the page shows them.
TEST(Typing, ARunMovedAgainKeepsOneFrame) {
    const std::string block = "BT /F1 10 Tf 20 150 Td (Hello) Tj 35 0 Td (World) Tj 35 0 Td (Again) Tj ET";
    auto f = EditFixture::FromPdf(BuildPdf({block}));
    DocumentState& doc = f->doc();
    const TRect world = RunRectOf(doc, RunIndex(doc, u"World"));
    CaretModel c = CaretOn(doc, RunIndex(doc, u"Hello"), 1);
    c.reflow = true;
    TypeAndCompare(*f, c, WithFont(testing::kHelvetica), u"abcab");
    const std::string content = f->Content();
    const auto count = [&](const std::string& what) {
        size_t n = 0;
        for (size_t at = content.find(what); at != std::string::npos; at = content.find(what, at + 1)) ++n;
        return n;
    };
    // One frame for each of the two runs that moved.
    EXPECT_EQ(count("[()"), 2u) << content;
    EXPECT_EQ(count(" 0 TL "), 2u) << content;
    f->ShowPage(1);
    // a, b, c, a and b are 5.56, 5.56, 5, 5.56 and 5.56 points wide at 10 points: 36.3 pixels.
    EXPECT_NEAR(RunRectOf(doc, RunIndex(doc, u"World")).left - world.left, 36.3, 1);
    auto saved = f->SaveAndReopen("moved.pdf");
    const std::string bbox = Output("pdftotext -bbox '" + (f->folder() / "moved.pdf").string() + "' -");
    // The words' left edges as pdftotext reads them: the line's start, then the moved runs.
    for (const auto& [word, x] : {std::pair{"Heabcabllo", 20.0}, {"World", 55 + 27.24}, {"Again", 90 + 27.24}}) {
        const size_t at = bbox.find(std::string(">") + word + "<");
        ASSERT_NE(at, std::string::npos) << word << "\n" << bbox;
        const size_t xmin = bbox.rfind("xMin=\"", at);
        ASSERT_NE(xmin, std::string::npos);
        EXPECT_NEAR(std::stod(bbox.substr(xmin + 6)), x, 0.5) << word;
    }
}

}  // namespace
}  // namespace halvora

