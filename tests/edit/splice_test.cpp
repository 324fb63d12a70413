// The splice protocol: cuts, replacements and the prepend/append of a page's content.
#include "pdf/content/content_splice.h"
#include "edit_fixture.h"

#include <gtest/gtest.h>

namespace halvora {
namespace {

using testing::EditFixture;

// Runs byte-level edits on the content of a small fixture page and compares the resulting bytes,
// flags or drawables. The offsets from and too are zero-based and both inclusive. An edit acts on
// the page that pageed selects and reads it again at once, unless deferinterpretation is set; then
// the drawables stay as they were until InterpretPageAgain runs.
TEST(ContentSplice, CutsAndReplacements) {
    struct Case {
        const char* name;
        int32_t from, too;
        const char* text;
        const char* after;
    };
    // The page content is "0 0 m 10 10 l S\n" (16 bytes).
    const Case cases[] = {
        {"cut the painting operator", 14, 14, "", "0 0 m 10 10 l \n"},
        {"replace it", 14, 14, "f*", "0 0 m 10 10 l f*\n"},
        {"from above too removes nothing", 9, 3, "", "0 0 m 10 10 l S\n"},
        {"from at the end inserts nothing", 16, 20, "x", "0 0 m 10 10 l S\n"},
        {"everything", 0, 15, "", ""},
    };
    // Each case starts from a fresh fixture because its offsets refer to the unedited 16 bytes.
    // 14, 14 takes just the S, while 0, 15 takes the line feed too and leaves length 0.
    for (const Case& c : cases) {
        EditFixture f({"0 0 m 10 10 l S"});
        DocumentState& doc = f.doc();
        // Cleared so that the check below proves the call set it, even for from 9 and too 3, where
        // no byte changes.
        doc.flags.modifieddocument = false;
        ASSERT_TRUE(ReCreateVektorPageSrc(doc, c.from, c.too, c.text, true)) << c.name;
        EXPECT_EQ(f.Content(), c.after) << c.name;
        EXPECT_TRUE(doc.pages[0].contentchanged) << c.name;
        EXPECT_TRUE(doc.flags.modifieddocument) << c.name;
        EXPECT_EQ(doc.pages[0].contentlen, static_cast<int32_t>(std::string(c.after).size())) << c.name;
    }
    EditFixture f({"0 0 m 10 10 l S"});
    ASSERT_TRUE(DelVektorFromPageSrc(f.doc(), 0, 15, false));
    EXPECT_TRUE(f.Drawables().empty());
}

TEST(ContentSplice, PrependAndAppend) {
    EditFixture f({"0 0 m 10 10 l S"});
    DocumentState& doc = f.doc();
    const size_t changes = doc.undo.undopages.size();
    doc.flags.modifieddocument = false;
    // Both texts empty: no byte changes, the page is read again and the document is modified.
    ASSERT_TRUE(AddToPageSourceCode(doc, "", ""));
    EXPECT_EQ(f.Content(), "0 0 m 10 10 l S\n");
    EXPECT_TRUE(doc.flags.modifieddocument);
    EXPECT_EQ(doc.undo.undopages.size(), changes + 1);
    // The parts are joined as they stand, so each text has to bring its own separators.
    ASSERT_TRUE(AddToPageSourceCode(doc, "q\r\n", "\r\nQ\r\n5 5 m 6 6 l S"));
    EXPECT_EQ(f.Content(), "q\r\n0 0 m 10 10 l S\n\r\nQ\r\n5 5 m 6 6 l S");
    EXPECT_EQ(f.Drawables().size(), 2u);
    // Deferred: the page is left to be read when it is next painted.
    doc.objectedit.deferinterpretation = true;
    // The leading blank keeps the old final S and the new 7 apart as tokens.
    ASSERT_TRUE(AddToPageSourceCode(doc, "", " 7 7 m 8 8 l S"));
    EXPECT_FALSE(doc.pages[0].interpreted);
    EXPECT_EQ(f.Drawables().size(), 2u);
    InterpretPageAgain(doc, 0);
    EXPECT_EQ(f.Drawables().size(), 3u);
}

TEST(ContentSplice, OutsideThePageListNothingHappens) {
    EditFixture f({"0 0 m 10 10 l S"});
    DocumentState& doc = f.doc();
    doc.view.pageed = 2;
    EXPECT_FALSE(AddToPageSourceCode(doc, "q", "Q"));
    EXPECT_FALSE(ReCreateVektorPageSrc(doc, 0, 3, "", true));
    EXPECT_TRUE(f.services().messages.shown().empty());
    EXPECT_FALSE(doc.pages[0].contentchanged);
}

}  // namespace
}  // namespace halvora
