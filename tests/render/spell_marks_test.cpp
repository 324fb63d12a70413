// "Show spell errors": the painted page marks exactly the words the word lists do not hold.
#include "render_fixture.h"

namespace halvora::testing {
namespace {

const std::string kFont = "<</Font <</F1 5 0 R>>>>";
const std::map<int, std::string> kFontObjects = {
    {5, "<</Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding>>"}};

TEST(SpellMarks, OnlyTheWordsNotInTheListsAreUnderlined) {
    // Helvetica at 20 points from x = 5: "Good " ends at 59.5, "bda" at 92.8 (72 dpi: pixels).
    RenderDoc d("BT /F1 20 Tf 5 50 Td (Good bda, ok bda) Tj ET", kFont, kFontObjects, "0 0 200 100");
    ASSERT_TRUE(d.opened);
    d.doc->program.wortliste = {"good", "OK"};
    const QImage plain = d.Paint();
    d.doc->viewoptions.ShowSpellErrorsCheck = true;
    d.doc->pages[0].interpreted = false;
    const QImage marked = d.Paint();
    ASSERT_EQ(plain.size(), marked.size());
    int minx = 1 << 30, maxx = -1, rows = 0;
    for (int y = 0; y < marked.height(); ++y) {
        bool row = false;
        for (int x = 0; x < marked.width(); ++x) {
            if (PixelAt(plain, x, y) == PixelAt(marked, x, y)) continue;
            EXPECT_EQ(PixelAt(marked, x, y), 0xFF0000u) << x << "," << y;
            // One pixel below the base line at y = 50.
            EXPECT_EQ(y, 51);
            row = true;
            if (x < 100) minx = std::min(minx, x), maxx = std::max(maxx, x);
        }
        rows += row;
    }
    EXPECT_EQ(rows, 1);
    EXPECT_GE(minx, 58);
    EXPECT_LE(maxx, 94);
    EXPECT_GT(maxx - minx, 25);
    // The wrong word is listed once although it is met twice.
    EXPECT_EQ(d.doc->program.falscheworter, (std::vector<std::string>{"bda"}));
}

}  // namespace
}  // namespace halvora::testing
