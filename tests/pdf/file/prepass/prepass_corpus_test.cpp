// Every file of the shared corpus either rewrites or fails cleanly; a file that an independent
// checker accepts must come out as a file it accepts, with the same number of pages.
#include "prepass_test_support.h"
#include "test_paths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <future>
#include <iostream>
#include <thread>

namespace halvora {
namespace {

using namespace prepass_test;

// The user passwords the corpus's encrypted files use (the empty one is tried without asking).
std::deque<std::string> CorpusPasswords() { return {"user", "view", "wwwww", "attachment"}; }

std::vector<std::filesystem::path> CorpusFiles(const std::string& folder) {
    std::vector<std::filesystem::path> files;
    const std::filesystem::path dir = std::filesystem::path(HALVORA_CORPUS_DIR) / folder;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
        if (entry.path().extension() == ".pdf") files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

// qpdf's check followed by the page count (the last line of its report); empty when the check
// does not pass cleanly.
std::string CheckedPageCount(const std::string& password, const std::string& file, std::string* report = nullptr) {
    std::string text;
    const int rc = RunTool({"qpdf", "--password=" + password, "--check", "--show-npages", file}, &text);
    if (report) *report = text;
    if (rc != 0 || text.find("WARNING") != std::string::npos) return {};
    while (!text.empty() && text.back() == '\n') text.pop_back();
    return text.substr(text.rfind('\n') + 1);
}

struct Rewritten {
    std::filesystem::path source;
    std::string password;
    std::filesystem::path output;
};

// Floors on what must get through: the folders' damaged and password-locked files may fail
// cleanly, the rest must rewrite, and qpdf must accept the rewrites of the clean ones.
// Now: 9 of 370 qpdf files and 9 of 531 pdf.js files fail cleanly; qpdf checks 290 rewrites.
constexpr int kQpdfCheckedAtLeast = 285;
constexpr size_t kMayFail = 12;

// Runs the pass and the plain rewrite over every file; the rewritten ones are kept in dir.
std::vector<Rewritten> RewriteAll(const std::vector<std::filesystem::path>& files, const ScratchDir& dir) {
    std::vector<Rewritten> done;
    int failed = 0;
    for (const auto& file : files) {
        PassRun run(CorpusPasswords());
        if (run.LoadFile(file.string()) != 1) {
            ++failed;
            EXPECT_FALSE(run.hs.messages.shown().empty()) << file << ": a failure is reported";
            continue;
        }
        const std::vector<uint8_t> out = run.Plain();
        EXPECT_FALSE(out.empty()) << file;
        const auto target = dir / ("out" + std::to_string(done.size()) + ".pdf");
        WriteBytes(target, out);
        done.push_back({file, run.state.results.userPassword, target});
    }
    std::cout << files.size() - done.size() << " of " << files.size() << " failed cleanly\n";
    return done;
}

TEST(PrepassCorpus, QpdfFilesRewriteOrFailCleanlyAndCheckedOnesStayValid) {
    const auto files = CorpusFiles("qpdf");
    if (files.empty()) GTEST_SKIP() << "corpus absent";
    ScratchDir dir;
    const std::vector<Rewritten> done = RewriteAll(files, dir);
    EXPECT_GE(done.size(), files.size() - std::min(files.size(), kMayFail)) << "files the pass rewrote";
    if (!HaveTool("qpdf")) GTEST_SKIP() << "qpdf is not installed";
    // The checker runs in parallel; each job compares one source with its rewrite.
    struct Verdict {
        bool checked = false;
        std::string in, out, report;
    };
    auto judge = [](const Rewritten& r) {
        Verdict v;
        v.in = CheckedPageCount(r.password, r.source.string());
        if (v.in.empty()) return v;  // damaged input: only a clean end is asked for
        v.checked = true;
        v.out = CheckedPageCount("", r.output.string(), &v.report);
        return v;
    };
    // HALVORA_TEST_WORKERS: the share of the machine ctest gives this entry.
    const char* workers = std::getenv("HALVORA_TEST_WORKERS");
    const size_t jobs = std::clamp<size_t>(workers != nullptr ? std::strtoul(workers, nullptr, 10)
                                                               : std::thread::hardware_concurrency(), 1, 8);
    int checked = 0;
    for (size_t i = 0; i < done.size(); i += jobs) {
        std::vector<std::future<Verdict>> batch;
        for (size_t k = i; k < std::min(done.size(), i + jobs); ++k) {
            batch.push_back(std::async(std::launch::async, judge, std::cref(done[k])));
        }
        for (size_t k = 0; k < batch.size(); ++k) {
            const Verdict v = batch[k].get();
            if (!v.checked) continue;
            ++checked;
            EXPECT_EQ(v.out, v.in) << done[i + k].source << "\n" << v.report;
        }
    }
    std::cout << checked << " rewrites checked\n";
    // Most of the folder is clean input: a reader or writer that fails on it fails here.
    EXPECT_GE(checked, kQpdfCheckedAtLeast) << "rewrites qpdf could judge";
}

TEST(PrepassCorpus, PdfjsFilesRewriteOrFailCleanly) {
    const auto files = CorpusFiles("pdfjs");
    if (files.empty()) GTEST_SKIP() << "corpus absent";
    ScratchDir dir;
    const size_t rewritten = RewriteAll(files, dir).size();
    EXPECT_GE(rewritten, files.size() - std::min(files.size(), kMayFail)) << "files the pass rewrote";
}

}  // namespace
}  // namespace halvora
