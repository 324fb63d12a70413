// Every corpus file that opens here and passes `qpdf --check` is saved unchanged by the program
// (its DECRYPT form, which opens a file and writes it again over itself; its ROTATE form, compared
// with the original turned by qpdf; its JAVASCRIPT form, which adds a script). The saved file must
// pass `qpdf --check`, keep the page count, render as the original does (`pdftoppm -r 72`, PPM
// bytes compared exactly: no tolerance, annotations and form fields included) and give the same
// `pdftotext` output. By default a sample of the corpus is saved and its first pages compared;
// HALVORA_FULL_CORPUS takes every file, HALVORA_ROUNDTRIP_ALL renders and extracts every page.
#include "corpus_files.h"
#include "rebuilt_appearances.h"
#include "subprocess.h"
#include "test_paths.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <optional>
#include <string_view>
#include <set>
#include <sstream>
#include <thread>

namespace halvora::integration {
namespace roundtrip_test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const fs::path kCorpus = HALVORA_CORPUS_DIR;

// Files of the corpus that need a password: saved and decrypted in the tests below instead.
bool EncryptedCorpusFile(const std::string& name) {
    return name.find("enc") != std::string::npos || name.find("V4-") != std::string::npos ||
           name.find("c-r") != std::string::npos || name.find("crypt") != std::string::npos ||
           name.find("short-O-U") != std::string::npos || name.find("invalid-id-xref") != std::string::npos ||
           name.find("job-json-encrypt") != std::string::npos;
}

// The warning lines of a `qpdf --check` run, each reduced to its text after the file name and
// object position, so that equal warnings of several files count as one class.
std::set<std::string> WarningClasses(const std::string& out) {
    std::set<std::string> classes;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("WARNING", 0) != 0) continue;
        const size_t colon = line.rfind(": ");
        classes.insert(colon == std::string::npos ? line : line.substr(colon + 2));
    }
    return classes;
}

// A save writes each object once and as compactly as it was read: the saved file may add the
// save's own small objects (form fonts, page and annotation arrays, the table), not a multiple.
std::string SizeFault(const fs::path& file, const fs::path& saved) {
    const auto original = fs::file_size(file), written = fs::file_size(saved);
    if (written <= 2 * original + 32 * 1024) return {};
    std::ostringstream why;
    why << "the saved file has " << written << " bytes, the original " << original;
    return why.str();
}

std::string PageCount(const fs::path& file) {
    const ProcessResult r = RunProcess({"qpdf", "--show-npages", file.string()}, 60s);
    return r.Exited(0) || r.Exited(3) ? r.out : std::string("?");
}

// The references ("12 0 R") of the file's objects and trailer to objects qpdf does not find in it,
// or finds as null. Missing objects read as null, which qpdf --check lets pass: a save that drops an object shows
// here. nullopt when qpdf gives no objects.
std::optional<std::set<std::string>> DanglingReferences(const fs::path& file) {
    const ProcessResult r = RunProcess({"qpdf", "--json=2", "--json-key=qpdf", file.string()}, 120s);
    if ((!r.Exited(0) && !r.Exited(3)) || r.out.find("\"obj:") == std::string::npos) return std::nullopt;
    // qpdf's JSON writes a reference as the string "N G R" and an object's key as "obj:N G R"; a
    // PDF string value is "u:..." or "b:...", a name "/...".
    auto isReference = [](std::string_view t) {
        const size_t first = t.find(' '), second = t.find(' ', first + 1);
        auto digits = [](std::string_view d) {
            return !d.empty() && std::all_of(d.begin(), d.end(), [](char c) { return c >= '0' && c <= '9'; });
        };
        return first != std::string_view::npos && second != std::string_view::npos && t.substr(second) == " R" &&
               digits(t.substr(0, first)) && digits(t.substr(first + 1, second - first - 1));
    };
    std::set<std::string> held, referenced;
    const std::string& out = r.out;
    for (size_t at = out.find('"'); at != std::string::npos; at = out.find('"', at + 1)) {
        size_t end = at + 1;
        while (end < out.size() && out[end] != '"') end += out[end] == '\\' ? 2 : 1;
        const std::string_view text = std::string_view(out).substr(at + 1, std::min(end, out.size()) - at - 1);
        if (text.starts_with("obj:") && isReference(text.substr(4))) {
            // qpdf lists a missing object it was referred to with the value null.
            const size_t value = out.find_first_not_of(" \n:{", end + 1);
            if (value == std::string::npos || out.compare(value, 13, "\"value\": null") != 0) held.emplace(text.substr(4));
        } else if (isReference(text)) {
            referenced.emplace(text);
        }
        at = end;
    }
    std::set<std::string> dangling;
    std::set_difference(referenced.begin(), referenced.end(), held.begin(), held.end(),
                        std::inserter(dangling, dangling.end()));
    return dangling;
}

