// Word gaps of "Export as text file..." against pdftotext on real files: a blank between two
// pieces of text where pdftotext reads one word (a kerned capital drawn on its own, "T runk"), or
// none where it reads two ("thetrace"), is counted per file.
#include "subprocess.h"

#include "export/text_layout.h"
#include "foundation/utf.h"
#include "model/document_state.h"
#include "pdf/file/open_with_prepass.h"
#include "platform/headless_services.h"
#include "test_paths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace halvora::integration {
namespace text_word_gaps_test {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> WordsOf(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> out;
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

std::map<std::string, int> Counted(const std::vector<std::string>& words) {
    std::map<std::string, int> n;
    for (const std::string& w : words) ++n[w];
    return n;
}

struct GapCounts {
    int parted = 0;  // neighbours of ours that pdftotext reads as one word
    int joined = 0;  // neighbours of pdftotext's that we read as one word
};

// Pairs of neighbouring words of `a` whose join is a word `b` holds more often than `a` does,
// while `a` holds one of the halves more often than `b`: a blank `a` put where `b` has none.
int ExtraBlanks(const std::vector<std::string>& a, std::map<std::string, int> ca, std::map<std::string, int> cb) {
    int n = 0;
    for (size_t i = 0; i + 1 < a.size(); ++i) {
        const std::string joined = a[i] + a[i + 1];
        if (cb[joined] > ca[joined] && (cb[a[i]] < ca[a[i]] || cb[a[i + 1]] < ca[a[i + 1]])) ++n;
    }
    return n;
}

GapCounts CompareWithPdftotext(const fs::path& file) {
    HeadlessServices hs;
    auto doc = std::make_unique<DocumentState>(hs.services());
    if (!openthePDFnow(*doc, file.string())) return {-1, -1};
    TextLines lines;
    LayoutDocumentText(*doc, TextLayoutOptions{}, lines);
    const std::vector<std::string> ours = WordsOf(ToUtf8(JoinLines(lines)));
    const ProcessResult r = RunProcess({"pdftotext", file.string(), "-"}, std::chrono::seconds(120));
    const std::vector<std::string> theirs = WordsOf(r.out);
    const auto co = Counted(ours), ct = Counted(theirs);
    return {ExtraBlanks(ours, co, ct), ExtraBlanks(theirs, ct, co)};
}

TEST(TextExportWordGaps, BlanksStandWherePdftotextPartsWords) {
    const fs::path corpus = HALVORA_CORPUS_DIR;
    if (!fs::is_directory(corpus)) {
        if (std::getenv("CI") != nullptr) FAIL() << "no corpus at " << corpus;
        GTEST_SKIP() << "no corpus";
    }
    if (!RunProcess({"pdftotext", "-v"}, std::chrono::seconds(30)).started) GTEST_SKIP() << "poppler-utils missing";
    struct Case {
        const char* file;
        int parted, joined;  // the most of each still found
        const char* why;
    };
    // Before the page's own gaps were judged: tracemonkey 32 parted ("T runk", "L inked" in its
    // figures), issue6127 76 ("DE MANDE"), ZapfDingbats 29, bug1885505 2.
    const Case cases[] = {
        {"pdfjs/tracemonkey.pdf", 1, 49,
         "pdftotext puts a blank after a subscript before punctuation (\"T45 ,\"), which we do not"},
        {"pdfjs/issue6127.pdf", 17, 9, "a letter-spaced form whose own word gaps pdftotext reads differently"},
        {"pdfjs/ZapfDingbats.pdf", 0, 0, ""},
        {"pdfjs/bug1885505.pdf", 0, 15, "subscripts and superscripts before punctuation, as in tracemonkey"},
        {"pdfjs/issue840.pdf", 0, 0, ""},
        {"pdfjs/issue9972-1.pdf", 0, 0, ""},
    };
    int compared = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const fs::path file = corpus / c.file;
        ASSERT_TRUE(fs::exists(file));
        const GapCounts n = CompareWithPdftotext(file);
        ASSERT_GE(n.parted, 0) << "the file did not open";
        EXPECT_LE(n.parted, c.parted) << "blanks inside words pdftotext reads whole";
        EXPECT_LE(n.joined, c.joined) << "words run together that pdftotext parts (" << c.why << ")";
        ++compared;
    }
    EXPECT_EQ(compared, static_cast<int>(std::size(cases)));
}

}  // namespace
}  // namespace text_word_gaps_test
}  // namespace halvora::integration
