// Path geometry against an independent interpreter: the paths MuPDF paints from a page's content
// and the forms it draws (trace_paths.js through `mutool run`, annotations dropped) must nearly all
// have a path record of the probe (forms split into the page) with the same painting mode and a
// page-space box within half a point. Every file is reported with its figure; a file below its bar
// fails unless it is listed with a cause that a second outside program finds in the file, and a
// file that does not open fails unless it is known not to open. The default run takes a sample of
// the corpus; HALVORA_FULL_CORPUS=1 takes every file.
#include "corpus_files.h"
#include "json_value.h"
#include "subprocess.h"
#include "tool_worker.h"
#include "test_paths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace halvora::integration {
namespace trace_test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const fs::path kCorpus = HALVORA_CORPUS_DIR;
const fs::path kScript = fs::path(HALVORA_TESTS_DIR) / "integration" / "trace_paths.js";
// The sample: every kStride-th file of the sorted corpus up to kMaxBytes; the first kPages pages
// of each file.
constexpr size_t kStride = 8;
constexpr uintmax_t kMaxBytes = 1'500'000;
constexpr int kPages = 3;
constexpr double kTolerance = 0.5;
// The share of MuPDF's paths each file must match, and all files together.
constexpr double kBar = 0.99;

// Why a file may stay below the bar. Each cause names the feature of the file behind it, and a
// second outside program (poppler's pdffonts, qpdf) must find that feature in the file.
enum class Cause { Type3Glyphs, TilingCells };

const char* Reason(Cause c) {
    switch (c) {
        case Cause::Type3Glyphs:
            return "ours: paths of Type 3 glyph procedures; MuPDF paints them as paths, we keep the glyphs as text "
                   "(pdffonts confirms a Type 3 font)";
        case Cause::TilingCells:
            return "ours: tiling pattern cells; MuPDF paints the paths of a few cells straight onto the page, we keep "
                   "the pattern as the fill of its path and no record of the cell's paths (qpdf confirms a tiling "
                   "pattern)";
    }
    return "";
}

// Files below the bar for a known cause, with the share they must still reach.
struct Exception {
    const char* file;
    double floor;
    Cause cause;
};
const Exception kExceptions[] = {
    {"pdfjs/ContentStreamNoCycleType3insideType3.pdf", 0, Cause::Type3Glyphs},
    {"pdfjs/issue20319_2.pdf", 0, Cause::Type3Glyphs},
    {"pdfjs/tiling-pattern-box.pdf", 0.49, Cause::TilingCells},
    {"pdfjs/tiling-pattern-large-steps.pdf", 0.33, Cause::TilingCells},
    {"pdfjs/tiling_patterns_variations.pdf", 0.76, Cause::TilingCells},
};

const Exception* FindException(const std::string& name) {
    for (const Exception& e : kExceptions) {
        if (name == e.file) return &e;
    }
    return nullptr;
}

// Whether the second program finds the feature the cause names in the file.
bool Confirmed(Cause c, const fs::path& file, const std::optional<std::string>& password) {
    if (c == Cause::Type3Glyphs) {
        const ProcessResult r = RunProcess(
            WithPassword({"pdffonts", "-f", "1", "-l", std::to_string(kPages), file.string()}, password, "-upw"), 60s);
        return r.Exited(0) && r.out.find("Type 3") != std::string::npos;
    }
    std::vector<std::string> args = {"qpdf", "--qdf", "--object-streams=disable", file.string(), "-"};
    if (password) args.insert(args.begin() + 1, "--password=" + *password);
    const ProcessResult r = RunProcess(args, 60s);
    return r.out.find("/PatternType 1") != std::string::npos;
}

struct Box {
    double x1, y1, x2, y2;
};

