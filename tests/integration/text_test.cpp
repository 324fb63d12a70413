// The text of the corpus against pdftotext. Each file runs through the probe (--text) in its own
// process; form XObjects are split into the page content there, so their text counts as the
// page's own. pdftotext also prints the text that annotation and form-field appearance streams
// draw; that text belongs to the annotations, not to the page content our page text holds, so
// pdftotext reads a copy with the annotations taken off the pages (drop_annots.js through
// `mutool run`) whenever the file has any. Per file, the characters of both texts (blanks left
// out) are compared as multisets: |A ∩ B| / |A ∪ B| must reach 98% for every file and in total,
// except for the files listed with the reason our decoding differs. A file the probe cannot open
// fails the test unless it is listed with the reason.
#include "json_value.h"
#include "corpus_files.h"
#include "subprocess.h"
#include "tool_worker.h"
#include "text_compare.h"

#include "foundation/utf.h"
#include "test_paths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <thread>

namespace halvora::integration {
namespace text_test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const fs::path kCorpus = HALVORA_CORPUS_DIR;

// Pages compared per file: the probe interprets every page, pdftotext is asked for as many.
constexpr int kPagesPerFile = 6;
constexpr double kThreshold = 0.98;
// Every fourth file of the sorted corpus keeps the run well within two minutes under the
// sanitizers on two cores; HALVORA_FULL_CORPUS set in the environment compares every file.
constexpr size_t kSampleEvery = 4;

// Files the probe does not open today, with the reason. Any other file that does not open fails
// the test: a reader regression must not pass as a skip.
const std::map<std::string, const char*> kNotOpening = {
    {"pdfjs/bug1250079.pdf", "no trailer and a broken cross-reference table: qpdf cannot read it either"},
    {"pdfjs/encrypted-attachment.pdf", "encrypted with a password we are not given: qpdf stops at it too"},
    {"pdfjs/issue19800.pdf", "damaged cross-reference data that qpdf rebuilds and our repair does not yet"},
    {"pdfjs/issue9252.pdf", "damaged cross-reference data that qpdf rebuilds and our repair does not yet"},
};

struct FileResult {
    std::string rel;
    bool compared = false;
    bool notopened = false;
    Overlap overlap;
    std::string problem;
};

void CompareFile(const fs::path& file, const fs::path& scratch, FileResult& r) {
    const std::optional<std::string> password = CorpusPassword(r.rel);
    const std::string* pw = password && !password->empty() ? &*password : nullptr;
    std::vector<std::string> oracle = {"pdftotext", "-q", "-raw", "-l", std::to_string(kPagesPerFile)};
    std::vector<std::string> probe = {HALVORA_PROBE_PATH, file.string(), "--text"};
    if (pw != nullptr) {
        oracle.insert(oracle.end(), {"-upw", *pw});
        probe.insert(probe.end(), {"--password", *pw});
    }
    oracle.insert(oracle.end(), {WithoutAnnotations(file, pw, scratch).string(), "-"});
    const ProcessResult theirtext = RunProcess(oracle, 60s);
    std::error_code ec;
    fs::remove(scratch, ec);
    if (!theirtext.Exited(0)) return;
    const Counts theirs = NonBlankCharacters(FromUtf8(theirtext.out));
    if (theirs.empty()) return;  // a file without text
    const ProcessResult ourtext = RunTool(probe, 120s);
    r.compared = true;
    if (!ourtext.Exited(0)) {
        r.problem = "probe did not end cleanly";
        return;
    }
    const auto json = ParseJson(ourtext.out);
    const JsonValue* result = json ? json->Get("result") : nullptr;
    const JsonValue* list = json ? json->Get("pages") : nullptr;
    if (!result || result->number != 0 || !list || !list->IsArray() || list->items.empty()) {
        r.compared = false;
        r.notopened = true;
        return;
    }
    std::u16string ours;
    for (size_t i = 0; i < list->items.size() && i < static_cast<size_t>(kPagesPerFile); ++i) {
        if (const JsonValue* t = list->items[i].Get("text")) ours += FromUtf8(t->text);
    }
    r.overlap = Jaccard(NonBlankCharacters(ours), theirs);
}

std::vector<fs::path> CorpusFiles() { return integration::CorpusFiles(kCorpus, kSampleEvery); }

TEST(TextAgainstOracles, CharactersAgreeWithPdftotext) {
    if (!fs::is_directory(kCorpus)) GTEST_SKIP() << "no corpus at " << kCorpus;
    if (!RunProcess({"pdftotext", "-v"}, 30s).started) GTEST_SKIP() << "poppler-utils are not installed";
    if (!RunProcess({"mutool", "-v"}, 30s).started) GTEST_SKIP() << "mutool is not installed";
    const fs::path scratch = ScratchFolder("halvora-text");
    ASSERT_FALSE(scratch.empty());
    const std::vector<fs::path> files = CorpusFiles();
    std::vector<FileResult> results(files.size());
    std::atomic<size_t> next{0};
    const unsigned workers = CorpusWorkers();
    std::vector<std::thread> pool;
    for (unsigned w = 0; w < workers; ++w) {
        pool.emplace_back([&] {
            for (size_t i = next++; i < files.size(); i = next++) {
                results[i].rel = fs::relative(files[i], kCorpus).generic_string();
                CompareFile(files[i], scratch / (std::to_string(i) + ".pdf"), results[i]);
            }
        });
    }
    for (std::thread& t : pool) t.join();
    std::error_code ec;
    fs::remove_all(scratch, ec);

    Overlap total;
    int comparedfiles = 0, excusedfiles = 0;
    for (const FileResult& r : results) {
        if (r.notopened) {
            const auto known = kNotOpening.find(r.rel);
            EXPECT_NE(known, kNotOpening.end()) << r.rel << " does not open";
            std::cout << "  (not opened) " << r.rel << (known != kNotOpening.end() ? std::string(": ") + known->second : "")
                      << "\n";
        }
        if (!r.compared) continue;
        ++comparedfiles;
        EXPECT_TRUE(r.problem.empty()) << r.rel << ": " << r.problem;
        const auto excuse = TextDecodingDiffers().find(r.rel);
        const bool excused = excuse != TextDecodingDiffers().end();
        if (excused) {
            ++excusedfiles;
        } else {
            total.common += r.overlap.common;
            total.all += r.overlap.all;
            EXPECT_GE(r.overlap.Ratio(), kThreshold) << r.rel;
        }
        std::cout << (excused ? "  (excused) " : "  ") << r.rel << " " << r.overlap.Ratio() * 100 << "% (ours "
                  << r.overlap.ours << ", pdftotext " << r.overlap.theirs << ", common " << r.overlap.common << ")"
                  << (excused ? std::string(": ") + excuse->second : std::string()) << "\n";
    }
    std::cout << "files with text compared: " << comparedfiles << " (" << excusedfiles
              << " excused), total over the others " << total.Ratio() * 100 << "%\n";
    // About half the corpus files have text pdftotext reads.
    EXPECT_GE(comparedfiles, static_cast<int>(files.size() / 3)) << "files whose text was compared";
    EXPECT_GE(total.Ratio(), kThreshold);
}

}  // namespace
}  // namespace text_test
}  // namespace halvora::integration
