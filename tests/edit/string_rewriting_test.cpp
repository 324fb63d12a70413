// Writing a run's operand anew from its codes, deleting characters and the strings of marked runs.
#include "pdf/content/content_splice.h"
#include "edit/text/string_rewriting.h"
#include "edit_fixture.h"

#include <gtest/gtest.h>

namespace halvora {
namespace {

using testing::EditFixture;

// Edits text-showing operands in page content and compares the exact bytes written. Runs are taken
// from the fixture's drawables, turned into their index in doc.texte by IndexOf, and passed to the
// rewriting calls by that index. The pointer must therefore point into doc.texte. One test also
// checks that the stream offsets kept after an edit equal those a new reading of the page gives.
int32_t IndexOf(DocumentState& doc, const ttext* t) { return static_cast<int32_t>(t - &doc.texte[0]); }

struct Offsets {
    int32_t pos, end, end2;
    bool operator==(const Offsets&) const = default;
};

// Collects the offsets of every record on the page in record order, not just those of the edited
// run, so a record after the edit that was not shifted shows up as a difference.
std::vector<Offsets> AllOffsets(const DocumentState& doc, int32_t page) {
    std::vector<Offsets> out;
    for (const ttext& t : doc.texte) {
        if (t.page == page) out.push_back({t.streampos, t.streamend, t.streamend2});
    }
    return out;
}

const std::string kBefore = "BT /F1 12 Tf 20 150 Td ";
// The path and the second text block lie behind the operand, so their offsets have to move
// whenever its length changes.
const std::string kAfter = " ET 0 0 m 5 5 l S BT /F1 9 Tf 1 2 Td (tail) Tj ET";

TEST(SetNewText, OperandFormsAndOffsetsOfAFreshReading) {
    const std::u16string zero{u'A', 0xFFFF};
    struct Case {
        std::string operand;
        std::u16string codes;
        // A nonzero entry is written as a number behind the character with the same index: -250 at
        // index 2 of Hxllo gives (Hxl)-250(lo). Behind the last character it is followed by an
        // empty string.
        std::vector<float> widths;
        float firstmove;
        std::string written;
    };
    // The ' operator moves to the next line and takes a plain string only. When numbers are
    // needed, an empty string with ' keeps the line move and a TJ array shows the text.
    const std::vector<Case> cases = {
        {"[(Hello)] TJ", u"Hxllo", {0, 0, 0, 0, 0}, 0, "[(Hxllo)] TJ"},
        {"[(Hello)] TJ", u"Hxllo", {0, 0, -250, 0, 0}, 0, "[(Hxl)-250(lo)] TJ"},
        {"[(Hello)] TJ", u"Hi", {0, 12}, 0, "[(Hi)12()] TJ"},
        {"[(Hello)] TJ", u"Hi", {0, 0}, 12.5f, "[()12.5(Hi)] TJ"},
        {"[(Hello)] TJ", u"", {}, 0, "[()] TJ"},
        {"(Hello) Tj", u"()\n", {0, 0, 0}, 0, "(\\(\\)\\012) Tj"},
        {"(Hello) Tj", u"", {}, 0, "() Tj"},
        // A shown string that needs numbers becomes an array.
        {"(Hello) Tj", u"Hel", {0, -100, 0}, 0, "[(He)-100(l)] TJ"},
        {"(Hello) '", u"Hel", {0, -100, 0}, 0, "() ' [(He)-100(l)] TJ"},
        {"<48656C6C6F> Tj", u"Hi", {0, 0}, 0, "<4869> Tj"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.operand);
        EditFixture f({kBefore + c.operand + kAfter});
        DocumentState& doc = f.doc();
        const auto runs = f.Drawables();
        ASSERT_GE(runs.size(), 2u);
        ASSERT_TRUE(SetNewText(doc, IndexOf(doc, runs[0]), c.codes, c.widths, false, c.firstmove));
        EXPECT_EQ(f.Content(), kBefore + c.written + kAfter + "\n");
        if (c.operand.ends_with("'")) continue;  // the empty string is a run of its own when read again
        // Taken before ShowPage, so these are the offsets the edit itself left behind.
        const std::vector<Offsets> moved = AllOffsets(doc, 1);
        f.ShowPage(1);
        EXPECT_EQ(moved, AllOffsets(doc, 1));
    }
}

TEST(SetNewText, TwoByteHexCodesAndUndecodedPage) {
    // A two-byte run written as hex keeps four digits per code; code 0 is 0000.
    EditFixture f({kBefore + "<00410042> Tj" + kAfter});
    DocumentState& doc = f.doc();
    ttext& run = *const_cast<ttext*>(f.Drawables()[0]);
    run.smode = 3;
    // 0xFFFF stands for code 0 in the code text, which is why the second code comes out as 0000.
    ASSERT_TRUE(SetNewText(doc, IndexOf(doc, &run), std::u16string{0x4E2D, 0xFFFF}, std::vector<float>{0, 0}, true, 0));
    EXPECT_EQ(f.Content(), kBefore + "<4E2D0000> Tj" + kAfter + "\n");
    // An undecoded page: message 53 and no change.
    doc.pages[0].loaded = false;
    EXPECT_FALSE(SetNewText(doc, IndexOf(doc, &run), u"x", std::vector<float>{0}, true, 0));
    EXPECT_TRUE(f.services().messages.errorShown());
}

TEST(DeleteCharacters, FromRecordAndContent) {
    EditFixture f({kBefore + "[(Hel) -20 (lo)] TJ" + kAfter});
    DocumentState& doc = f.doc();
    const int32_t i = IndexOf(doc, f.Drawables()[0]);
    // GetZeichen returns the character behind the given index: -1 gives the first, 3 the fifth,
    // and 4 finds none and gives -1. Zeichenbreite and the deletions count from 0 at the character
    // itself.
    EXPECT_EQ(GetZeichen(doc, i, -1), u'H');
    EXPECT_EQ(GetZeichen(doc, i, 3), u'o');
    EXPECT_EQ(GetZeichen(doc, i, 4), -1);
    EXPECT_GT(Zeichenbreite(doc, i, 0), 0.0f);
    EXPECT_EQ(Zeichenbreite(doc, i, 5), 0.0f);
    ASSERT_TRUE(DelOneCharacter(doc, i, 1, false));
    EXPECT_EQ(f.Content(), kBefore + "[(Hl)-20(lo)] TJ" + kAfter + "\n");
    EXPECT_EQ(doc.texte[static_cast<size_t>(i)].textobj->codetext, u"Hllo");
    // Four codes are left in Hllo, so this span empties the run and its -20 goes as well.
    ASSERT_TRUE(DelCharacters(doc, i, 0, 4, false));
    EXPECT_EQ(f.Content(), kBefore + "[()] TJ" + kAfter + "\n");
    EXPECT_FALSE(DelCharacters(doc, i, 0, 1, false));  // nothing left to delete
}

TEST(DeleteMarkedTexts, StringsOfMarkedRunsOnly) {
    // The escaped bracket must not end the first string, and the hex string must be emptied like a
    // literal one.
    EditFixture f({"BT /F1 12 Tf 1 2 Td (a\\)b) Tj [(x) 5 <41>] TJ (keep) Tj ET"});
    DocumentState& doc = f.doc();
    const auto runs = f.Drawables();
    ASSERT_EQ(runs.size(), 3u);
    const_cast<ttext*>(runs[0])->deletethis = true;
    const_cast<ttext*>(runs[1])->deletethis = true;
    ASSERT_TRUE(DeleteMarkedTexts(doc));
    EXPECT_EQ(f.Content(), "BT /F1 12 Tf 1 2 Td () Tj [() 5 ()] TJ (keep) Tj ET\n");
}

}  // namespace
}  // namespace halvora
