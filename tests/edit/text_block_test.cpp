// Text blocks as tagged plain text: the text the editor shows, how edited text is read back, and
// the block written anew into the page content.
#include "edit/text/text_block.h"
#include "edit/text/text_unicode.h"
#include "edit_fixture.h"

#include <gtest/gtest.h>

namespace halvora {
namespace {

using testing::EditFixture;

// The block's markers: the first text-begin and text-end records of page 1.
struct Markers {
    int32_t begin = -1, end = -1;
};
Markers FirstBlock(DocumentState& doc) {
    Markers m;
    for (size_t i = 0; i < doc.texte.count; ++i) {
        const ttext& t = doc.texte[i];
        if (t.page != 1) continue;
        if (t.objtyp == kObjBeginText && m.begin < 0) m.begin = static_cast<int32_t>(i);
        if (t.objtyp == kObjEndText && m.begin >= 0 && m.end < 0) m.end = static_cast<int32_t>(i);
    }
    return m;
}

// Runs the editor on the first block with a dialog that records the lines and answers edited
// (nothing: Cancel).
bool EditFirstBlock(EditFixture& f, std::optional<std::u16string> edited, std::vector<std::u16string>* shown = nullptr) {
    DocumentState& doc = f.doc();
    const Markers m = FirstBlock(doc);
    EXPECT_GE(m.end, 0);
    if (m.end < 0) return false;
    const int32_t from = doc.texte[static_cast<size_t>(m.begin)].streampos;
    const int32_t too = doc.texte[static_cast<size_t>(m.end)].streamend;
    return EditTextBlock(doc, from, too, m.begin + 1, m.end + 1, [&](const std::vector<std::u16string>& lines) {
        if (shown) *shown = lines;
        return edited;
    });
}

std::vector<std::u16string> RunTexts(EditFixture& f) {
    std::vector<std::u16string> texts;
    for (const ttext* t : f.Drawables()) {
        if (t->objtyp == kObjText) texts.push_back(MakeUpStr2tt2W(f.doc(), *t, false));
    }
    return texts;
}

TEST(TextBlock, TagsOnlyWhereValuesChange) {
    // Two lines of /F1 at 12 points, then a red, larger line further right.
    EditFixture f({"BT /F1 12 Tf 10 100 Td (Hello) Tj 0 -14 Td (World) Tj 1 0 0 rg /F1 20 Tf 30 -20 Td (Big) Tj ET"});
    std::vector<std::u16string> shown;
    EXPECT_FALSE(EditFirstBlock(f, std::nullopt, &shown));
    EXPECT_EQ(shown, (std::vector<std::u16string>{u"<deltax:10><deltay:-100><fon:/F1>", u"Hello", u"<deltay:14>",
                                                  u"World", u"<deltax:30><deltay:20><siz:20><col:255>", u"Big"}));
}

TEST(TextBlock, CancelLeavesTheContent) {
    EditFixture f({"BT /F1 12 Tf 10 100 Td (Hello) Tj ET"});
    const std::string before = f.Content();
    EXPECT_FALSE(EditFirstBlock(f, std::nullopt));
    EXPECT_EQ(f.Content(), before);
    EXPECT_FALSE(f.doc().flags.modifieddocument);
}

TEST(TextBlock, UnchangedTextKeepsRunsAndPlaces) {
    EditFixture f({"0 0 m 5 5 l S BT /F1 12 Tf 10 100 Td (Hello) Tj 0 -14 Td (World) Tj ET 1 1 m 2 2 l S"});
    std::vector<std::u16string> shown;
    EditFirstBlock(f, std::nullopt, &shown);
    std::u16string text;
    for (const std::u16string& l : shown) text += l + u"\n";
    ASSERT_TRUE(EditFirstBlock(f, text));
    const std::string c = f.Content();
    // Only the block changed: the paths around it kept their bytes.
    EXPECT_TRUE(c.starts_with("0 0 m 5 5 l S BT\r\n/F1 12  Tf\r\n")) << c;
    EXPECT_TRUE(c.ends_with("ET\r\n1 1 m 2 2 l S\n")) << c;
    EXPECT_NE(c.find(" 10 100  Tm\r\n0 0 0 rg\r\n(Hello) Tj\r\n"), std::string::npos) << c;
    EXPECT_NE(c.find(" 10 86  Tm\r\n0 0 0 rg\r\n(World) Tj\r\n"), std::string::npos) << c;
    EXPECT_EQ(RunTexts(f), (std::vector<std::u16string>{u"Hello", u"World"}));
    EXPECT_TRUE(f.doc().flags.modifieddocument);
}

TEST(TextBlock, WrittenRuns) {
    struct Case {
        const char16_t* edited;
        std::vector<std::string> pieces;  // in this order in the content
    };
    const Case cases[] = {
        // Lines without a tag between them are one run with one Tj; ")" and "\" are escaped.
        {u"<fon:/F1>Hel)lo\nWor\\ld", {"/F1 12  Tf", "1 0 0 1 0 0  Tm", "(Hel\\)loWor\\\\ld) Tj"}},
        // Absolute places, size, colour (0x00BBGGRR) and a quarter turn: cos 90 is written in
        // fixed notation.
        {u"<fon:/F1><x:100><y:50><siz:9><col:65280><rot:90>A",
         {"/F1 9  Tf", "0.0000000000 1 -1 0.0000000000 100 50  Tm", "0 1 0 rg", "(A) Tj"}},
        // Relative moves add up; deltay moves down.
        {u"<fon:/F1><deltax:10><deltay:-100>a<deltax:5><deltay:20>b",
         {"10 100  Tm", "(a) Tj", "15 80  Tm", "(b) Tj"}},
        // A value that does not convert and an unknown tag change nothing.
        {u"<fon:/F1><siz:abc><col:1x><bogus:3><y:40>z", {"/F1 12  Tf", "0 40  Tm", "0 0 0 rg", "(z) Tj"}},
    };
    for (const Case& k : cases) {
        EditFixture f({"BT /F1 12 Tf 10 100 Td (Old) Tj ET"});
        ASSERT_TRUE(EditFirstBlock(f, k.edited));
        const std::string c = f.Content();
        size_t at = 0;
        for (const std::string& piece : k.pieces) {
            const size_t found = c.find(piece, at);
            ASSERT_NE(found, std::string::npos) << piece << "\n" << c;
            at = found + piece.size();
        }
        EXPECT_EQ(c.find("(Old)"), std::string::npos) << c;
    }
}

TEST(TextBlock, ReadingBackTheTags) {
    const std::vector<BlockRun> runs = ReadBlockText(u"a<x:3>b\nc<deltax:2><deltay:1><fon:/F9>d<nocolon>e");
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[0].text, u"a");
    EXPECT_EQ(runs[0].state.x, 0);
    EXPECT_EQ(runs[1].text, u"bc");
    EXPECT_EQ(runs[1].state.x, 3);
    // A "<" without ":" swallows the rest as a tag name.
    EXPECT_EQ(runs[2].text, u"d");
    EXPECT_EQ(runs[2].state.x, 5);
    EXPECT_EQ(runs[2].state.y, -1);
    EXPECT_EQ(runs[2].state.font, u"/F9");
    EXPECT_TRUE(ReadBlockText(u"<siz:4>").empty());
}

TEST(TextBlock, AFontThePageLacksTakesTheDefaultFont) {
    EditFixture f({"BT /F1 12 Tf 10 100 Td (Old) Tj ET"});
    ASSERT_TRUE(EditFirstBlock(f, u"<fon:/Nope>New<fon:/F1>Kept"));
    const std::string c = f.Content();
    // The content never names a resource the page does not have.
    EXPECT_EQ(c.find("/Nope"), std::string::npos) << c;
    EXPECT_NE(c.find("/Arial 12  Tf"), std::string::npos) << c;
    EXPECT_NE(c.find("/F1 12  Tf"), std::string::npos) << c;
    ASSERT_FALSE(f.services().messages.shown().empty());
    EXPECT_NE(f.services().messages.shown().back().find(u"/Nope"), std::u16string::npos);
    // Saved and read again, both runs show their text.
    const auto reopened = f.SaveAndReopen("block.pdf");
    EXPECT_EQ(RunTexts(*reopened), (std::vector<std::u16string>{u"New", u"Kept"}));
}

TEST(TextBlock, FontNamesAreWrittenAsNameTokens) {
    EditFixture f({"BT /F1 12 Tf 10 100 Td (Old) Tj ET"});
    // A name with a blank and a bracket would end the token: it names no font of the page either.
    ASSERT_TRUE(EditFirstBlock(f, u"<fon:/F1 (x)>A"));
    EXPECT_EQ(f.Content().find("(x)"), std::string::npos) << f.Content();
    EXPECT_EQ(RunTexts(f), (std::vector<std::u16string>{u"A"}));
}

}  // namespace
}  // namespace halvora