// Which pages are compared: the first only, or all of them.
struct PageRange {
    bool all = false;
    std::vector<std::string> Options() const {
        return all ? std::vector<std::string>{} : std::vector<std::string>{"-f", "1", "-l", "1"};
    }
};

// The PPM bytes of the compared pages, page by page, as pdftoppm writes them into folder.
std::vector<std::string> Render(const fs::path& file, const fs::path& folder, const std::string& stem, PageRange range) {
    std::vector<std::string> argv{"pdftoppm", "-r", "72"};
    for (const std::string& o : range.Options()) argv.push_back(o);
    argv.push_back(file.string());
    argv.push_back((folder / stem).string());
    RunProcess(argv, 60s);  // pdftoppm hangs on a few corpus files, the original too
    std::vector<fs::path> pages;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(stem + "-", 0) == 0 && entry.path().extension() == ".ppm") pages.push_back(entry.path());
    }
    std::sort(pages.begin(), pages.end());
    std::vector<std::string> bytes;
    for (const fs::path& p : pages) bytes.push_back(ReadBytes(p));
    return bytes;
}

// Where two renderings part: the page and how many bytes of it differ (for the report).
std::string RenderDifference(const std::vector<std::string>& a, const std::vector<std::string>& b) {
    if (a.size() != b.size()) return std::to_string(b.size()) + " pages rendered instead of " + std::to_string(a.size());
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i] == b[i]) continue;
        if (a[i].size() != b[i].size()) return "page " + std::to_string(i + 1) + " renders at another size";
        size_t differing = 0;
        for (size_t k = 0; k < a[i].size(); ++k) differing += a[i][k] != b[i][k];
        return "page " + std::to_string(i + 1) + " renders differently (" + std::to_string(differing) + " of " +
               std::to_string(a[i].size()) + " bytes)";
    }
    return {};
}

std::string Text(const fs::path& file, PageRange range) {
    std::vector<std::string> argv{"pdftotext", "-q"};
    for (const std::string& o : range.Options()) argv.push_back(o);
    argv.push_back(file.string());
    argv.push_back("-");
    return RunProcess(argv, 300s).out;
}

std::string FirstLine(const std::string& text) {
    std::string line = text.substr(0, text.find('\n'));
    return line.size() > 200 ? line.substr(0, 200) + "..." : line;
}

enum class Verdict { NotChecked, NotOpened, Saved, Excepted, Failed };

// Files whose saved form differs from the original under the outside tools for a reason that
// is not a fault of the save; a difference there is reported but fails nothing.
const std::map<std::string, std::string> kExceptions = {
    // The page tree's /Count says 0 over a /Kids array that holds one page. The save writes the
    // tree with the count of the pages it holds, 1: `qpdf --show-npages` reads /Count (0, then 1)
    // and poppler, which rejects the count 0, shows the page only in the saved file.
    {"qpdf/qpdf_qtest_qpdf_many-nulls.pdf", "the original's /Count 0 is written as the true page count 1"},
    // Poppler cannot open the original (it finds no trailer in its cross-reference data) and
    // builds page 1 of neither file (32768 annotations, beyond its limit): it renders no page
    // of the original and a blank 1x1 one of the saved file. qpdf --check passes on both.
    {"pdfjs/bug1978317.pdf", "poppler opens only the saved file and renders page 1 of neither"},
    // The update at the end frees object 4, the page's content stream. qpdf and mutool show a blank
    // page for both files; poppler, finding no entry for 4, rebuilds the table from the bytes and
    // brings the deleted stream back, in the original only.
    {"qpdf/qpdf_qtest_qpdf_incremental-3.pdf", "poppler brings back the content stream the update deleted"},
    // The field tree loops (qpdf warns "loop detected"): pdftoppm does not end on the original and
    // renders no page of it. mutool renders both files alike.
    {"qpdf/qpdf_qtest_qpdf_shared-unnamed-field.pdf", "pdftoppm does not end on the original's looping field tree"},
};