struct OurPath {
    int page;
    std::string paint;  // as the probe writes it
    std::string clip;   // "", "nonzero" or "evenodd"
    int segments = 0;
    Box box;
    bool pattern = false;  // filled with a pattern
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
// One quadrilateral (a move and at most four segments, as a form's box clip) encloses the same
// area under either rule.
bool Clips(const OurPath& p, bool evenodd) {
    return p.clip == (evenodd ? "evenodd" : "nonzero") || (!p.clip.empty() && p.segments <= 5);
}

// Whether our record paints the way MuPDF's path was painted.
bool SameMode(const std::string& kind, const OurPath& p) {
    if (kind == "fill") return Fills(p, false);
    if (kind == "eofill") return Fills(p, true);
    if (kind == "stroke" || kind == "patstroke") return Strokes(p);
    // MuPDF fills with a pattern of one cell by clipping to the path and painting the cell, without
    // a tile call: the clip is our pattern fill.
    if (kind == "clip") return Clips(p, false) || (p.pattern && Fills(p, false));
    if (kind == "eoclip") return Clips(p, true) || (p.pattern && Fills(p, true));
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
            OurPath p{static_cast<int>(i + 1), o.Get("paint")->text, "", 0, {}};
            if (const JsonValue* clip = o.Get("clip")) p.clip = clip->text;
            if (const JsonValue* pattern = o.Get("fill_pattern")) p.pattern = pattern->boolean;
            if (const JsonValue* segments = o.Get("segments")) p.segments = static_cast<int>(segments->number);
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
    std::string trouble;  // why nothing could be compared; empty when compared
    bool opened = false;
    size_t theirs = 0;
    size_t matched = 0;
    bool confirmed = false;  // a listed cause that the second program bears out
};

Agreement Compare(const fs::path& file) {
    Agreement a;
    a.name = CorpusName(file);
    const std::optional<std::string> password = CorpusPassword(a.name);
    std::vector<std::string> probe_args = {HALVORA_PROBE_PATH, file.string(), "--objects", "--split-forms"};
    std::vector<std::string> mutool_args = {"mutool", "run", kScript.string(), file.string(), "1", std::to_string(kPages)};
    if (password) {
        probe_args.insert(probe_args.end(), {"--password", *password});
        mutool_args.push_back(*password);
    }
    // Ours first: a file that stopped opening must show even where MuPDF cannot read it.
    const ProcessResult probe = RunTool(probe_args, 300s);
    const auto json = probe.Exited(0) ? ParseJson(probe.out) : std::nullopt;
    a.opened = json && json->Get("result") && json->Get("result")->number == 0;
    if (!probe.Exited(0)) a.trouble = "the probe did not end normally";
    const ProcessResult mutool = RunProcess(mutool_args, 120s);
    if (!mutool.Exited(0)) return a;  // MuPDF cannot read it: nothing to compare with
    const std::vector<TheirPath> theirs = TheirPaths(mutool.out);
    if (theirs.empty()) return a;
    a.theirs = theirs.size();
    if (const Exception* listed = FindException(a.name)) a.confirmed = Confirmed(listed->cause, file, password);
    if (!a.opened) return a;
    std::vector<OurPath> ours = OurPaths(*json);
    std::sort(ours.begin(), ours.end(), [](const OurPath& l, const OurPath& r) { return l.box.x1 < r.box.x1; });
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

std::vector<fs::path> Files() {
    std::vector<fs::path> files = CorpusFiles(kCorpus, 1);
    if (std::getenv("HALVORA_FULL_CORPUS") != nullptr) return files;
    std::erase_if(files, [](const fs::path& f) {
        std::error_code ec;
        return fs::file_size(f, ec) > kMaxBytes || ec;
    });
    return SampleOf(files, kStride);
}

TEST(TraceAgreement, PaintedPathsHaveARecordWithTheSameModeAndBox) {
    if (!fs::is_directory(kCorpus)) GTEST_SKIP() << "no corpus at " << kCorpus;
    if (!ToolPresent("mutool")) GTEST_SKIP() << "mutool is not installed";
    const std::vector<fs::path> files = Files();
    std::vector<Agreement> results(files.size());
    std::atomic<size_t> next{0};
    auto work = [&] {
        for (size_t i = next++; i < files.size(); i = next++) results[i] = Compare(files[i]);
    };
    std::thread helper(work);
    work();
    helper.join();

    size_t theirs = 0, matched = 0, below = 0, withpaths = 0;
    for (const Agreement& a : results) {
        if (!a.opened) {
            NotOpeningIsKnown(a.name, "the probe's reading");
            continue;
        }
        if (a.theirs == 0) continue;
        ++withpaths;
        const Exception* listed = FindException(a.name);
        // A listed file is judged by its own floor: its many paths must not weigh on the others'.
        if (listed == nullptr) {
            theirs += a.theirs;
            matched += a.matched;
        }
        const double share = static_cast<double>(a.matched) / static_cast<double>(a.theirs);
        std::printf("%-70s %6zu of %6zu  %6.2f%%%s%s%s\n", a.name.c_str(), a.matched, a.theirs, 100.0 * share,
                    a.trouble.empty() ? "" : ("  " + a.trouble).c_str(), listed ? "  listed: " : "",
                    listed ? Reason(listed->cause) : "");
        if (share >= kBar) {
            if (listed != nullptr) ADD_FAILURE() << a.name << " now agrees: remove its entry from the exceptions";
            continue;
        }
        ++below;
        if (listed == nullptr || share < listed->floor)
            ADD_FAILURE() << a.name << ": " << a.matched << " of " << a.theirs << " paths " << a.trouble;
        else if (!a.confirmed)
            ADD_FAILURE() << a.name << ": listed, but the second program does not find what the reason names: "
                          << Reason(listed->cause);
    }
    // One sampled file in four or five paints paths on page 1 (29 and 22 of 112 with seeds 0 and
    // 1); fewer than one in ten means the second program read next to nothing.
    ASSERT_GE(withpaths, files.size() / 10) << "files whose paths were compared";
    ASSERT_GT(theirs, 0u) << "paths of unlisted files compared";
    const double share = static_cast<double>(matched) / static_cast<double>(theirs);
    std::printf("total over unlisted files: %zu of %zu painted paths agree (%.2f%%), %zu files below %.0f%%\n",
                matched, theirs, 100.0 * share, below, 100.0 * kBar);
    EXPECT_GE(share, kBar);
}

}  // namespace
}  // namespace trace_test
}  // namespace halvora::integration
