// The character count of a document and the hint for pages without text.
#include "edit/text/text_statistics.h"
#include "edit_fixture.h"

#include <gtest/gtest.h>

namespace halvora {
namespace {

using testing::EditFixture;

// Five letters of Hello, five from the two strings Wo and rld, and three on the last page give 13.
// The -20 between the strings is spacing and no character, and the middle page has just a path.
TEST(TextStatistics, CharactersOfEveryPage) {
    EditFixture f({"BT /F1 12 Tf 10 100 Td (Hello) Tj 0 -14 Td [(Wo) -20 (rld)] Tj ET", "0 0 m 5 5 l S",
                   "BT /F1 12 Tf 10 100 Td (abc) Tj ET"});
    EXPECT_EQ(CountCharacterActionExecute(f.doc()), 13);
    ASSERT_FALSE(f.services().messages.shown().empty());
    EXPECT_EQ(f.services().messages.shown().back(), u"The number of characters is: 13");
    // The count covers all three pages, yet pageed must still be 1 afterwards.
    EXPECT_EQ(f.doc().view.pageed, 1);

    EditFixture empty({"0 0 m 5 5 l S"});
    EXPECT_EQ(CountCharacterActionExecute(empty.doc()), 0);
}

TEST(TextStatistics, HintForAPageWithoutText) {
    EditFixture f({"BT /F1 12 Tf 10 100 Td (Hello) Tj ET", "q 10 0 0 10 0 0 cm /Im1 Do Q"});
    EXPECT_FALSE(ScanForTextObjects(f.doc()));
    EXPECT_TRUE(f.services().messages.shown().empty());
    // The scan judges the page shown, so the same document gives true once its picture page is up.
    f.ShowPage(2);
    EXPECT_TRUE(ScanForTextObjects(f.doc()));
    ASSERT_EQ(f.services().messages.shown().size(), 1u);
    EXPECT_TRUE(f.services().messages.shown()[0].starts_with(u"This is a scanned file (only one picture)."));
}

}  // namespace
}  // namespace halvora
