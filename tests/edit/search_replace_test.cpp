// Search and replace on a document: inside text objects, prices, the object search, across joined
// text objects, and in the content bytes.
#include "edit/text/search_replace.h"
#include "edit_fixture.h"
#include "test_paths.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace halvora {
namespace {

using testing::EditFixture;
namespace fs = std::filesystem;

ReplaceSettings Replace(std::u16string search, std::u16string replacement) {
    ReplaceSettings s;
    s.search = std::move(search);
    s.replacement = std::move(replacement);
    return s;
}

// A run at (x, y) in Helvetica 12 ("Hel" is 18 points wide).
std::string TextRun(int x, int y, const std::string& operand) {
    return "BT /F1 12 Tf " + std::to_string(x) + " " + std::to_string(y) + " Td " + operand + " ET\n";
}

std::vector<std::u16string> SelectedTexts(EditFixture& f, int32_t page) {
    std::vector<std::u16string> out;
    for (const ttext* t : f.Drawables(page)) {
        if (t->selected) out.push_back(t->textobj->disptext);
    }
    return out;
}

TEST(SearchandReplacewithinTextObjects, RunsAndSplitStringsOnEveryPage) {
    EditFixture f({TextRun(20, 150, "(Hello you) Tj") + TextRun(20, 120, "[(Hel) -20 (lo)] TJ") + TextRun(20, 90, "(Bye) Tj"),
                   TextRun(20, 150, "(hello) Tj")});
    f.ShowPage(1);
    EXPECT_EQ(SearchandReplacewithinTextObjects(f.doc(), Replace(u"Hello", u"World")), 3);
    EXPECT_EQ(f.Content(1), TextRun(20, 150, "(World you) Tj") + TextRun(20, 120, "[(World) -20 ()] TJ") + TextRun(20, 90, "(Bye) Tj") + "\n");
    EXPECT_EQ(f.Content(2), TextRun(20, 150, "(World) Tj") + "\n");
    EXPECT_TRUE(f.doc().flags.modifieddocument);
    // The saved file shows it too.
    auto saved = f.SaveAndReopen("replaced.pdf", 1);
    EXPECT_EQ(saved->Content(1).rfind(f.Content(1).substr(0, f.Content(1).size() - 1), 0), 0u) << saved->Content(1);
    // Nothing found: no page is rewritten, and no message is shown.
    EXPECT_EQ(SearchandReplacewithinTextObjects(f.doc(), Replace(u"absent", u"x")), 0);
    EXPECT_FALSE(f.services().messages.errorShown());
}

TEST(SearchandReplacewithinTextObjects, OnlySelectedObjectsAndPrices) {
    EditFixture f({TextRun(20, 150, "( 9.99 ) Tj") + TextRun(20, 120, "(10.-) Tj") + TextRun(20, 90, "(1.5) Tj")});
    f.ShowPage(1);
    ReplaceSettings prices;
    prices.prices = true;
    prices.price = {false, 2};
    prices.onlyselected = true;
    // Only the selected first run.
    bool first = true;
    for (ttext& t : f.doc().texte) {
        t.selected = first && t.objtyp == kObjText;
        first = first && !t.selected;
    }
    EXPECT_EQ(SearchandReplacewithinTextObjects(f.doc(), prices), 1);
    EXPECT_EQ(f.Content(), TextRun(20, 150, "( 19.98 ) Tj") + TextRun(20, 120, "(10.-) Tj") + TextRun(20, 90, "(1.5) Tj") + "\n");
    prices.onlyselected = false;
    EXPECT_EQ(SearchandReplacewithinTextObjects(f.doc(), prices), 2);
    EXPECT_EQ(f.Content(), TextRun(20, 150, "( 39.96 ) Tj") + TextRun(20, 120, "(20.00) Tj") + TextRun(20, 90, "(1.5) Tj") + "\n");
}

TEST(SearchWithinTextObjects, MarksTheHitsOfTheFirstPageWithAny) {
    EditFixture f({TextRun(20, 150, "(nothing) Tj"), TextRun(20, 150, "(Plan A) Tj") + TextRun(20, 120, "(other) Tj") +
                                                      TextRun(20, 90, "(plan b) Tj")});
    f.ShowPage(1);
    EXPECT_EQ(SearchWithinTextObjects(f.doc(), u"PL*N", 1), 2);
    EXPECT_EQ(f.doc().view.pageed, 2);
    EXPECT_EQ(SelectedTexts(f, 2), (std::vector<std::u16string>{u"Plan A", u"plan b"}));
    EXPECT_EQ(f.doc().interp.globalrrepage, 2);
    // "Search again" from the page after: nothing more.
    EXPECT_EQ(SearchWithinTextObjects(f.doc(), u"PL*N", 3), 0);
    EXPECT_THROW(SearchWithinTextObjects(f.doc(), u"a*******b", 1), WildcardError);
}

TEST(SearchwithTextFlow, WholeObjectsAloneAndSplitWordsTogether) {
    // "Hel" ends at 38, where "lo" starts; "Hello" stands whole on the line below.
    EditFixture f({TextRun(20, 150, "(Hel) Tj") + TextRun(38, 150, "(lo) Tj") + TextRun(120, 150, "(far) Tj") +
                   TextRun(20, 120, "(Hello) Tj") + TextRun(20, 90, "(lo) Tj")});
    f.ShowPage(1);
    EXPECT_EQ(SearchwithTextFlow(f.doc(), u"hello", 1), 1);
    EXPECT_EQ(SelectedTexts(f, 1), (std::vector<std::u16string>{u"Hel", u"lo", u"Hello"}));
    EXPECT_EQ(SearchwithTextFlow(f.doc(), u"absent", 1), 0);
}

TEST(SearchandReplacewithTextFlow, MergesSplitRunsThenReplaces) {
    EditFixture f({TextRun(20, 150, "(Hel) Tj") + TextRun(38, 150, "(lo you) Tj") + TextRun(20, 120, "(Hello) Tj") +
                   TextRun(20, 90, "(other) Tj")});
    f.ShowPage(1);
    EXPECT_GT(SearchandReplacewithTextFlow(f.doc(), Replace(u"Hello", u"World")), 0);
    EXPECT_EQ(f.Content(), TextRun(20, 150, "(World you) Tj") + TextRun(38, 150, "() Tj") + TextRun(20, 120, "(World) Tj") +
                               TextRun(20, 90, "(other) Tj") + "\n");
}

// A CID TrueType font with Identity codes (two-byte codes, Unicode from its ToUnicode map): the
// searches find its words through their Unicode, and the flow replacement writes codes that read
// back as the new word.
TEST(SearchwithTextFlow, FindsAndReplacesWordsOfAnIdentityCidFont) {
    const fs::path pdf = fs::path(HALVORA_CORPUS_DIR) / "pdfjs" / "bug1019475_1.pdf";
    if (!fs::exists(pdf)) GTEST_SKIP() << "corpus file missing";
    auto f = EditFixture::FromPdf(testing::ReadFile(pdf));
    f->ShowPage(1);
    for (const char16_t* word : {u"debugging", u"Standard", u"deobfuscation"}) {
        EXPECT_EQ(SearchWithinTextObjects(f->doc(), word, 1), 1) << std::string(word, word + std::char_traits<char16_t>::length(word));
        EXPECT_EQ(SearchwithTextFlow(f->doc(), word, 1), 1);
        // Every marked object holds the word (case ignored, as the search does).
        const auto lower = [](std::u16string t) {
            for (char16_t& c : t) c = c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c;
            return t;
        };
        for (const std::u16string& t : SelectedTexts(*f, 1)) EXPECT_NE(lower(t).find(lower(word)), std::u16string::npos);
    }
    EXPECT_EQ(SearchwithTextFlow(f->doc(), u"zyxwvut", 1), 0);
    EXPECT_GT(SearchandReplacewithTextFlow(f->doc(), Replace(u"deobfuscation", u"obfuscation")), 0);
    auto saved = f->SaveAndReopen("replaced.pdf", 1);
    saved->ShowPage(1);
    // The line keeps its other words and its gaps; no neighbouring line was drawn into it.
    EXPECT_EQ(SearchwithTextFlow(saved->doc(), u"obfuscation", 1), 1);
    EXPECT_EQ(SelectedTexts(*saved, 1), std::vector<std::u16string>{u"Support server-side stack trace obfuscation "});
    EXPECT_EQ(SearchwithTextFlow(saved->doc(), u"deobfuscation", 1), 0);
}

// Text drawn by a form whose fonts (Identity CID fonts with ToUnicode maps) are named in the
// form's own resources, the page having none: the replacement finds it, splits the form into the
// page and writes the new word there.
TEST(SearchandReplacewithTextFlow, ReplacesTextOfAFormWithItsOwnFonts) {
    const fs::path pdf = fs::path(HALVORA_CORPUS_DIR) / "pdfjs" / "issue9278.pdf";
    if (!fs::exists(pdf)) GTEST_SKIP() << "corpus file missing";
    auto f = EditFixture::FromPdf(testing::ReadFile(pdf));
    f->ShowPage(1);
    EXPECT_GT(SearchandReplacewithTextFlow(f->doc(), Replace(u"text", u"txet")), 0);
    auto saved = f->SaveAndReopen("replaced.pdf", 1);
    saved->ShowPage(1);
    EXPECT_EQ(SearchwithTextFlow(saved->doc(), u"This txet should", 1), 1);
    EXPECT_EQ(SearchwithTextFlow(saved->doc(), u"Hello", 1), 1);
    EXPECT_EQ(SearchwithTextFlow(saved->doc(), u"This text", 1), 0);
}

TEST(SearchandReplacewithinsourcecode, BytesWithEscapes) {
    struct Case {
        std::u16string search, replacement;
        int32_t replaced;
        std::string content;
    };
    const std::string before = "BT /F1 12 Tf 20 150 Td (a\\(b) Tj ET\n0 0 1 rg 0 0 1 rg\n";
    const std::vector<Case> cases = {
        {u"0 0 1 rg", u"1 0 0 rg", 2, "BT /F1 12 Tf 20 150 Td (a\\(b) Tj ET\n1 0 0 rg 1 0 0 rg\n"},
        {u"\\\\\\(", u"\\\\)", 1, "BT /F1 12 Tf 20 150 Td (a\\)b) Tj ET\n0 0 1 rg 0 0 1 rg\n"},
        {u"ET\\n", u"ET\\r\\n", 1, "BT /F1 12 Tf 20 150 Td (a\\(b) Tj ET\r\n0 0 1 rg 0 0 1 rg\n"},
        {u"\\101", u"x", 0, before},            // octal: "A" is not there
        {u"\u0100", u"x", 0, before},           // a character above 255 matches no byte
        {u"rg\\n", u"", 1, "BT /F1 12 Tf 20 150 Td (a\\(b) Tj ET\n0 0 1 rg 0 0 1 "},
    };
    for (const Case& c : cases) {
        EditFixture f({before.substr(0, before.size() - 1)});
        f.ShowPage(1);
        const SourceReplaceResult r = SearchandReplacewithinsourcecode(f.doc(), c.search, c.replacement);
        EXPECT_EQ(r.replaced, c.replaced) << c.content;
        EXPECT_EQ(f.Content(), c.content);
        EXPECT_EQ(f.doc().pages[0].contentchanged, c.replaced > 0);
    }
}

}  // namespace
}  // namespace halvora
