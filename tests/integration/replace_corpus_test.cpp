// Replacing text on real files, judged by poppler: on the corpus files (a sample in CI, all with
// HALVORA_FULL_CORPUS) one word of page 1 as pdftotext reads it, quotes and hyphens included, is
// replaced across the text objects it spans (forms' text too) by the same letters backwards, and
// afterwards pdftotext finds the word nowhere on page 1.
#include "corpus_files.h"
#include "subprocess.h"
#include "test_paths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <iostream>
#include <map>
#include <mutex>
#include <optional>
#include <sstream>

namespace halvora::integration {
namespace replace_corpus_test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr size_t kReplaceSampleEvery = 12;

// Files whose word stays after the replacement, each with the reason; they are still run and listed.
const std::map<std::string, std::string> kReplaceKnownLeft = {};

// ASCII letters compare without case, as the replacement finds them.
std::string ReplaceFoldAscii(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

size_t ReplaceOccurrences(const std::string& text, const std::string& word) {
    const std::string hay = ReplaceFoldAscii(text), needle = ReplaceFoldAscii(word);
    size_t n = 0;
    for (size_t at = hay.find(needle); at != std::string::npos; at = hay.find(needle, at + needle.size())) ++n;
    return n;
}

// The text of page 1 as poppler reads the page content (annotations taken off first, since the
// replacement works in the page content only); nothing when a reader fails.
std::optional<std::string> ReplacePageOneText(const fs::path& pdf, const fs::path& work) {
    const fs::path drop = fs::path(HALVORA_TESTS_DIR) / "integration" / "drop_annots.js";
    const fs::path bare = work / ("bare-" + pdf.filename().string());
    const ProcessResult dropped = RunProcess({"mutool", "run", drop.string(), pdf.string(), bare.string()}, 120s);
    if (!dropped.Exited(0)) return std::nullopt;
    const fs::path read = dropped.out.rfind("dropped", 0) == 0 ? bare : pdf;
    const ProcessResult r = RunProcess({"pdftotext", "-q", "-f", "1", "-l", "1", read.string(), "-"}, 120s);
    if (!r.Exited(0)) return std::nullopt;
    return r.out;
}

bool ReplaceQuoteish(unsigned char c) { return c == '"' || c == '\'' || c == '-' || c >= 0x80; }

// A word worth replacing: four characters at least, three of them ASCII letters, no wildcard
// characters and no control bytes; sentence marks at its end are not part of it.
std::optional<std::string> ReplaceCandidate(std::string w) {
    while (!w.empty() && std::string(",.;:!)").find(w.back()) != std::string::npos) w.pop_back();
    if (w.size() < 4 || w.find_first_of("?*") != std::string::npos) return std::nullopt;
    if (std::any_of(w.begin(), w.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; })) return std::nullopt;
    if (std::count_if(w.begin(), w.end(), [](char c) { return std::isalpha(static_cast<unsigned char>(c)); }) < 3)
        return std::nullopt;
    return w;
}

// The word to replace: the first with a quote, an apostrophe, a hyphen or another character
// beyond ASCII (where the faults were), else the one nearest the middle of the page.
std::optional<std::string> ReplaceWordToPick(const std::string& text) {
    std::vector<std::string> words;
    std::istringstream in(text);
    for (std::string w; in >> w;)
        if (const auto c = ReplaceCandidate(w)) words.push_back(*c);
    if (words.empty()) return std::nullopt;
    for (const std::string& w : words)
        if (std::any_of(w.begin(), w.end(), [](char c) { return ReplaceQuoteish(static_cast<unsigned char>(c)); })) return w;
    return words[words.size() / 2];
}

// The word's UTF-8 characters in the opposite order: the same glyphs, so a subset font shows them.
std::string ReplaceBackwards(const std::string& w) {
    std::vector<std::string> chars;
    for (size_t i = 0; i < w.size();) {
        size_t n = 1;
        while (i + n < w.size() && (static_cast<unsigned char>(w[i + n]) & 0xC0) == 0x80) ++n;
        chars.push_back(w.substr(i, n));
        i += n;
    }
    std::string out;
    for (auto it = chars.rbegin(); it != chars.rend(); ++it) out += *it;
    return out;
}

struct ReplaceTally {
    int replaced = 0, nothingmatched = 0, failed = 0, unjudged = 0;
    std::vector<std::string> left, unmatched;
};

TEST(ReplaceCorpus, TheWholeWordGoesAcrossTextObjects) {
    const fs::path corpus = HALVORA_CORPUS_DIR;
    if (!fs::is_directory(corpus)) GTEST_SKIP() << "no corpus";
    for (const char* tool : {"pdftotext", "mutool"})
        if (!ToolPresent(tool)) GTEST_SKIP() << tool << " is not installed";
    const fs::path folder = ScratchFolder("replace-corpus");
    ASSERT_FALSE(folder.empty());
    const std::vector<fs::path> files = CorpusFiles(corpus, kReplaceSampleEvery);
    std::mutex lock;
    ReplaceTally tally;
    ForEachFile(files, [&](size_t i) {
        const fs::path& file = files[i];
        const std::string name = CorpusName(file);
        const auto note = [&](int ReplaceTally::*what) {
            std::lock_guard<std::mutex> guard(lock);
            ++(tally.*what);
        };
        // The command-line form opens without a password.
        if (FilesThatDoNotOpen().count(name) || CorpusPassword(name)) return note(&ReplaceTally::unjudged);
        const fs::path work = folder / std::to_string(i);
        fs::create_directories(work);
        const auto before = ReplacePageOneText(file, work);
        const std::optional<std::string> word = before ? ReplaceWordToPick(*before) : std::nullopt;
        if (!word || ReplaceBackwards(*word) == *word || ReplaceOccurrences(ReplaceBackwards(*word), *word) > 0) return note(&ReplaceTally::unjudged);
        const fs::path in = work / "in.pdf";
        std::error_code ec;
        if (!fs::copy_file(file, in, ec)) return note(&ReplaceTally::unjudged);
        const ProcessResult run = RunProcess({"env", "XDG_DATA_HOME=" + (work / "data").string(), ProgramPath(), in.string(),
                                              "Replace", *word, "With", ReplaceBackwards(*word), "inTextFlow"},
                                             600s);
        {
            std::lock_guard<std::mutex> guard(lock);
            EXPECT_TRUE(run.started && !run.signaled && !run.timedout) << name << ": crashed or timed out";
        }
        if (run.Exited(3)) {
            std::lock_guard<std::mutex> guard(lock);
            ++tally.nothingmatched;
            tally.unmatched.push_back(name + " (\"" + *word + "\")");
            return;
        }
        if (!run.Exited(0)) return note(&ReplaceTally::failed);
        const auto after = ReplacePageOneText(in, work);
        std::lock_guard<std::mutex> guard(lock);
        ++tally.replaced;
        if (after && ReplaceOccurrences(*after, *word) == 0) return;
        const std::string what = name + " (\"" + *word + "\"): " +
                                 (after ? std::to_string(ReplaceOccurrences(*after, *word)) + " of " +
                                              std::to_string(ReplaceOccurrences(*before, *word)) + " left on page 1"
                                        : std::string("the file cannot be read"));
        tally.left.push_back(what);
        if (!kReplaceKnownLeft.count(name)) ADD_FAILURE() << "the replaced word stays: " << what;
    });
    std::cout << "replace: " << tally.replaced << " files replaced, " << tally.left.size() << " with the word left; "
              << tally.nothingmatched << " where nothing matched, " << tally.failed << " failed, " << tally.unjudged
              << " without a word to replace, of " << files.size() << " files\n";
    for (const std::string& l : tally.left) std::cout << "  left: " << l << "\n";
    for (const std::string& u : tally.unmatched) std::cout << "  nothing matched: " << u << "\n";
    EXPECT_EQ(tally.failed, 0);
    EXPECT_GT(tally.replaced, static_cast<int>(files.size() / 3));
}

}  // namespace
}  // namespace replace_corpus_test
}  // namespace halvora::integration
