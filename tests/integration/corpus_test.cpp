// Every file of the shared corpus through the probe, each in its own process with a time limit:
// every file must end with a result code, without a crash or a hang, and every file not listed
// as one that does not open must open. Every file that qpdf opens must give qpdf's page count,
// media boxes, rotations and decoded page contents, or be listed with the reason it differs.
#include "corpus_files.h"
#include "json_value.h"
#include "qpdf_reference.h"
#include "subprocess.h"
#include "tool_worker.h"
#include "tools/sha256_hex.h"
#include "test_paths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <thread>

namespace halvora::integration {
namespace corpus_test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const fs::path kCorpus = HALVORA_CORPUS_DIR;
const char* const kFolders[] = {"qpdf", "pdfjs"};

// Files that differ from qpdf for a reason the reader's rules give, with that reason.
const std::map<std::string, std::string> kKnownDifferences = {
    {"pdfjs/issue15893_reduced.pdf",
     "two files in one: the later half's offsets count from its own header, inside the first half; we read the "
     "first half's page and its text; qpdf rebuilds from the later half, whose content is encrypted under a key "
     "that its /U does not check (mutool refuses the password), and hands on the still encrypted bytes"},
    {"qpdf/qpdf_qtest_qpdf_xref-compressed-in-compressed.pdf",
     "page 14's endstream keyword is damaged (endstre\\xa7m): we keep its /Length, which ends before it; qpdf "
     "takes the damaged keyword into the data, up to endobj"},
};

// At least this share of the files that qpdf opens must give qpdf's pages.
constexpr double kAgreementBar = 0.99;

// NotCompared: qpdf does not open the file. NotOpened: qpdf opens it, the probe reads no pages.
enum class Verdict { Crashed, NotCompared, NotOpened, Equal, Different };

struct Outcome {
    std::string name;  // folder/file
    Verdict verdict = Verdict::NotCompared;
    bool opened = false;  // the probe read a document with pages
    std::string why;
    std::set<std::string> notes;  // what the comparison left out or allowed
    double seconds = 0;           // the probe's run
};

std::string Describe(const ProcessResult& r) {
    if (!r.started) return "could not be started";
    if (r.timedout) return "timed out";
    if (r.signaled) return "ended by signal " + std::to_string(r.signal);
    return "exit status " + std::to_string(r.exitcode);
}

std::string BoxText(const std::array<double, 4>& b) {
    std::ostringstream s;
    s << "[" << b[0] << " " << b[1] << " " << b[2] << " " << b[3] << "]";
    return s.str();
}

// The differences between the probe's pages and qpdf's; empty when they agree. `notes` collects
// where the comparison had to leave something out or allow a difference of form.
std::string Compare(const JsonValue& probePages, const std::vector<ReferencePage>& ref, std::set<std::string>& notes) {
    std::vector<std::string> diffs;
    if (probePages.items.size() != ref.size()) {
        diffs.push_back("page count " + std::to_string(probePages.items.size()) + ", qpdf " + std::to_string(ref.size()));
    }
    const size_t n = std::min(probePages.items.size(), ref.size());
    for (size_t i = 0; i < n && diffs.size() < 4; ++i) {
        const JsonValue& p = probePages.items[i];
        const ReferencePage& r = ref[i];
        const std::string page = "page " + std::to_string(i + 1) + ": ";
        std::array<double, 4> media{};
        const JsonValue* m = p.Get("media");
        for (size_t k = 0; m && k < 4 && k < m->items.size(); ++k) media[k] = m->items[k].number;
        const std::array<double, 4> want = r.hasmedia ? r.media : std::array<double, 4>{0, 0, 595, 842};
        for (size_t k = 0; k < 4; ++k) {
            if (std::fabs(media[k] - want[k]) > 0.01) {
                diffs.push_back(page + "media box " + BoxText(media) + ", qpdf " + BoxText(want) +
                                (r.hasmedia ? "" : " (none: A4)"));
                break;
            }
        }
        const JsonValue* rot = p.Get("rotate");
        const int rotate = rot ? static_cast<int>(std::lround(rot->number)) % 360 : -1;
        if (rotate != r.rotate) {
            diffs.push_back(page + "rotation " + std::to_string(rotate) + ", qpdf " + std::to_string(r.rotate) +
                            (r.rotateinherited ? " (inherited from a page-tree node)" : ""));
        }
        const JsonValue* len = p.Get("content_length");
        const JsonValue* sha = p.Get("content_sha256");
        const size_t length = len ? static_cast<size_t>(len->number) : 0;
        const auto same = [&](const std::string& content) {
            return length == content.size() && sha && sha->text == testing::Sha256Hex(std::span(reinterpret_cast<const uint8_t*>(content.data()), content.size()));
        };
        if (!r.contentknown) {
            notes.insert("qpdf cannot decode a content stream: its content is not compared");
        } else if (same(r.contentlineends) && !same(r.content)) {
            notes.insert("a line end before endstream is data for qpdf, syntax for us");
        } else if (!same(r.content)) {
            diffs.push_back(page + "content " + std::to_string(length) + " bytes, qpdf " +
                            std::to_string(r.content.size()) + (length == r.content.size() ? " (bytes differ)" : ""));
        }
    }
    std::string out;
    for (const std::string& d : diffs) out += (out.empty() ? "" : "; ") + d;
    return out;
}

Outcome Examine(const fs::path& file, const std::string& name) {
    Outcome o;
    o.name = name;
    const auto start = std::chrono::steady_clock::now();
    const std::optional<std::string> password = CorpusPassword(name);
    std::vector<std::string> probeArgs{HALVORA_PROBE_PATH, file.string()};
    std::vector<std::string> jsonArgs{"qpdf", "--json", "--json-key=pages", "--json-key=qpdf",
                                      "--decode-level=generalized", "--json-stream-data=inline"};
    if (password) {
        probeArgs.insert(probeArgs.end(), {"--password", *password});
        jsonArgs.push_back("--password=" + *password);
    }
    jsonArgs.push_back(file.string());
    const ProcessResult probe = RunTool(probeArgs, 120s);
    o.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!probe.Exited(0)) {
        o.verdict = Verdict::Crashed;
        o.why = "probe " + Describe(probe);
        return o;
    }
    const auto pj = ParseJson(probe.out);
    const JsonValue* result = pj ? pj->Get("result") : nullptr;
    const JsonValue* pages = pj ? pj->Get("pages") : nullptr;
    if (!result || !result->IsNumber() || (result->number != 0 && result->number != 1) || !pages || !pages->IsArray()) {
        o.verdict = Verdict::Crashed;
        o.why = "probe printed no result";
        return o;
    }
    o.opened = result->number == 0 && !pages->items.empty();

