// Import of a text file as new pages: where the lines go, when a page is full, the font of each
// page, and the result as other readers see it.
#include "document/text_import.h"
#include "edit_fixture.h"
#include "pdf/content/font_record.h"
#include "pdf/writer/document_save.h"
#include "test_paths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <regex>
#include <sstream>

namespace halvora {
namespace {

using testing::EditFixture;

std::unique_ptr<EditFixture> Fixture() {
    auto f = std::make_unique<EditFixture>(std::vector<std::string>{"BT /F1 12 Tf 10 100 Td (First) Tj ET"});
    // The template of new pages: one A4 page.
    f->doc().program.progpath = std::filesystem::path(HALVORA_TESTS_DIR) / ".." / "data";
    return f;
}

ImportFont Font12() {
    ImportFont font;
    font.choice.face = u"Arial";
    font.choice.embed = true;
    font.size = 12;
    return font;
}

std::vector<std::u16string> Numbered(int n) {
    std::vector<std::u16string> lines;
    for (int i = 1; i <= n; ++i) {
        const std::string s = "Line " + std::to_string(i);
        lines.emplace_back(s.begin(), s.end());
    }
    return lines;
}

// The y of every text matrix written at x = 54 on page n, in order.
std::vector<std::string> Baselines(EditFixture& f, int32_t n) {
    const std::string c = f.Content(n);
    std::vector<std::string> ys;
    static const std::regex tm(" 54\\.00 ([0-9.]+) Tm");
    for (auto it = std::sregex_iterator(c.begin(), c.end(), tm); it != std::sregex_iterator(); ++it) ys.push_back((*it)[1]);
    return ys;
}

std::string Output(const std::string& command, const std::filesystem::path& folder) {
    const std::filesystem::path out = folder / "output.txt";
    if (!testing::Shell("(" + command + " > '" + out.string() + "')")) return "";
    return testing::ReadFile(out);
}

TEST(TextImport, BaselinesFromTheTopMargin) {
    auto f = Fixture();
    ASSERT_TRUE(ImportTextLines(f->doc(), {u"one", u"two", u"three"}, Font12()));
    ASSERT_EQ(f->doc().pages.count, 2u);
    EXPECT_EQ(Baselines(*f, 2), (std::vector<std::string>{"776.00", "764.00", "752.00"}));
    // The first page kept its content.
    EXPECT_EQ(f->Content(1).find("Tm"), std::string::npos);
}

TEST(TextImport, PagesBreakWhereTheBottomMarginComes) {
    // 61 lines of 12 points fill an A4 page: the last base line is at 56, the next would be at 44.
    struct Case {
        int lines;
        uint32_t pages;     // after the import, with the document's own page
        size_t onlast;      // lines on the last page
    };
    for (const Case k : {Case{61, 2, 61}, Case{62, 3, 1}, Case{0, 2, 0}}) {
        auto f = Fixture();
        ASSERT_TRUE(ImportTextLines(f->doc(), Numbered(k.lines), Font12())) << k.lines;
        EXPECT_EQ(f->doc().pages.count, k.pages) << k.lines;
        EXPECT_EQ(Baselines(*f, static_cast<int32_t>(k.pages)).size(), k.onlast) << k.lines;
        if (k.lines == 61) {
            EXPECT_EQ(Baselines(*f, 2).back(), "56.00");
        }
    }
}

TEST(TextImport, OneEmbeddedFontPerPageAsReadersSeeIt) {
    auto f = Fixture();
    const std::vector<std::u16string> lines = Numbered(70);
    ASSERT_TRUE(ImportTextLines(f->doc(), lines, Font12()));
    ASSERT_EQ(f->doc().pages.count, 3u);
    const std::filesystem::path file = f->folder() / "imported.pdf";
    ASSERT_EQ(SavePDFNEW(f->doc(), file.string()), 1);

    // The text reads back line by line, in order.
    const std::string text = Output("pdftotext -layout -f 2 -l 3 '" + file.string() + "' -", f->folder());
    std::istringstream in(text);
    std::vector<std::string> got;
    for (std::string line; std::getline(in, line);) {
        line.erase(0, line.find_first_not_of(" \f"));
        while (!line.empty() && line.back() == ' ') line.pop_back();
        if (!line.empty()) got.push_back(line);
    }
    ASSERT_EQ(got.size(), lines.size()) << text;
    for (size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(got[i], std::string(lines[i].begin(), lines[i].end()));

    // Each new page has one embedded font, under a name of its own.
    const std::string fonts = Output("pdffonts -f 2 -l 3 '" + file.string() + "'", f->folder());
    std::istringstream rows(fonts);
    std::vector<std::string> names;
    for (std::string row; std::getline(rows, row);) {
        if (row.starts_with("name") || row.starts_with("----") || row.empty()) continue;
        EXPECT_NE(row.find(" yes "), std::string::npos) << row;
        names.push_back(row.substr(0, row.find(' ')));
    }
    EXPECT_EQ(names.size(), 2u) << fonts;
    std::vector<std::u16string> resnames;
    for (const TPDFFont& font : f->doc().fontrecords.fonts) {
        if (font.newfont) resnames.push_back(font.resname);
    }
    std::sort(resnames.begin(), resnames.end());
    EXPECT_EQ(std::unique(resnames.begin(), resnames.end()), resnames.end());
}

TEST(TextImport, FileEncodingsAndAMissingFile) {
    auto f = Fixture();
    const std::filesystem::path file = f->folder() / "lines.txt";
    std::ofstream(file, std::ios::binary) << "caf\xE9\r\nna\xEFve\rend";
    const auto lines = ReadTextFileLines(file);
    ASSERT_TRUE(lines.has_value());
    EXPECT_EQ(*lines, (std::vector<std::u16string>{u"caf\u00E9", u"na\u00EFve", u"end"}));

    const uint32_t pages = f->doc().pages.count;
    EXPECT_FALSE(ImportTextFile(f->doc(), f->folder() / "absent.txt", Font12()));
    EXPECT_EQ(f->doc().pages.count, pages);
    ASSERT_FALSE(f->services().messages.shown().empty());
    EXPECT_NE(f->services().messages.shown().back().find(u"absent.txt"), std::u16string::npos);
}

}  // namespace
}  // namespace halvora