// Files that qpdf checks clean and the program does not save, each with the reason. Any other
// file that does not open fails the test: a reader regression is not a skip.
const std::map<std::string, std::string> kNotSaved = {
    {"qpdf/qpdf_qtest_qpdf_c-empty.pdf", "no pages (qpdf counts 0 too)"},
    {"qpdf/qpdf_qtest_qpdf_empty.pdf", "no pages (qpdf counts 0 too)"},
    {"qpdf/qpdf_qtest_qpdf_filter-on-write-out.pdf", "no pages (qpdf counts 0 too)"},
};

struct Outcome {
    std::string name;
    Verdict verdict = Verdict::NotChecked;
    std::string why;
    std::set<std::string> warnings;
};

class RoundTrip : public ::testing::Test {
protected:
    void SetUp() override {
        if (!fs::exists(kCorpus)) GTEST_SKIP() << "corpus absent";
        for (const char* tool : {"qpdf", "pdftoppm", "pdftotext"}) {
            if (!ToolPresent(tool)) GTEST_SKIP() << tool << " absent";
        }
        program = ProgramPath();
        if (!fs::exists(program)) GTEST_SKIP() << "the program is not built: " << program;
        // Leak reports of sanitized child processes would turn their exit status.
        setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
        scratch = ScratchFolder("halvora-roundtrip");
        ASSERT_FALSE(scratch.empty());
    }
    void TearDown() override {
        std::error_code ec;
        if (!scratch.empty()) fs::remove_all(scratch, ec);
    }

    // Copies file into folder and lets the program open the copy and save it over itself with
    // the form's command line (the copy's name is put after the form's keyword); the program's
    // messages (standard error) are kept for the report.
    void SaveCopy(const fs::path& file, const fs::path& folder, Outcome& o, const std::vector<std::string>& form = {"DECRYPT"}) const {
        fs::create_directories(folder);
        const fs::path copy = folder / "saved.pdf";
        fs::copy_file(file, copy, fs::copy_options::overwrite_existing);
        std::vector<std::string> argv{"/bin/sh", "-c", "exec \"$0\" \"$@\" 2>&1", program, form.front(), copy.string()};
        for (size_t i = 1; i < form.size(); ++i) argv.push_back(form[i]);
        const ProcessResult run = RunProcess(argv, 300s);
        if (run.Exited(0)) {
            if (ReadBytes(copy) == ReadBytes(file)) {
                o.verdict = Verdict::Failed;
                o.why = "the program ended well but did not write the file";
            } else {
                o.verdict = Verdict::Saved;
            }
        } else if (run.timedout || run.signaled) {
            o.verdict = Verdict::Failed;
            o.why = run.timedout ? "the program did not end in time" : "the program crashed (signal " + std::to_string(run.signal) + ")";
        } else if (run.out.find("could not be opened") != std::string::npos ||
                   run.out.find("has no pages") != std::string::npos) {
            o.verdict = Verdict::NotOpened;
            o.why = FirstLine(run.out);
        } else {
            o.verdict = Verdict::Failed;
            o.why = "the save failed: " + FirstLine(run.out);
        }
    }

