// Path geometry against an independent interpreter: for a sample of the corpus, the paths MuPDF
// paints from a page's own content (trace_paths.js through `mutool run`) must nearly all have a
// path record of the probe with the same painting mode and a page-space box within half a point.
#include "json_value.h"
#include "subprocess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace halvora::integration {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const fs::path kCorpus = HALVORA_CORPUS_DIR;
const fs::path kScript = fs::path(HALVORA_TESTS_DIR) / "integration" / "trace_paths.js";
// Sampling keeps the run short: every kStride-th file of the sorted corpus up to kMaxBytes, and
// the first kPages pages of each.
constexpr size_t kStride = 4;
constexpr uintmax_t kMaxBytes = 1'500'000;
constexpr int kPages = 3;
constexpr double kTolerance = 0.5;

struct Box {
    double x1, y1, x2, y2;
};

struct OurPath {
    int page;
    std::string paint;  // as the probe writes it
    std::string clip;   // "", "nonzero" or "evenodd"
    Box box;
};

struct TheirPath {
    int page;
    std::string kind;  // trace_paths.js's kinds
    Box box;
};

bool Near(const Box& a, const Box& b) {
    return std::abs(a.x1 - b.x1) <= kTolerance && std::abs(a.y1 - b.y1) <= kTolerance &&
           std::abs(a.x2 - b.x2) <= kTolerance && std::abs(a.y2 - b.y2) <= kTolerance;
}

bool Fills(const OurPath& p, bool evenodd) {
    const std::string want = evenodd ? "eofill" : "fill";
    return p.paint == want || p.paint == want + "-stroke";
}
bool Strokes(const OurPath& p) { return p.paint.find("stroke") != std::string::npos; }
bool Clips(const OurPath& p, bool evenodd) { return p.clip == (evenodd ? "evenodd" : "nonzero"); }

// Whether our record paints the way MuPDF's path was painted.
bool SameMode(const std::string& kind, const OurPath& p) {
    if (kind == "fill") return Fills(p, false);
    if (kind == "eofill") return Fills(p, true);
    if (kind == "stroke" || kind == "patstroke") return Strokes(p);
    if (kind == "clip") return Clips(p, false);
    if (kind == "eoclip") return Clips(p, true);
    // MuPDF fills with a pattern or shading by clipping to the path; a clip followed by sh looks the same.
    if (kind == "patfill") return Fills(p, false) || Clips(p, false);
    if (kind == "eopatfill") return Fills(p, true) || Clips(p, true);
    return false;
}

std::vector<OurPath> OurPaths(const JsonValue& probe) {
    std::vector<OurPath> out;
    const JsonValue* pages = probe.Get("pages");
    if (!pages || !pages->IsArray()) return out;
    for (size_t i = 0; i < pages->items.size() && static_cast<int>(i) < kPages; ++i) {
        const JsonValue* objects = pages->items[i].Get("objects");
        if (!objects || !objects->IsArray()) continue;
        for (const JsonValue& o : objects->items) {
            const JsonValue* kind = o.Get("kind");
            const JsonValue* box = o.Get("bbox");
            if (!kind || kind->text != "path" || !box || !box->IsArray() || box->items.size() != 4) continue;
            OurPath p{static_cast<int>(i + 1), o.Get("paint")->text, "", {}};
            if (const JsonValue* clip = o.Get("clip")) p.clip = clip->text;
            p.box = {box->items[0].number, box->items[1].number, box->items[2].number, box->items[3].number};
            out.push_back(std::move(p));
        }
    }
    return out;
}

std::vector<TheirPath> TheirPaths(const std::string& text) {
    std::vector<TheirPath> out;
    std::istringstream in(text);
    std::string word;
    while (in >> word) {
        if (word != "path") continue;
        TheirPath p{};
        if (in >> p.page >> p.kind >> p.box.x1 >> p.box.y1 >> p.box.x2 >> p.box.y2) out.push_back(p);
    }
    return out;
}

struct Agreement {
    std::string name;
    size_t theirs = 0;
    size_t matched = 0;
};

Agreement Compare(const fs::path& file) {
    Agreement a{file.parent_path().filename().string() + "/" + file.filename().string()};
    const ProcessResult mutool =
        RunProcess({"mutool", "run", kScript.string(), file.string(), "1", std::to_string(kPages)}, 60s);
    if (!mutool.Exited(0)) return a;
    const std::vector<TheirPath> theirs = TheirPaths(mutool.out);
    if (theirs.empty()) return a;
    const ProcessResult probe = RunProcess({HALVORA_PROBE_PATH, file.string(), "--objects"}, 120s);
    if (!probe.Exited(0)) return a;
    const auto json = ParseJson(probe.out);
    if (!json || !json->Get("result") || json->Get("result")->number != 0) return a;
    std::vector<OurPath> ours = OurPaths(*json);
    std::sort(ours.begin(), ours.end(), [](const OurPath& l, const OurPath& r) { return l.box.x1 < r.box.x1; });
    a.theirs = theirs.size();
    for (const TheirPath& t : theirs) {
        auto it = std::lower_bound(ours.begin(), ours.end(), t.box.x1 - kTolerance,
                                   [](const OurPath& p, double x) { return p.box.x1 < x; });
        for (; it != ours.end() && it->box.x1 <= t.box.x1 + kTolerance; ++it) {
            if (it->page == t.page && SameMode(t.kind, *it) && Near(it->box, t.box)) {
                ++a.matched;
                break;
            }
        }
    }
    return a;
}

std::vector<fs::path> SampledFiles() {
    std::vector<fs::path> all;
    for (const char* folder : {"qpdf", "pdfjs"}) {
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(kCorpus / folder, ec)) {
            if (entry.is_regular_file() && entry.file_size() <= kMaxBytes) all.push_back(entry.path());
        }
    }
    std::sort(all.begin(), all.end());
    std::vector<fs::path> sample;
    for (size_t i = 0; i < all.size(); i += kStride) sample.push_back(all[i]);
    return sample;
}

TEST(TraceAgreement, PaintedPathsHaveARecordWithTheSameModeAndBox) {
    if (!fs::is_directory(kCorpus)) GTEST_SKIP() << "no corpus at " << kCorpus;
    if (std::system("mutool -v >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "mutool is not installed";
    const std::vector<fs::path> files = SampledFiles();
    std::vector<Agreement> results(files.size());
    std::atomic<size_t> next{0};
    auto work = [&] {
        for (size_t i = next++; i < files.size(); i = next++) results[i] = Compare(files[i]);
    };
    std::thread helper(work);
    work();
    helper.join();

    size_t theirs = 0, matched = 0;
    for (const Agreement& a : results) {
        if (a.theirs == 0) continue;
        theirs += a.theirs;
        matched += a.matched;
        std::printf("%-70s %6zu of %6zu  %6.2f%%\n", a.name.c_str(), a.matched, a.theirs, 100.0 * a.matched / a.theirs);
    }
    ASSERT_GT(theirs, 0u) << "no file of the sample was read by both";
    const double share = static_cast<double>(matched) / static_cast<double>(theirs);
    std::printf("total: %zu of %zu painted paths agree (%.2f%%)\n", matched, theirs, 100.0 * share);
    EXPECT_GE(share, 0.99);
}

}  // namespace
}  // namespace halvora::integration
