// Typing characters an embedded subset lacks (TrueType, Type 1 or bare CFF), on corpus files whose
// font is a subset of an installed font: the glyphs are added to the subset itself, so no other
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

// The first text record of page 1 whose Unicode text ends with text.
int32_t RunEndingWith(DocumentState& doc, const std::u16string& text) {
    for (size_t i = 0; i < doc.texte.count; ++i) {
        const ttext& t = doc.texte[i];
        if (t.page != 1 || t.objtyp != kObjText || !t.textobj) continue;
        const TPDFFont* font = &doc.fontrecords.fonts[static_cast<size_t>(t.fontnr)];
        if (ProcessToUnicode(font, t.textobj->codetext).ends_with(text)) return static_cast<int32_t>(i);
    }
    return -1;
}

TEST(SubsetGrowth, TypedCharactersTheSubsetLacksAreAddedToItAndReadBackByOutsideReaders) {
    for (const char* tool : {"qpdf", "pdffonts", "pdftotext", "pdftoppm", "tesseract"}) {
        if (ToolMissing(tool)) {
            if (std::getenv("CI")) FAIL() << tool << " is installed by the set-up";
            GTEST_SKIP() << tool << " absent";
        }
    }
    struct Case {
        const char* file;
        std::u16string runend;  // the run typed into ends with it
        const char* family;     // the installed font the subset names
        std::u16string typed;   // starting with a blank
        const char* line;       // what pdftotext then reads
        const char* word;       // a typed word, read back by OCR
        std::u16string after;   // typed after this text of the run; empty: after its end
    };
    const Case cases[] = {
        // A monospaced subset holding 0-9, A-Z and a-l: the blank and m, o, r are new, e is not.
        {"issue18645.pdf", u"0123456789ABCDEF", "DejaVuSansMono", u" more", "0123456789ABCDEF more", "more", {}},
        // A proportional one that has the blank, e and s, and not y.
        {"issue16553.pdf", u"here:", "LiberationSerif", u" yes", "Okular here: yes", "yes", {}},
        // Non-symbolic, Mac Roman codes, no ToUnicode map, a program with the Macintosh map
        // only: y keeps its Mac Roman code.
        {"issue21126.pdf", u"label", "DejaVuSans", u" yes", "above this label yes", "yes", {}},
        // Non-symbolic with /Differences for codes 1-68, a descriptor written inside the font
        // dictionary and a ToUnicode map: m is named at a new code. The line fills the page, so
        // the word goes after its first word.
        {"issue13107_reduced.pdf", u"\u10E2\u10E0\u10DD", "DejaVuSans", u" more",
         "\xE1\x83\xA1 more", "more", u"\u10DA\u10DD\u10E1"},
        // CID fonts with Identity codes: one whose CIDs are Unicode values mapped by a
        // CIDToGIDMap stream, holding only the letters of its sentence (M, O, R, E are new) ...
        {"issue2956.pdf", u"lazy dog.", "DejaVuSans", u" MORE", "over the lazy dog. MORE", "MORE", {}},
        // ... and one whose CIDs are its glyph indexes (/CIDToGIDMap /Identity), with a CIDSet.
        {"issue20319_1.pdf", u"A A", "DejaVuSerif", u" more", "A more", "more", {}},
        // Simple fonts whose program is bare CFF or Type 1 and whose codes come from the
        // program's own encoding (no /Encoding): glyphs drawn from the installed font's outlines
        // and codes added to that encoding. A Type1C subset holding A, B and 1 ...
        {"issue11279.pdf", u"A", "CMR10", u" more", "A more", "more", {}},
        // ... and a Type 1 one holding the letters of its two lines, without Q and z.
        {"issue14565.pdf", u"silly", "CMR10", u" Quiz", "a bit silly Quiz", "Quiz", {}},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.file);
        const fs::path pdf = fs::path(HALVORA_CORPUS_DIR) / "pdfjs" / tc.file;
        if (!fs::exists(pdf)) continue;
        auto f = EditFixture::FromPdf(testing::ReadFile(pdf));
        DocumentState& doc = f->doc();
        f->ShowPage(1);
        const int32_t line = RunEndingWith(doc, tc.runend);
        ASSERT_GE(line, 0);
        const int32_t fontnr = doc.texte[static_cast<size_t>(line)].fontnr;
        EXPECT_EQ(SubsetFontName(doc.fontrecords.fonts[static_cast<size_t>(fontnr)]), tc.family);
        const uint32_t fonts = doc.fontrecords.fonts.count;
        const ttextobj& run = *doc.texte[static_cast<size_t>(line)].textobj;
        const std::u16string runtext = ProcessToUnicode(&doc.fontrecords.fonts[static_cast<size_t>(fontnr)], run.codetext);
        ASSERT_EQ(runtext.size(), run.codetext.size()) << "one character per code";
        const size_t length = tc.after.empty() ? run.codetext.size() : runtext.find(tc.after) + tc.after.size();
        ASSERT_LE(length, run.codetext.size());
        CaretModel c = testing::CaretOn(doc, line, static_cast<int32_t>(length) - 1);
        ASSERT_TRUE(StartTyping(doc, c));
        for (const char16_t ch : tc.typed) EXPECT_TRUE(TypeChar(doc, c, ch).changed);
        EXPECT_EQ(doc.fontrecords.fonts.count, fonts) << "no other font was added";
        EXPECT_TRUE(f->services().messages.shown().empty()) << "no fallback notice";
        EXPECT_EQ(doc.texte[static_cast<size_t>(line)].fontnr, fontnr);
        // Another blank has the code of the first.
        const std::u16string before = doc.texte[static_cast<size_t>(line)].textobj->codetext;
        EXPECT_TRUE(TypeChar(doc, c, u' ').changed);
        const std::u16string after = doc.texte[static_cast<size_t>(line)].textobj->codetext;
        ASSERT_EQ(after.size(), before.size() + 1);
        EXPECT_EQ(after[length + tc.typed.size()], before[length]) << "the blank's code again";

        auto saved = f->SaveAndReopen("typed.pdf");
        const std::string file = (f->folder() / "typed.pdf").string();
        EXPECT_EQ(Shell("qpdf --check '" + file + "'").second, 0) << Shell("qpdf --check '" + file + "'").first;
        // The same fonts, the subset still embedded.
        EXPECT_EQ(Shell("pdffonts '" + file + "'").first, Shell("pdffonts '" + pdf.string() + "'").first);
        const std::string text = Shell("pdftotext -f 1 -l 1 '" + file + "' -").first;
        EXPECT_NE(text.find(tc.line), std::string::npos) << text;

        // The typed word as drawn: its box from pdftotext, rendered by pdftoppm and read by OCR.
        const std::string bbox = Shell("pdftotext -bbox -f 1 -l 1 '" + file + "' -").first;
        std::smatch m;
        const std::regex box(std::string(R"re(xMin="([-0-9.]+)" yMin="([-0-9.]+)" xMax="([-0-9.]+)" yMax="([-0-9.]+)">)re") +
                             tc.word + "<");
        ASSERT_TRUE(std::regex_search(bbox, m, box)) << bbox;
        // A margin beside the word narrower than a word space, none above and below: the lines touch.
        const double dpi = 300, s = dpi / 72, pad = 2;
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
        EXPECT_EQ(read, tc.word);
    }
}

}  // namespace
}  // namespace halvora