    // The outside checks of one saved file against the file it should show (the original, or the
    // original turned by qpdf); its size is judged against the original the program read.
    static void CheckSaved(const fs::path& original, const fs::path& file, const fs::path& saved, const fs::path& folder,
                           PageRange range, Outcome& o) {
        const ProcessResult check = RunProcess({"qpdf", "--check", saved.string()}, 120s);
        o.warnings = WarningClasses(check.out);
        if (!check.Exited(0) && !check.Exited(3)) {
            o.verdict = Verdict::Failed;
            o.why = "qpdf --check fails on the saved file: " + FirstLine(check.out.substr(std::min(check.out.size(), check.out.find("\n") + 1)));
            return;
        }
        if (const std::string why = SizeFault(original, saved); !why.empty()) {
            o.verdict = Verdict::Failed;
            o.why = why;
            return;
        }
        if (PageCount(file) != PageCount(saved)) {
            o.verdict = Verdict::Failed;
            o.why = "page count " + FirstLine(PageCount(saved)) + " instead of " + FirstLine(PageCount(file));
            return;
        }
        // The original's own dangling references may stay; the save must add none.
        const auto after = DanglingReferences(saved);
        if (!after) {
            o.verdict = Verdict::Failed;
            o.why = "qpdf lists no objects of the saved file";
            return;
        }
        if (const auto before = DanglingReferences(original); before) {
            std::string lost;
            for (const std::string& ref : *after) {
                if (!before->contains(ref)) lost += " " + ref;
            }
            if (!lost.empty()) {
                o.verdict = Verdict::Failed;
                o.why = "the saved file refers to objects it does not hold:" + lost;
                return;
            }
        }
        const std::string difference = RenderDifference(Render(file, folder, "a", range), Render(saved, folder, "b", range));
        if (!difference.empty()) {
            o.verdict = Verdict::Failed;
            o.why = difference;
        } else if (Text(file, range) != Text(saved, range)) {
            o.verdict = Verdict::Failed;
            o.why = "pdftotext gives another text";
        }
        // Fields the save draws anew on purpose (no appearance in the file, push buttons, states of
        // the value) change the page's pixels and text.
        if (o.verdict == Verdict::Failed && SaveRebuildsAppearances(file, range.all)) {
            o.verdict = Verdict::Excepted;
            o.why += " (form-field appearances rebuilt by rule)";
        }
    }

    // Runs job(i) for i < n on two threads.
    template <class Job>
    static void OnTwoThreads(size_t n, Job job) {
        std::atomic<size_t> next{0};
        auto worker = [&] {
            for (size_t i; (i = next++) < n;) job(i);
        };
        std::thread a(worker), b(worker);
        a.join();
        b.join();
    }

    void RunOverCorpus(const std::vector<std::string>& form, bool turned, size_t step);

    std::string program;
    fs::path scratch;
};

// Every kSampleStep-th file of the sorted corpus runs by default: the whole corpus takes long
// under the sanitizers on a small machine.
constexpr size_t kSampleStep = 10;

// 32768 link annotations and their structure elements in object streams: written as plain
// objects they took ten times the original's bytes.
TEST_F(RoundTrip, ObjectsFromObjectStreamsKeepTheirSize) {
    const fs::path file = kCorpus / "pdfjs" / "bug1978317.pdf";
    if (!fs::exists(file)) GTEST_SKIP() << file << " absent";
    Outcome o;
    SaveCopy(file, scratch / "size", o);
    ASSERT_EQ(o.verdict, Verdict::Saved) << o.why;
    const fs::path saved = scratch / "size" / "saved.pdf";
    EXPECT_LT(fs::file_size(saved), fs::file_size(file) * 3 / 2);
    EXPECT_TRUE(RunProcess({"qpdf", "--check", saved.string()}, 120s).Exited(0));
    EXPECT_EQ(PageCount(saved), PageCount(file));
}