    // qpdf opens a file when it ends without errors (0) or with warnings only (3), repaired or not.
    const ProcessResult json = RunProcess(jsonArgs, 120s);
    const auto qj = json.Exited(0) || json.Exited(3) ? ParseJson(json.out) : std::nullopt;
    if (!qj) {
        o.why = "qpdf --json: " + Describe(json);
        return o;
    }
    const auto ref = ReferencePages(*qj, o.why);
    if (!ref) {
        o.verdict = Verdict::Different;
        return o;
    }
    if (ref->empty() && pages->items.empty()) {
        o.why = "qpdf reads no pages";
        return o;
    }
    if (result->number != 0) {
        o.verdict = Verdict::NotOpened;
        o.why = "did not open; qpdf reads " + std::to_string(ref->size()) + " pages";
        return o;
    }
    o.why = Compare(*pages, *ref, o.notes);
    o.verdict = o.why.empty() ? Verdict::Equal : Verdict::Different;
    return o;
}

// The whole corpus, examined once for all tests of this file, by a pool of workers.
const std::vector<Outcome>& CorpusOutcomes() {
    static const std::vector<Outcome> outcomes = [] {
        // Every other file unless HALVORA_FULL_CORPUS is set, to keep a run on a small machine short.
        const std::vector<fs::path> files = CorpusFiles(kCorpus, 2);
        // Leak reports would change the probe's exit status; leaks are not what this test looks for.
        setenv("ASAN_OPTIONS", std::getenv("ASAN_OPTIONS") ? std::getenv("ASAN_OPTIONS") : "detect_leaks=0", 1);

        std::vector<Outcome> out(files.size());
        std::atomic<size_t> next{0};
        const unsigned workers = CorpusWorkers();
        std::vector<std::thread> pool;
        for (unsigned w = 0; w < workers; ++w) {
            pool.emplace_back([&] {
                for (size_t i = next++; i < files.size(); i = next++) out[i] = Examine(files[i], CorpusName(files[i]));
            });
        }
        for (std::thread& t : pool) t.join();
        return out;
    }();
    return outcomes;
}

bool CorpusPresent() {
    for (const char* folder : kFolders) {
        if (fs::is_directory(kCorpus / folder)) return true;
    }
    return false;
}

