// PDFA1 on corpus files, judged by pdfa_check.py (qpdf and pdffonts): every file either gets a
// PDF/A-1b file that passes, or exit status 1 with its findings named and no file at all.
#include "corpus_files.h"
#include "subprocess.h"
#include "test_paths.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <map>
#include <mutex>
#include <sstream>

namespace halvora::integration {
namespace pdfa_test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Runs the PDFA1 command on a selection of corpus files and holds each run to one of two outcomes:
// an output file that the Python script accepts, or status 1 with no output. The runs share the
// counters and the map of reasons, which a mutex guards, while output and temporary files are kept
// apart by the file's index. The totals are printed at the end.
const fs::path kCorpus = HALVORA_CORPUS_DIR;
const std::string kCheck = std::string(HALVORA_TESTS_DIR) + "/integration/pdfa_check.py";

class Pdfa : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* tool : {"qpdf", "pdffonts", "env", "/usr/bin/python3"})
            if (!ToolPresent(tool)) GTEST_SKIP() << tool << " is not installed";
        if (!fs::exists(kCorpus)) GTEST_SKIP() << "no corpus";
        folder_ = ScratchFolder("pdfa");
        ASSERT_FALSE(folder_.empty());
    }
    void TearDown() override {
        std::error_code ec;
        // TearDown also runs after a skip in SetUp, when folder_ is still empty.
        if (!folder_.empty()) fs::remove_all(folder_, ec);
    }
    fs::path folder_;
};

// The findings a refused run names: the lines "- what" of its message.
std::vector<std::string> Findings(const std::string& err) {
    std::vector<std::string> found;
    std::istringstream lines(err);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("- ", 0) != 0) continue;
        std::string kind = line.substr(2);
        // Cutting off the details lets equal findings of different files share one count: "- Font
        // missing (Arial): page 3" becomes "Font missing".
        if (const size_t paren = kind.find(" ("); paren != std::string::npos) kind.resize(paren);
        if (const size_t colon = kind.find(": "); colon != std::string::npos) kind.resize(colon);
        found.push_back(kind);
    }
    return found;
}

TEST_F(Pdfa, CorpusFilesPassOrAreRefusedWithReasons) {
    const std::vector<fs::path> files = CorpusFiles(kCorpus, 100);
    std::mutex lock;
    std::map<std::string, int> reasons;
    int passed = 0, refused = 0;
    ForEachFile(files, [&](size_t i) {
        const std::string name = CorpusName(files[i]);
        const fs::path out = folder_ / (std::to_string(i) + ".pdf");
        const fs::path tmp = folder_ / ("tmp" + std::to_string(i));
        fs::create_directories(tmp);
        // Standard error joins the output: the findings are named there.
        const std::vector<std::string> argv = {"/bin/sh", "-c", "exec \"$0\" \"$@\" 2>&1", "env", "TMPDIR=" + tmp.string(),
                                               "XDG_DATA_HOME=" + (folder_ / "data").string(), ProgramPath(), "PDFA1",
                                               files[i].string(), out.string()};
        // The shell and env each replace themselves by exec, so the status or signal seen here is
        // the program's own.
        const ProcessResult run = RunProcess(argv, 1200s);
        // The conversion runs unlocked; from here on files take turns, the judging included.
        std::lock_guard<std::mutex> guard(lock);
        SCOPED_TRACE(name);
        // A failed ASSERT leaves only this lambda call, not the whole test.
        ASSERT_TRUE(run.started && !run.signaled) << "crashed or timed out";
        if (run.exitcode == 0) {
            ASSERT_TRUE(fs::exists(out));
            const ProcessResult judged = RunProcess({"/usr/bin/python3", kCheck, out.string()}, 900s);
            EXPECT_TRUE(judged.Exited(0)) << judged.out;
            ++passed;
            return;
        }
        EXPECT_EQ(run.exitcode, 1);
        EXPECT_FALSE(fs::exists(out));
        // Files listed as not opening must still exit with 1 and leave no output, but need no
        // findings and enter neither total.
        if (FilesThatDoNotOpen().count(name)) return;
        const std::vector<std::string> found = Findings(run.out);
        // A refusal without findings is accepted only if the output says the file could not be
        // opened.
        EXPECT_FALSE(found.empty() && run.out.find("could not be opened") == std::string::npos) << run.out;
        ++refused;
        // This counts findings, not files: one named twice in a run adds two.
        for (const std::string& f : found) ++reasons[f];
    });
    std::cout << "PDFA1: " << passed << " passed, " << refused << " refused of " << files.size() << " files\n";
    for (const auto& [reason, n] : reasons) std::cout << "  " << n << "  " << reason << "\n";
}

}  // namespace
}  // namespace pdfa_test
}  // namespace halvora::integration