// Runs a command-line form over the corpus (every step-th file by default) and checks each
// saved file against its original, or against the original turned by 180 degrees by qpdf.
void RoundTrip::RunOverCorpus(const std::vector<std::string>& form, bool turned, size_t step) {
    std::vector<std::pair<fs::path, std::string>> files;
    for (const char* sub : {"qpdf", "pdfjs"}) {
        for (const auto& entry : fs::directory_iterator(kCorpus / sub)) {
            const std::string name = std::string(sub) + "/" + entry.path().filename().string();
            if (entry.path().extension() == ".pdf" && !EncryptedCorpusFile(name)) files.emplace_back(entry.path(), name);
        }
    }
    std::sort(files.begin(), files.end());
    const size_t all = files.size();
    {
        std::vector<fs::path> paths;
        for (const auto& f : files) paths.push_back(f.first);
        const std::vector<fs::path> sample = SampleOf(paths, step);
        std::erase_if(files, [&](const auto& f) { return !std::binary_search(sample.begin(), sample.end(), f.first); });
    }
    const PageRange range{std::getenv("HALVORA_ROUNDTRIP_ALL") != nullptr};
    std::vector<Outcome> outcomes(files.size());
    OnTwoThreads(files.size(), [&](size_t i) {
        outcomes[i].name = files[i].second;
        if (!RunProcess({"qpdf", "--check", files[i].first.string()}, 120s).Exited(0)) return;
        const fs::path folder = scratch / std::to_string(i);
        SaveCopy(files[i].first, folder, outcomes[i], form);
        fs::path reference = files[i].first;
        if (turned && outcomes[i].verdict == Verdict::Saved) {
            reference = folder / "turned.pdf";
            const ProcessResult q = RunProcess({"qpdf", "--rotate=+180", files[i].first.string(), reference.string()}, 120s);
            if (!q.Exited(0) && !q.Exited(3)) {
                outcomes[i].verdict = Verdict::NotChecked;
                return;
            }
        }
        if (outcomes[i].verdict == Verdict::Saved) CheckSaved(files[i].first, reference, folder / "saved.pdf", folder, range, outcomes[i]);
        if (outcomes[i].verdict == Verdict::NotOpened && !kNotSaved.count(outcomes[i].name)) {
            outcomes[i].verdict = Verdict::Failed;
            outcomes[i].why = "opened before, does not open now: " + outcomes[i].why;
        }
        const auto exception = kExceptions.find(outcomes[i].name);
        if (outcomes[i].verdict == Verdict::Failed && exception != kExceptions.end()) {
            outcomes[i].verdict = Verdict::Excepted;
            outcomes[i].why += " (excepted: " + exception->second + ")";
        }
        std::error_code ec;
        if (outcomes[i].verdict != Verdict::Failed) fs::remove_all(folder, ec);
    });

    std::map<Verdict, int> totals;
    std::map<std::string, int> warnings;
    for (const Outcome& o : outcomes) {
        ++totals[o.verdict];
        for (const std::string& w : o.warnings) ++warnings[w];
        if (o.verdict == Verdict::NotChecked) continue;
        std::cout << (o.verdict == Verdict::Saved       ? "saved      "
                      : o.verdict == Verdict::NotOpened ? "not opened "
                      : o.verdict == Verdict::Excepted  ? "excepted   "
                                                        : "FAILED     ")
                  << o.name << (o.why.empty() ? "" : ": " + o.why) << "\n";
        EXPECT_NE(o.verdict, Verdict::Failed) << o.name << ": " << o.why;
        // The lists only shrink: an entry whose file now passes the plain save goes.
        if (form.front() != "DECRYPT") continue;
        if (o.verdict == Verdict::Saved && kExceptions.contains(o.name))
            ADD_FAILURE() << o.name << " now saves unchanged: remove its entry from the exceptions";
        if ((o.verdict == Verdict::Saved || o.verdict == Verdict::Excepted) && kNotSaved.contains(o.name))
            ADD_FAILURE() << o.name << " now saves: remove its entry from the files not saved";
    }
    std::cout << form.front() << " round trip: " << files.size() << " of " << all << " unencrypted files, "
              << totals[Verdict::NotChecked] << " not clean under qpdf --check, " << totals[Verdict::NotOpened]
              << " not opened here, " << totals[Verdict::Saved] << " saved unchanged ("
              << (range.all ? "all pages" : "first page") << " rendered and extracted), " << totals[Verdict::Excepted]
              << " excepted, " << totals[Verdict::Failed] << " failed\n";
    for (const auto& [text, count] : warnings) std::cout << "qpdf warning on " << count << " saved files: " << text << "\n";
    // qpdf checks about three in four corpus files clean: far fewer compared means the check
    // itself failed (qpdf missing, every file rejected).
    EXPECT_GE(files.size() - static_cast<size_t>(totals[Verdict::NotChecked]), files.size() / 2) << "files qpdf checked clean and compared";
}

TEST_F(RoundTrip, CorpusFilesSaveUnchanged) { RunOverCorpus({"DECRYPT"}, false, kSampleStep); }

// ROTATE turns every page by 180 degrees: the saved file shows what qpdf's turned copy shows.
TEST_F(RoundTrip, CorpusFilesRotateAsQpdfTurnsThem) { RunOverCorpus({"ROTATE"}, true, kSampleStep * 4); }

// JAVASCRIPT adds a document script and leaves the pages as they were.
TEST_F(RoundTrip, CorpusFilesKeepTheirPagesWithAScript) {
    const fs::path script = scratch / "added.js";
    std::ofstream(script) << "app.alert(\"added\");\n";
    RunOverCorpus({"JAVASCRIPT", script.string()}, false, kSampleStep * 4);
}

}  // namespace
}  // namespace roundtrip_test
}  // namespace halvora::integration
