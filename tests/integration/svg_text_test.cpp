// The text of the SVG export against `pdftotext -layout` on real files. Each document of a corpus
// sample is exported page by page through the exports program; pdftotext reads a copy without
// the pages' annotations (the export draws no annotations, pdftotext would print their text).
// svg_text_check.py reads the <text> elements of each page as a reader of the drawing sees them
// (lines from the top, each from the left) and compares them with pdftotext's page in order,
// blanks aside: a document agrees when 95% of pdftotext's words are found in order in ours and
// 95% of our characters are matched. Every document with words that is not listed below, with the
// reason, must agree; a listed one that agrees fails the test until its entry goes.
#include "corpus_files.h"
#include "subprocess.h"
#include "text_compare.h"
#include "tool_worker.h"

#include "test_paths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace halvora::integration {
namespace svg_text_test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const fs::path kCorpus = HALVORA_CORPUS_DIR;
const std::string kCheck = (fs::path(HALVORA_TESTS_DIR) / "integration" / "svg_text_check.py").string();
const std::string kPython = "/usr/bin/python3";

constexpr double kAgreement = 0.95;
constexpr size_t kSampleEvery = 9;

// Documents whose SVG text a reader sees otherwise than pdftotext's layout, with the reason. The
// files of TextDecodingDiffers (text_compare.h) are passed over too: their decoding differs on
// purpose.
const std::map<std::string, const char*> kReadOtherwise = {
    {"pdfjs/Type3WordSpacing.pdf",
     "word spacing of 40 and 50 units moves the words of each line into columns that pdftotext's layout reads "
     "across the lines; the SVG export places each show at its start and writes no spacing"},
    // A line that runs past the page's right edge: the SVG keeps the whole show, which a viewer
    // cuts at the drawing's edge; pdftotext leaves out the letters beyond the page.
    {"pdfjs/ShowText-ShadingPattern.pdf", "a line runs past the page's right edge"},
    {"qpdf/compare-for-test_qtest_compare_zlib-new-id.pdf", "a line of 40 W runs past the page's right edge"},
    {"qpdf/compare-for-test_qtest_compare_zlib-new-id2.pdf", "a line of 40 W runs past the page's right edge"},
    {"qpdf/compare-for-test_qtest_compare_diff-data-enc.pdf", "a line of 40 QW runs past the page's right edge"},
    {"qpdf/compare-for-test_qtest_compare_diff-data.pdf", "a line of 40 QW runs past the page's right edge"},
    {"qpdf/compare-for-test_qtest_compare_diff-id.pdf", "a line of 40 W runs past the page's right edge"},
    {"qpdf/compare-for-test_qtest_compare_diff-stream-dict.pdf", "a line of 40 W runs past the page's right edge"},
    {"qpdf/compare-for-test_qtest_compare_enc1.pdf", "a line of 40 W runs past the page's right edge"},
    {"qpdf/compare-for-test_qtest_compare_ostream1.pdf", "a line of 40 W runs past the page's right edge"},
    {"qpdf/compare-for-test_qtest_compare_ostream2.pdf", "a line of 40 W runs past the page's right edge"},
    {"qpdf/compare-for-test_qtest_compare_zlib-9.pdf", "a line of 40 W runs past the page's right edge"},
    {"qpdf/compare-for-test_qtest_compare_zlib-ng.pdf", "a line of 40 W runs past the page's right edge"},
    // Text at a slant: pdftotext's layout cuts it into pieces of lines across the page.
    {"pdfjs/bug946506.pdf", "a paragraph turned at a slant"},
    // Lines a fraction of a line apart, which pdftotext's layout pairs with other lines.
    {"pdfjs/issue19532.pdf", "letters set on a wave, each a little higher or lower than the one before"},
    {"pdfjs/issue3205r.pdf", "a formula whose terms and operators sit a fraction of a line apart"},
    {"pdfjs/issue840.pdf", "a timetable whose cell texts sit a fraction of a line off their row"},
    {"qpdf/qpdf_qtest_qpdf_fx-overlay-66.pdf", "two words of different sizes drawn over each other at one spot"},
    {"qpdf/qpdf_qtest_qpdf_fx-overlay-67.pdf", "two words of different sizes drawn over each other at one spot"},
    // Letters drawn over each other within one show.
    {"pdfjs/issue11150_reduced.pdf",
     "each letter drawn twice on its own spot by a move back of its width within one show: the SVG writes no "
     "spacing, so its element holds both, where pdftotext reads one"},
    {"pdfjs/issue11740_reduced.pdf",
     "pdftotext leaves out two letters that overlap their neighbours, which mutool's text keeps as the SVG does"},
    {"pdfjs/complex_ttf_font.pdf",
     "a font whose glyphs map to unrelated characters, several drawn at one place: pdftotext orders them "
     "otherwise"},
    {"pdfjs/issue5677.pdf",
     "an Arabic sentence whose full stop is drawn at its left: the SVG keeps it before the Arabic letters, "
     "where a viewer shows it at the left; pdftotext writes it after them"},
    {"pdfjs/issue2948.pdf",
     "a block of text turned at a slant and drawn a letter at a time: pdftotext's layout and a reading by lines "
     "cut it into lines across the page differently"},
    {"pdfjs/issue13211.pdf",
     "Thai: vowel and tone marks are shows of their own at their letter's place; pdftotext's layout moves some "
     "of them behind the next letter"},
};