void ExpectEveryFileEndsWithAResultCodeAndOpens() {
    size_t crashed = 0;
    for (const Outcome& o : CorpusOutcomes()) {
        if (o.verdict == Verdict::Crashed) {
            ++crashed;
            ADD_FAILURE() << o.name << ": " << o.why;
        } else if (!o.opened) {
            NotOpeningIsKnown(o.name, "the probe");
        } else if (FilesThatDoNotOpen().count(o.name) != 0) {
            ADD_FAILURE() << o.name << " now opens: remove its entry from the files that do not open";
        }
    }
    std::cout << "[ corpus   ] " << CorpusOutcomes().size() << " files, " << crashed << " without a result\n";
    std::vector<const Outcome*> slowest;
    for (const Outcome& o : CorpusOutcomes()) slowest.push_back(&o);
    std::sort(slowest.begin(), slowest.end(), [](const Outcome* a, const Outcome* b) { return a->seconds > b->seconds; });
    for (size_t i = 0; i < slowest.size() && i < 5; ++i) {
        std::cout << "  slowest: " << slowest[i]->name << " " << slowest[i]->seconds << " s\n";
    }
}

void ExpectFilesQpdfOpensGiveQpdfsPages() {
    std::map<Verdict, size_t> counts;
    std::ostringstream report;
    for (const Outcome& o : CorpusOutcomes()) {
        ++counts[o.verdict];
        const auto known = kKnownDifferences.find(o.name);
        if (o.verdict == Verdict::Different || o.verdict == Verdict::NotOpened) {
            report << "  " << (o.verdict == Verdict::NotOpened ? "not opened " : "different  ") << o.name << ": " << o.why;
            if (known != kKnownDifferences.end()) {
                report << " [" << known->second << "]";
            } else {
                ADD_FAILURE() << o.name << ": " << o.why;
            }
            report << "\n";
        } else if (known != kKnownDifferences.end() && o.verdict == Verdict::Equal) {
            ADD_FAILURE() << o.name << " now gives qpdf's pages: remove its entry from the known differences";
        }
        if (o.verdict == Verdict::Equal && !o.notes.empty()) {
            report << "  equal      " << o.name << ":";
            for (const std::string& n : o.notes) report << " " << n << ";";
            report << "\n";
        }
    }
    const size_t opened = counts[Verdict::Equal] + counts[Verdict::Different] + counts[Verdict::NotOpened];
    const double share = opened == 0 ? 1.0 : double(counts[Verdict::Equal]) / double(opened);
    std::cout << "[ corpus   ] qpdf opens " << opened << " files: equal " << counts[Verdict::Equal] << " ("
              << share * 100 << "%), different " << counts[Verdict::Different] << ", not opened "
              << counts[Verdict::NotOpened] << "; qpdf does not open " << counts[Verdict::NotCompared] << "\n"
              << report.str();
    EXPECT_GE(share, kAgreementBar);
    // Nine in ten corpus files open in qpdf and give its pages here: a sample with fewer equal
    // files compared too little, whatever the share.
    EXPECT_GE(counts[Verdict::Equal], CorpusOutcomes().size() * 8 / 10) << "files equal to qpdf's pages";
}

// One test, because each test runs in a process of its own and examining the corpus is the cost.
TEST(Corpus, EveryFileOpensOrIsListedAndGivesQpdfsPages) {
    if (!CorpusPresent()) GTEST_SKIP() << "no corpus at " << kCorpus;
    if (!RunProcess({"qpdf", "--version"}, 30s).Exited(0)) GTEST_SKIP() << "qpdf is not installed";
    ExpectEveryFileEndsWithAResultCodeAndOpens();
    ExpectFilesQpdfOpensGiveQpdfsPages();
}

TEST(CorpusReference, PageContentIsTrimmedLikeThePageBuffer) {
    struct Case {
        std::string in, out;
    } cases[] = {
        {"q\nQ\n", "q\nQ\n"},
        {std::string("q\n\0\0\0\0", 6), "q\n"},
        {std::string("q\n\0\0\0\0\n", 7), "q\n"},
        {std::string("ab\0\0\0\n", 6), "ab"},
        {std::string("ab\n\0\0", 5), "ab\n"},
        {std::string("\0", 1), ""},
        {"", ""},
        {std::string("q 0 0 m 99 99 l\0 S Q\n", 21), std::string("q 0 0 m 99 99 l\0 S Q\n", 21)},
        {std::string("BT\0ET\n", 6), std::string("BT\0ET\n", 6)},
    };
    for (Case& c : cases) {
        std::string s = c.in;
        TrimPageContent(s);
        EXPECT_EQ(s, c.out);
    }
}

}  // namespace
}  // namespace corpus_test
}  // namespace halvora::integration
