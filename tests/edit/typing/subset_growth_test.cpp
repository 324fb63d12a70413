// Typing characters an embedded TrueType subset lacks, on a corpus file whose font is a subset
// of an installed font (DejaVu Sans Mono): the glyphs are added to the subset itself, so no other
// font enters the page and no notice is given; the saved file is judged by outside readers only
// (qpdf --check, pdffonts, pdftotext, and tesseract on pdftoppm's drawing of the typed word).
#include "edit/text/subset_glyphs.h"
#include "edit/text/typing.h"
#include "model/document_state.h"
#include "pdf/content/char_code.h"
#include "test_paths.h"
#include "typing_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <regex>

namespace halvora {
namespace {

namespace fs = std::filesystem;
using testing::EditFixture;

// The command's output, with its exit status.
std::pair<std::string, int> Shell(const std::string& command) {
    std::string out;
    int status = -1;
    if (FILE* f = popen((command + " 2>/dev/null").c_str(), "r")) {
        char buf[4096];
        for (size_t n; (n = fread(buf, 1, sizeof buf, f)) > 0;) out.append(buf, n);
        status = pclose(f);
    }
    return {out, status};
}

bool ToolMissing(const std::string& tool) { return Shell("command -v " + tool).second != 0; }

// The record of page 1 whose Unicode text is text.
int32_t RunWithText(DocumentState& doc, const std::u16string& text) {
    for (size_t i = 0; i < doc.texte.count; ++i) {
        const ttext& t = doc.texte[i];
        if (t.page != 1 || t.objtyp != kObjText || !t.textobj) continue;
        const TPDFFont* font = &doc.fontrecords.fonts[static_cast<size_t>(t.fontnr)];
        if (ProcessToUnicode(font, t.textobj->codetext) == text) return static_cast<int32_t>(i);
    }
    return -1;
}

TEST(SubsetGrowth, TypedCharactersTheSubsetLacksAreAddedToItAndReadBackByOutsideReaders) {
    const fs::path pdf = fs::path(HALVORA_CORPUS_DIR) / "pdfjs" / "issue18645.pdf";
    if (!fs::exists(pdf)) GTEST_SKIP() << "corpus file missing";
    for (const char* tool : {"qpdf", "pdffonts", "pdftotext", "pdftoppm", "tesseract"}) {
        if (ToolMissing(tool)) {
            if (std::getenv("CI")) FAIL() << tool << " is installed by the set-up";
            GTEST_SKIP() << tool << " absent";
        }
    }
    auto f = EditFixture::FromPdf(testing::ReadFile(pdf));
    DocumentState& doc = f->doc();
    f->ShowPage(1);
    const int32_t line = RunWithText(doc, u"0123456789ABCDEF");
    ASSERT_GE(line, 0);
    const int32_t fontnr = doc.texte[static_cast<size_t>(line)].fontnr;
    EXPECT_EQ(SubsetFontName(doc.fontrecords.fonts[static_cast<size_t>(fontnr)]), "DejaVuSansMono");
    const uint32_t fonts = doc.fontrecords.fonts.count;
    // The subset holds 0-9, A-Z and a-l: the blank and m, o, r are new to it, e is not.
    CaretModel c = testing::CaretOn(doc, line, 15);
    ASSERT_TRUE(StartTyping(doc, c));
    for (const char16_t ch : std::u16string(u" more")) EXPECT_TRUE(TypeChar(doc, c, ch).changed);
    EXPECT_EQ(doc.fontrecords.fonts.count, fonts) << "no other font was added";
    EXPECT_TRUE(f->services().messages.shown().empty()) << "no fallback notice";
    EXPECT_EQ(doc.texte[static_cast<size_t>(line)].fontnr, fontnr);
    // A second blank finds the glyph added for the first.
    const std::u16string before = doc.texte[static_cast<size_t>(line)].textobj->codetext;
    EXPECT_TRUE(TypeChar(doc, c, u' ').changed);
    const std::u16string after = doc.texte[static_cast<size_t>(line)].textobj->codetext;
    ASSERT_EQ(after.size(), before.size() + 1);
    EXPECT_EQ(after.back(), before[16]) << "the blank's code again";

    auto saved = f->SaveAndReopen("typed.pdf");
    const std::string file = (f->folder() / "typed.pdf").string();
    EXPECT_EQ(Shell("qpdf --check '" + file + "'").second, 0) << Shell("qpdf --check '" + file + "'").first;
    // One font, still the embedded subset.
    const std::string listed = Shell("pdffonts '" + file + "'").first;
    EXPECT_TRUE(std::regex_search(listed, std::regex(R"(BAAAAA\+DejaVuSansMono +TrueType +\S+ +yes +yes +yes)"))) << listed;
    EXPECT_EQ(std::count(listed.begin(), listed.end(), '\n'), 3) << listed;
    const std::string text = Shell("pdftotext -f 1 -l 1 '" + file + "' -").first;
    EXPECT_NE(text.find("0123456789ABCDEF more"), std::string::npos) << text;

    // The typed word as drawn: its box from pdftotext, rendered by pdftoppm and read by OCR.
    const std::string bbox = Shell("pdftotext -bbox -f 1 -l 1 '" + file + "' -").first;
    std::smatch m;
    ASSERT_TRUE(std::regex_search(bbox, m, std::regex(R"re(xMin="([-0-9.]+)" yMin="([-0-9.]+)" xMax="([-0-9.]+)" yMax="([-0-9.]+)">more<)re")))
        << bbox;
    // A margin beside the word, none above and below: the lines touch.
    const double dpi = 300, s = dpi / 72, pad = 6;
    const auto px = [&](double v) { return std::to_string(static_cast<long>(v * s)); };
    const double x0 = std::stod(m[1]) - pad, y0 = std::stod(m[2]);
    const double w = std::stod(m[3]) - std::stod(m[1]) + 2 * pad, h = std::stod(m[4]) - std::stod(m[2]);
    const std::string png = (f->folder() / "word").string();
    ASSERT_EQ(Shell("pdftoppm -f 1 -l 1 -r 300 -gray -png -singlefile -x " + px(x0) + " -y " + px(y0) + " -W " + px(w) +
                  " -H " + px(h) + " '" + file + "' '" + png + "'")
                  .second,
              0);
    std::string read = Shell("OMP_THREAD_LIMIT=1 tesseract '" + png + ".png' - --psm 8").first;
    std::erase_if(read, [](char ch) { return ch == ' ' || ch == '\n' || ch == '\f'; });
    EXPECT_EQ(read, "more");
}

}  // namespace
}  // namespace halvora
