// The list of outside readers that fail on corpus files: each listed reader still fails on its file
// (else its entry must go), and runs the list does not name still start.
#include "corpus_files.h"
#include "reader_failures.h"
#include "subprocess.h"
#include "test_paths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <thread>

namespace halvora::integration {
namespace reader_failures_test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const fs::path kCorpus = HALVORA_CORPUS_DIR;

// A run of the reader on the file as the tests make it, writing only into `scratch`.
std::vector<std::string> CheckRun(const ReaderFailure& f, const fs::path& scratch) {
    const std::string file = (kCorpus / f.file).string();
    const std::string& reader = f.reader;
    if (!f.option.empty()) return {reader, f.option, file};
    if (reader == "pdftoppm") return {reader, "-r", "10", "-f", "1", "-l", "1", file, (scratch / "page").string()};
    if (reader == "pdftotext") return {reader, file, "-"};
    if (reader == "pdfimages") return {reader, "-list", file};
    return {reader, file};
}

TEST(ReaderFailures, ListedReadersStillFailOnTheirFiles) {
    for (const std::string& line : ReaderFailureListErrors()) ADD_FAILURE() << "not an entry of reader_failures.tsv: " << line;
    EXPECT_FALSE(ReaderFailures().empty());
    if (!fs::is_directory(kCorpus)) {
        if (std::getenv("CI") != nullptr) FAIL() << "corpus missing under CI: " << kCorpus;
        GTEST_SKIP() << "no corpus";
    }
    const fs::path scratch = ScratchFolder("reader-failures");
    ASSERT_FALSE(scratch.empty());
    const std::span<const ReaderFailure> failures = ReaderFailures();
    std::vector<ProcessResult> results(failures.size());
    std::vector<std::thread> runs;
    // The ones that do not end spend the limit side by side; the tests give them four times as long.
    for (size_t i = 0; i < failures.size(); ++i) {
        runs.emplace_back([&, i] {
            const fs::path own = scratch / std::to_string(i);
            fs::create_directories(own);
            results[i] = RunProcessEvenIfListed(CheckRun(failures[i], own), 15s);
        });
    }
    for (std::thread& t : runs) t.join();
    fs::remove_all(scratch);
    for (size_t i = 0; i < failures.size(); ++i) {
        const ReaderFailure& f = failures[i];
        const ProcessResult& r = results[i];
        ASSERT_TRUE(fs::exists(kCorpus / f.file)) << f.file;
        ASSERT_TRUE(r.started) << f.reader << " is installed by the set-up";
        const bool fails = f.crashes ? r.signaled && !r.timedout : r.timedout;
        EXPECT_TRUE(fails) << f.reader << " no longer " << (f.crashes ? "crashes" : "runs on") << " on " << f.file
                           << " (exit " << r.exitcode << ", signal " << r.signal
                           << "): remove its entry from the list (" << f.reason << ")";
    }
}

TEST(ReaderFailures, OnlyTheListedRunOfTheCorpusFileIsKept) {
    const std::string crashes = (kCorpus / "qpdf/qpdf_qtest_qpdf_xref-compressed-in-compressed.pdf").string();
    const std::string loops = (kCorpus / "qpdf/qpdf_qtest_qpdf_shared-unnamed-field.pdf").string();
    const struct {
        std::vector<std::string> argv;
        bool listed;
    } cases[] = {
        {{"qpdf", "--check", crashes}, true},
        {{"/usr/bin/qpdf", "--check", crashes}, true},
        {{"qpdf", "--json", crashes}, false},  // only the check crashes
        {{"pdftotext", "-layout", "-f", "1", "-l", "1", loops, "-"}, true},
        {{"pdfinfo", loops}, true},
        {{"mutool", "info", loops}, false},
        {{"pdfinfo", "/tmp/copy/qpdf_qtest_qpdf_shared-unnamed-field.pdf"}, false},  // a copy is run
        {{"qpdf", "--check", loops}, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ListedReaderFailure(c.argv) != nullptr, c.listed) << ::testing::PrintToString(c.argv);
    }
    EXPECT_TRUE(ReaderFailsOn("pdfimages", "qpdf/qpdf_qtest_qpdf_shared-unnamed-field.pdf"));
    EXPECT_FALSE(ReaderFailsOn("qpdf", "qpdf/qpdf_qtest_qpdf_xref-compressed-in-compressed.pdf"));  // --check only

    // The run that is not made reports the listed failure without waiting.
    const auto start = std::chrono::steady_clock::now();
    const ProcessResult hang = RunProcess({"pdfinfo", loops}, 120s);
    const ProcessResult crash = RunProcess({"qpdf", "--check", crashes}, 120s);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
    EXPECT_TRUE(hang.listed && hang.timedout && !hang.Exited(0));
    EXPECT_TRUE(crash.listed && crash.signaled && !crash.Exited(0));
}

}  // namespace
}  // namespace reader_failures_test
}  // namespace halvora::integration
