// What the corpus tests share: the corpus files in a fixed order (sampled unless
// HALVORA_FULL_CORPUS is set), the passwords of the encrypted ones, the files known not to open,
// the program beside the test, outside tools and file bytes.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace halvora::integration {

// Every .pdf of the corpus's qpdf and pdfjs folders, sorted; without HALVORA_FULL_CORPUS only
// every `every`-th of them (SampleOf).
std::vector<std::filesystem::path> CorpusFiles(const std::filesystem::path& corpus, size_t every);

// Every `every`-th of files (all of them with HALVORA_FULL_CORPUS), starting at an offset the
// seed picks (HALVORA_CORPUS_SEED, 0 when unset: the first file), so that runs with other seeds
// cover the rest of the corpus. The seed is printed with the sample; setting it again replays the
// same files.
std::vector<std::filesystem::path> SampleOf(const std::vector<std::filesystem::path>& files, size_t every);

// The files SampleOf takes without HALVORA_FULL_CORPUS, also in a whole-corpus run: there the
// slow outside readers judge these while the program runs on every file.
std::vector<std::filesystem::path> SeededSample(const std::vector<std::filesystem::path>& files, size_t every);

// The seed of the corpus samples of this process.
unsigned long long CorpusSeed();

// "folder/file.pdf", the name the lists below use.
std::string CorpusName(const std::filesystem::path& file);

// The user password that opens an encrypted corpus file ("" for an empty one); nothing for a
// file that is not encrypted or whose password is not known.
std::optional<std::string> CorpusPassword(const std::string& name);

// Corpus files that do not open (no document, or a document without pages), each with the
// reason. Every other file must open, with its password when it has one.
const std::map<std::string, std::string>& FilesThatDoNotOpen();

// For a corpus test that meets a file which did not open: true when the file is listed as not
// opening, so the test may pass over it; otherwise records a test failure naming the file, so
// that a reader regression fails the test instead of being skipped. `what` says what was tried.
bool NotOpeningIsKnown(const std::string& name, const std::string& what = "it");

// Whether mutool's page interpreter never ends on the corpus file ("folder/file.pdf"): a Type 3
// glyph there draws itself through another. Asked to draw it, mutool only runs out of its time
// and gives nothing, so the tests leave it out of that reader's share at once.
bool MutoolNeverEnds(const std::string& name);

// args with `option password` put right after the program's name when there is a password.
std::vector<std::string> WithPassword(std::vector<std::string> args, const std::optional<std::string>& password,
                                      const std::string& option);

// The halvora executable of the build the test belongs to.
std::string ProgramPath();

// Whether the tool starts at all (asked with --version, then -v).
bool ToolPresent(const std::string& tool);

std::string ReadBytes(const std::filesystem::path& file);

// The worker threads a corpus test starts: HALVORA_TEST_WORKERS when set (ctest gives each corpus
// entry its share of the machine that way), else the machine's cores; two at least.
unsigned CorpusWorkers();

// Runs work(i) for every index of files on CorpusWorkers() threads, each file in its own outside
// processes.
template <typename Work>
void ForEachFile(const std::vector<std::filesystem::path>& files, Work work) {
    std::atomic<size_t> next{0};
    const unsigned workers = CorpusWorkers();
    std::vector<std::thread> pool;
    for (unsigned w = 0; w < workers; ++w) {
        pool.emplace_back([&] {
            for (size_t i = next++; i < files.size(); i = next++) work(i);
        });
    }
    for (std::thread& t : pool) t.join();
}

// A new private folder under HALVORA_TEST_TMP (or /tmp) whose name starts with `prefix`; empty
// when none could be made.
std::filesystem::path ScratchFolder(const std::string& prefix);

}  // namespace halvora::integration
