// The content editor's escapes both ways, and the page taking its edited content back.
#include "document/content_editor.h"
#include "document/content_text_codec.h"
#include "model/document_state.h"
#include "platform/headless_services.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace halvora {
namespace {

std::vector<uint8_t> Bytes(std::string_view s) { return {s.begin(), s.end()}; }

TEST(ContentTextCodec, ShowsBytesAsTheTextBoxCanKeepThem) {
    struct Case {
        std::string content;
        std::vector<ContentByteRange> keep;
        std::u16string text;
    };
    const Case cases[] = {
        {"q\n1 0 0 1 0 0 cm\nQ", {}, u"q\n1 0 0 1 0 0 cm\nQ"},
        {"a\tb", {}, u"a#011b"},
        {std::string("\0\x1f", 2), {}, u"#000#037"},
        {"/F#20A Tf", {}, u"/F##20A Tf"},
        {"\xe9\xff", {}, u"\u00e9\u00ff"},
        // Inside an inline image every control byte is escaped, line ends too.
        {"BI ID \r\n\x01 EI\nQ", {{6, 9}}, u"BI ID #015#012#001 EI\nQ"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ContentToEditText(Bytes(c.content), c.keep), c.text) << c.content;
        // Back through the box: the same bytes, line ends as CR LF.
        std::string back;
        for (const uint8_t b : EditTextToContent(WithCrLfLines(c.text))) back += static_cast<char>(b);
        std::string expected;
        for (const char ch : c.content) expected += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
        if (!expected.empty() && !expected.ends_with("\r\n")) expected += "\r\n";
        if (c.keep.empty()) {
            EXPECT_EQ(back, expected) << c.content;
        }
    }
}

TEST(ContentTextCodec, FindsTheLiteralStringsAndInlineData) {
    struct Case {
        std::string content;
        std::vector<ContentByteRange> skip;
        std::vector<std::pair<int32_t, int32_t>> strings;
    };
    const Case cases[] = {
        {"(a) Tj <28> Tj", {}, {{0, 2}}},
        // Balanced parentheses nest, escaped ones do not count.
        {"(a(b)c\\)d) Tj (e)", {}, {{0, 9}, {14, 16}}},
        {"% (no string) here\n(x)", {}, {{19, 21}}},
        // Inline image data holds no strings; a string left open runs to the end.
        {"BI ID ( EI (y", {{0, 9}}, {{11, 12}}},
        // Inline data the reading left out is found by its operators; "EI" counts as a word only.
        {"BI /W 1 ID \n(xEI\n EI Q (z)", {}, {{8, 17}, {23, 25}}},
        {"/ID 1 (a)", {}, {{6, 8}}},
        {"", {}, {}},
    };
    for (const Case& c : cases) {
        std::vector<std::pair<int32_t, int32_t>> got;
        for (const ContentByteRange& r : LiteralDataRanges(Bytes(c.content), c.skip)) got.emplace_back(r.from, r.to);
        EXPECT_EQ(got, c.strings) << c.content;
    }
}

TEST(ContentTextCodec, TakesEditedTextBack) {
    struct Case {
        std::u16string text;
        std::string bytes;
    };
    const Case cases[] = {
        {u"#777", "\xff"},              // 511 keeps its low byte
        {u"ab#1", "ab"},                // an escape cut short gives nothing
        {u"#0a1x", std::string("\x01x", 2)},  // a non-digit counts but adds nothing
        {u"###", "#"},                  // "##" then an escape cut short
        {u"\u0141", "\x41"},            // above U+00FF: the low byte
        {u"", ""},
    };
    for (const Case& c : cases) {
        const std::vector<uint8_t> got = EditTextToContent(c.text);
        EXPECT_EQ(std::string(got.begin(), got.end()), c.bytes);
    }
    EXPECT_EQ(WithCrLfLines(u"a\nb\rc\r\nd"), u"a\r\nb\r\nc\r\nd\r\n");
    EXPECT_EQ(WithCrLfLines(u"a\n"), u"a\r\n");
    EXPECT_EQ(WithCrLfLines(u"\n"), u"\r\n");
    EXPECT_EQ(WithCrLfLines(u""), u"");
}

TEST(ContentEditor, AnEmptyTextLeavesOneCrAndTheDocumentModified) {
    HeadlessServices hs;
    DocumentState doc{hs.services()};
    TPageRec* p = doc.pages.Add();
    p->content = Bytes("0 0 m 10 10 l S");
    p->contentlen = static_cast<int32_t>(p->content.size());
    p->loaded = p->contentdecoded = true;
    const auto text = PageContentEditText(doc, 1);
    ASSERT_TRUE(text.has_value());
    EXPECT_EQ(*text, u"0 0 m 10 10 l S");
    EXPECT_FALSE(PageContentEditText(doc, 2).has_value());

    ASSERT_TRUE(ChangePageContent(doc, 1, u""));
    EXPECT_EQ(doc.pages[0].content, Bytes("\r"));
    EXPECT_TRUE(doc.pages[0].contentchanged);
    EXPECT_TRUE(doc.flags.modifieddocument);
    ASSERT_TRUE(ChangePageContent(doc, 1, u"q\nQ"));
    EXPECT_EQ(doc.pages[0].content, Bytes("q\r\nQ\r\n"));
}

// Line-end bytes inside a string are codes (here the two-byte codes 000A and 000D): they come back
// as they were, while the line ends between operators become CR LF.
TEST(ContentEditor, LineEndsInsideStringsComeBackAsTheyWere) {
    HeadlessServices hs;
    DocumentState doc{hs.services()};
    TPageRec* p = doc.pages.Add();
    const std::string string = std::string("(\0\n\0\r(\r\n)\\\n)", 12);
    p->content = Bytes("BT\n" + string + " Tj\nET");
    p->contentlen = static_cast<int32_t>(p->content.size());
    p->loaded = p->contentdecoded = true;
    const auto text = PageContentEditText(doc, 1);
    ASSERT_TRUE(text.has_value());
    ASSERT_TRUE(ChangePageContent(doc, 1, *text));
    EXPECT_EQ(doc.pages[0].content, Bytes("BT\r\n" + string + " Tj\r\nET\r\n"));
}

}  // namespace
}  // namespace halvora