struct Figures {
    std::string name;
    bool opened = true;
    std::string problem;
    int pages = 0;
    long words = 0, theirwords = 0, chars = 0, ourchars = 0;

    bool Compared() const { return theirwords > 0; }
    double WordShare() const { return theirwords > 0 ? static_cast<double>(words) / theirwords : 1.0; }
    double CharShare() const { return ourchars > 0 ? static_cast<double>(chars) / ourchars : 0.0; }
    bool Agrees() const { return WordShare() >= kAgreement && CharShare() >= kAgreement; }
};

std::vector<fs::path> SvgFiles(const fs::path& folder) {
    std::vector<fs::path> files;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(folder, ec))
        if (e.path().extension() == ".svg") files.push_back(e.path());
    std::sort(files.begin(), files.end());
    return files;
}

void CheckDocument(const fs::path& file, const fs::path& scratch, Figures& f) {
    f.name = CorpusName(file);
    fs::create_directories(scratch / "svg");
    const std::optional<std::string> password = CorpusPassword(f.name);
    const ProcessResult exported = RunTool(
        WithPassword({HALVORA_EXPORTS_PATH, file.string(), "svg", (scratch / "svg" / "p.svg").string()}, password,
                     "--password"),
        300s);
    if (exported.Exited(2)) {
        f.opened = false;
        return;
    }
    if (!exported.Exited(0)) {
        f.problem = "the SVG export failed";
        return;
    }
    const std::vector<fs::path> pages = SvgFiles(scratch / "svg");
    f.pages = static_cast<int>(pages.size());
    if (pages.empty()) return;

    const std::string* pw = password && !password->empty() ? &*password : nullptr;
    std::vector<std::string> oracle = {"pdftotext", "-q", "-layout", "-l", std::to_string(pages.size())};
    if (pw) oracle.insert(oracle.end(), {"-upw", *pw});
    oracle.insert(oracle.end(), {WithoutAnnotations(file, pw, scratch / "plain.pdf").string(),
                                 (scratch / "layout.txt").string()});
    if (!RunProcess(oracle, 120s).Exited(0)) return;  // pdftotext reads no text there either

    std::vector<std::string> check = {kPython, kCheck, (scratch / "layout.txt").string()};
    for (const fs::path& p : pages) check.push_back(p.string());
    const ProcessResult r = RunProcess(check, 600s);
    const size_t total = r.out.rfind("total: ");
    if (!r.Exited(0) || total == std::string::npos ||
        std::sscanf(r.out.c_str() + total, "total: words %ld of %ld, characters %ld of %ld", &f.words, &f.theirwords,
                    &f.chars, &f.ourchars) != 4) {
        f.problem = "the SVG text could not be read: " + r.err;
    }
}

TEST(SvgTextCorpus, PagesReadInTheOrderAndWordsOfPdftotextLayout) {
    if (!fs::is_directory(kCorpus)) GTEST_SKIP() << "no corpus at " << kCorpus;
    for (const char* tool : {"pdftotext", "mutool"}) {
        if (!ToolPresent(tool)) GTEST_SKIP() << tool << " is not installed";
    }
    const fs::path scratch = ScratchFolder("halvora-svg-text");
    ASSERT_FALSE(scratch.empty());
    const std::vector<fs::path> files = CorpusFiles(kCorpus, kSampleEvery);
    std::vector<Figures> figures(files.size());
    ForEachFile(files, [&](size_t i) {
        const fs::path folder = scratch / std::to_string(i);
        CheckDocument(files[i], folder, figures[i]);
        std::error_code ec;
        fs::remove_all(folder, ec);
    });
    std::error_code ec;
    fs::remove_all(scratch, ec);

    int compared = 0, agreeing = 0;
    for (const Figures& f : figures) {
        if (!f.opened) {
            NotOpeningIsKnown(f.name, "the SVG export");
            continue;
        }
        EXPECT_TRUE(f.problem.empty()) << f.name << ": " << f.problem;
        if (!f.Compared()) continue;
        ++compared;
        agreeing += f.Agrees();
        if (TextDecodingDiffers().contains(f.name)) continue;
        const auto listed = kReadOtherwise.find(f.name);
        std::cout << "  " << f.name << ": " << f.pages << " pages, words " << f.words << " of " << f.theirwords
                  << ", characters " << f.chars << " of " << f.ourchars << (f.Agrees() ? "" : " (differs)")
                  << (listed != kReadOtherwise.end() ? " (listed)" : "") << "\n";
        if (listed == kReadOtherwise.end()) {
            EXPECT_TRUE(f.Agrees()) << f.name << ": words " << f.words << " of " << f.theirwords << " found, characters "
                                    << f.chars << " of " << f.ourchars << " matched";
        } else {
            EXPECT_FALSE(f.Agrees()) << f.name << " agrees now: remove its entry (" << listed->second << ")";
        }
    }
    std::cout << "documents " << files.size() << ", with words " << compared << ", agreeing " << agreeing << "\n";
    // A third to a half of the corpus has words pdftotext reads: a sample with much less compared
    // nothing much.
    EXPECT_GE(compared, static_cast<int>(files.size() / 4)) << "documents whose text was compared";
}

}  // namespace
}  // namespace svg_text_test
}  // namespace halvora::integration
