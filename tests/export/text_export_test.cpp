// "Export as text file...": the file holds every page's lines, written page by page as the
// pages are laid out, with the same bytes as the whole document's layout.
#include "export/text_export.h"

#include "dxf_test_support.h"
#include "foundation/utf.h"

#include <gtest/gtest.h>

namespace halvora::testing {
namespace {

class TextExportTest : public DxfDocumentTest {
protected:
    // Pages of the given contents, each 200 points high.
    void SetPages(const std::vector<std::string>& contents) {
        while (doc.pages.count < contents.size()) doc.pages.Add();
        for (size_t i = 0; i < contents.size(); ++i) {
            TPageRec& p = doc.pages[i];
            p.pagebox = TPageBox{0, 0, 300, 200};
            p.mediabox = p.pagebox;
            SetContent(contents[i], static_cast<int>(i + 1));
        }
    }

    // The document's lines laid out in one piece, as the file must hold them.
    std::string WholeLayout() {
        TextLines lines;
        LayoutDocumentText(doc, TextLayoutOptions{}, lines);
        std::string out;
        for (const std::u16string& l : lines) out += ToUtf8(l) + "\n";
        return out;
    }

    std::string ReadBack(const std::filesystem::path& file) {
        std::ifstream in(file, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
};

TEST_F(TextExportTest, PagesStreamedToTheFileKeepTheWholeLayout) {
    // A page ending on a filled line, an empty page, a page starting at its very top (no empty
    // line before it, so only the page break parts it from the line before), and a last page.
    SetPages({
        "BT /F1 10 Tf 20 180 Td (first page) Tj 0 -40 Td (its last line) Tj ET",
        "",
        "BT /F1 10 Tf 20 195 Td (top of page three) Tj 0 -12 Td (and more) Tj ET",
        "BT /F1 10 Tf 40 100 Td (end) Tj ET",
    });
    const std::string expected = WholeLayout();
    ASSERT_NE(expected.find("first page"), std::string::npos);

    const std::filesystem::path file = folder / "out.txt";
    ASSERT_TRUE(ExportTextFile(doc, file.string(), TextLayoutOptions{}));
    const std::string text = ReadBack(file);
    EXPECT_EQ(text, expected);
    const size_t last = text.find("its last line"), top = text.find("top of page three"), end = text.find("end");
    ASSERT_NE(top, std::string::npos);
    EXPECT_LT(last, top);
    EXPECT_LT(top, end);
    // Page three starts on a line of its own: only blanks lie between its text and the line end.
    EXPECT_EQ(text[text.find_last_not_of(' ', top - 1)], '\n');
}

TEST_F(TextExportTest, AFolderThatCannotTakeTheFileGivesMessage5AndLeavesNothing) {
    SetPages({"BT /F1 10 Tf 20 180 Td (text) Tj ET"});
    const std::filesystem::path file = folder / "missing" / "out.txt";
    EXPECT_FALSE(ExportTextFile(doc, file.string(), TextLayoutOptions{}));
    EXPECT_FALSE(std::filesystem::exists(file));
    ASSERT_EQ(hs.messages.shown().size(), 1u);
}

}  // namespace
}  // namespace halvora::testing
