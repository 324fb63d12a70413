// The DXF export over the shared corpus (a rotating sample; all with HALVORA_FULL_CORPUS set):
// `halvora FILE.pdf OUT.dxf` for page 1 of each file, each in its own process with a time limit,
// judged by outside readers only. ezdxf's audit must find no error in any output; the extents of
// the drawing's polylines (ezdxf) must equal, in inches within 0.01, the box of the paths MuPDF
// paints on the page (dxf_paths.js through `mutool run`), or only its size on a turned page (the
// export turns it physically). Where the page draws form XObjects or Type 3 glyphs, whose paths
// the export leaves in the form or glyph, the drawing must lie within that box. Where a pattern,
// shading or picture paints a clip (MuPDF shows a path filled with a pattern and the clip of an
// "sh" alike, and a pattern whose one cell covers the path as a clipped picture), the drawing must
// span the paths painted with a colour and lie within the box of both. Every file that
// does not export must be known not to open, or need a password the command line cannot give.
#include "clip_fixture.h"
#include "corpus_files.h"
#include "subprocess.h"
#include "test_paths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>

namespace halvora::integration {
namespace dxf_test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const fs::path kCorpus = HALVORA_CORPUS_DIR;
constexpr const char* kPython = "/usr/bin/python3";
constexpr size_t kSampleEvery = 8;
constexpr double kTolerance = 0.01;  // inches

constexpr const char* kUnrolledCells =
    "a tiling pattern of few cells: MuPDF runs its cell once per tile inside the filled path's clip, with no "
    "tile calls (mutool trace shows clip_path, the cell's paths, pop_clip), so the device script sees the "
    "cell's paths, unclipped, instead of a pattern fill; the export writes the filled path's outline";

// Pages whose extents the device script cannot judge, with the reason. A listed file whose drawing
// comes to agree fails the test until its entry goes.
const std::map<std::string, const char*> kExtentsNotJudged = {
    {"pdfjs/tiling-pattern-box.pdf", kUnrolledCells},
    {"pdfjs/tiling-pattern-large-steps.pdf", kUnrolledCells},
    {"pdfjs/tiling_patterns_variations.pdf", kUnrolledCells},
};

fs::path AuditScript() { return fs::path(HALVORA_TESTS_DIR) / "integration" / "dxf_audit.py"; }
fs::path PathsScript() { return fs::path(HALVORA_TESTS_DIR) / "integration" / "dxf_paths.js"; }

// What MuPDF paints as paths on page 1 (dxf_paths.js), in points of user space.
struct Painted {
    int rotate = 0;
    int forms = 0;
    int type3 = 0;
    int paths = 0;
    std::array<double, 4> box{};
    int shadedpaths = 0;                 // clips a pattern, shading or picture paints
    std::array<double, 4> shadedbox{};
};

std::optional<Painted> PaintedPaths(const fs::path& file, const std::optional<std::string>& password) {
    std::vector<std::string> args = {"mutool", "run", PathsScript().string(), file.string(), "1"};
    if (password) args.push_back(*password);
    const ProcessResult r = RunProcess(args, 120s);
    if (!r.Exited(0)) return std::nullopt;
    Painted p;
    bool boxed = false;
    std::istringstream in(r.out);
    for (std::string word; in >> word;) {
        if (word == "rotate") in >> p.rotate;
        if (word == "forms") in >> p.forms;
        if (word == "type3") in >> p.type3;
        if (word != "box" && word != "shaded") continue;
        std::array<double, 4>& box = word == "box" ? p.box : p.shadedbox;
        int& paths = word == "box" ? p.paths : p.shadedpaths;
        std::string first;
        in >> first;
        if (first == "none") {
            in >> paths;
        } else {
            box[0] = std::strtod(first.c_str(), nullptr);
            in >> box[1] >> box[2] >> box[3] >> paths;
        }
        boxed = boxed || (word == "box" && !in.fail());
    }
    if (!boxed) return std::nullopt;
    return p;
}

struct FileResult {
    std::string name;
    std::string dxf;
    ProcessResult run;
    std::optional<Painted> painted;
};

// The audit script's line for one DXF file: errors, vertices and the polylines' extents.
struct Audit {
    int errors = 0;
    long vertices = 0;
    std::array<double, 4> ext{};
};

std::map<std::string, Audit> AuditAll(const std::vector<std::string>& dxfs) {
    std::map<std::string, Audit> audits;
    if (dxfs.empty()) return audits;
    std::vector<std::string> args{kPython, AuditScript().string()};
    args.insert(args.end(), dxfs.begin(), dxfs.end());
    const ProcessResult audit = RunProcess(args, 900s);
    EXPECT_TRUE(audit.Exited(0)) << "the audit script failed: " << audit.err;
    std::istringstream lines(audit.out);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        std::string dxf;
        Audit a;
        std::getline(fields, dxf, '\t');
        fields >> a.errors >> a.vertices >> a.ext[0] >> a.ext[1] >> a.ext[2] >> a.ext[3];
        audits[dxf] = a;
    }
    return audits;
}

using Box = std::array<double, 4>;  // x1 y1 x2 y2

Box Inches(const Box& points) { return {points[0] / 72, points[1] / 72, points[2] / 72, points[3] / 72}; }

Box Union(const Box& a, const Box& b) {
    return {std::min(a[0], b[0]), std::min(a[1], b[1]), std::max(a[2], b[2]), std::max(a[3], b[3])};
}

bool Within(const Box& inner, const Box& outer) {
    return inner[0] >= outer[0] - kTolerance && inner[1] >= outer[1] - kTolerance &&
           inner[2] <= outer[2] + kTolerance && inner[3] <= outer[3] + kTolerance;
}

// Width and height of a box, swapped on a page turned by a quarter.
std::array<double, 2> Size(const Box& b, bool swapped) {
    const double w = b[2] - b[0], h = b[3] - b[1];
    return swapped ? std::array<double, 2>{h, w} : std::array<double, 2>{w, h};
}

// "" when the drawing's extents agree with what MuPDF paints, else what differs.
std::string JudgeExtents(const Audit& a, const Painted& p) {
    const Box plain = Inches(p.box);
    const Box all = p.shadedpaths == 0 ? plain : p.paths == 0 ? Inches(p.shadedbox) : Union(plain, Inches(p.shadedbox));
    std::ostringstream says;
    says << "polylines span [" << a.ext[0] << " " << a.ext[1] << " " << a.ext[2] << " " << a.ext[3]
         << "], MuPDF's paths [" << plain[0] << " " << plain[1] << " " << plain[2] << " " << plain[3] << "] ("
         << p.paths << "), with clips a pattern, shading or picture paints [" << all[0] << " " << all[1] << " " << all[2]
         << " " << all[3] << "] (" << p.shadedpaths << ") (rotate " << p.rotate << ", forms " << p.forms
         << ", Type 3 fonts " << p.type3 << ")";
    if (p.forms > 0 || p.type3 > 0) {
        // Paths left inside forms and glyphs: the drawing holds part of what MuPDF paints.
        if (a.vertices == 0 || p.rotate != 0) return "";
        return Within(a.ext, all) ? "" : says.str();
    }
    // The export may leave out what only a pattern or shading paints, not a path painted in colour.
    if (a.vertices == 0) return p.paths == 0 ? "" : says.str();
    const bool turned = p.rotate == 90 || p.rotate == 270;
    const std::array<double, 2> ours = Size(a.ext, false), least = Size(plain, turned), most = Size(all, turned);
    bool agrees = true;
    if (p.rotate == 0) {
        agrees = Within(a.ext, all) && (p.paths == 0 || Within(plain, a.ext));
    } else {
        // The export turns the page: only the sizes compare.
        for (size_t k = 0; k < 2; ++k) {
            agrees = agrees && ours[k] <= most[k] + 2 * kTolerance && (p.paths == 0 || ours[k] >= least[k] - 2 * kTolerance);
        }
    }
    return agrees ? "" : says.str();
}

TEST(DxfCorpus, FirstPagesExportAuditCleanAndSpanWhatMupdfPaints) {
    if (!fs::is_directory(kCorpus)) GTEST_SKIP() << "no corpus at " << kCorpus;
    if (!fs::exists(kPython) || !fs::exists(ProgramPath())) GTEST_SKIP() << "no python3 or no halvora";
    if (!RunProcess({kPython, "-c", "import ezdxf"}, 60s).Exited(0)) GTEST_SKIP() << "no ezdxf";
    if (!ToolPresent("mutool")) GTEST_SKIP() << "mutool is not installed";
    const fs::path out = ScratchFolder("dxf-corpus");
    ASSERT_FALSE(out.empty());

    const std::vector<fs::path> files = CorpusFiles(kCorpus, kSampleEvery);
    std::vector<FileResult> results(files.size());
    ForEachFile(files, [&](size_t i) {
        FileResult& r = results[i];
        r.name = CorpusName(files[i]);
        r.dxf = (out / (std::to_string(i) + ".dxf")).string();
        r.run = RunProcess({ProgramPath(), files[i].string(), r.dxf}, 120s);
        if (r.run.Exited(0)) r.painted = PaintedPaths(files[i], CorpusPassword(r.name));
    });

    std::vector<std::string> exported;
    for (const FileResult& r : results) {
        if (r.run.Exited(0) && fs::exists(r.dxf)) {
            exported.push_back(r.dxf);
            continue;
        }
        // The command line gives no password: a file with a user password cannot open there.
        const std::optional<std::string> password = CorpusPassword(r.name);
        if (r.run.started && !r.run.signaled && !r.run.timedout && password && !password->empty()) continue;
        if (r.run.signaled || r.run.timedout || !r.run.started) {
            ADD_FAILURE() << r.name << ": " << (r.run.timedout ? "timed out" : "crashed") << "\n" << r.run.err;
        } else {
            NotOpeningIsKnown(r.name, "the DXF export");
        }
    }
    const std::map<std::string, Audit> audits = AuditAll(exported);

    int audited = 0, compared = 0, agreed = 0, contained = 0;
    for (const FileResult& r : results) {
        const auto it = audits.find(r.dxf);
        if (it == audits.end()) {
            if (std::find(exported.begin(), exported.end(), r.dxf) != exported.end())
                ADD_FAILURE() << r.name << ": the audit did not report the drawing";
            continue;
        }
        ++audited;
        const Audit& a = it->second;
        EXPECT_EQ(a.errors, 0) << r.name << ": ezdxf audit errors";
        if (!r.painted) continue;  // MuPDF cannot read the page: nothing to compare with
        if (r.painted->paths == 0 && r.painted->shadedpaths == 0) {
            EXPECT_EQ(a.vertices, 0) << r.name << ": polylines where MuPDF paints no path";
            continue;
        }
        const std::string differs = JudgeExtents(a, *r.painted);
        if (const auto listed = kExtentsNotJudged.find(r.name); listed != kExtentsNotJudged.end()) {
            EXPECT_FALSE(differs.empty()) << r.name << " now spans what MuPDF paints: remove its entry ("
                                          << listed->second << ")";
            continue;
        }
        ++compared;
        EXPECT_TRUE(differs.empty()) << r.name << ": " << differs;
        if (!differs.empty()) continue;
        (r.painted->forms > 0 || r.painted->type3 > 0 || r.painted->shadedpaths > 0 ? contained : agreed) += 1;
    }
    std::error_code ec;
    fs::remove_all(out, ec);
    std::cout << "DXF corpus: " << files.size() << " files, " << exported.size() << " exported, " << audited
              << " audited; of " << compared << " pages where MuPDF paints paths, " << agreed
              << " drawings span the same box and " << contained
              << " (with forms, Type 3 glyphs or clips a pattern, shading or picture paints) lie within it\n";
    EXPECT_EQ(audited, static_cast<int>(exported.size()));
    // Nearly all corpus files open (108 of 113 in a sample), and about one first page in five paints
    // paths (24 of 113); the floors leave room for another sample.
    EXPECT_GE(exported.size(), files.size() * 8 / 10) << "drawings exported";
    EXPECT_GE(compared, static_cast<int>(files.size() / 8)) << "drawings compared with MuPDF's paths";
}

// A path painted and made the clip in one go (W f, W* B) is written as readers paint it; the clip
// of the whole group (W n), larger than both shapes, is not. Judged as the corpus pages are.
TEST(DxfExport, PathsThatAlsoClipAreWritten) {
    if (!fs::exists(kPython) || !fs::exists(ProgramPath())) GTEST_SKIP() << "no python3 or no halvora";
    if (!RunProcess({kPython, "-c", "import ezdxf"}, 60s).Exited(0)) GTEST_SKIP() << "no ezdxf";
    if (!ToolPresent("mutool")) GTEST_SKIP() << "mutool is not installed";
    const fs::path out = ScratchFolder("dxf-clip");
    ASSERT_FALSE(out.empty());
    const fs::path file = out / "clip.pdf", dxf = out / "clip.dxf";
    std::ofstream(file, std::ios::binary) << PathsThatAlsoClipPdf();
    ASSERT_TRUE(RunProcess({ProgramPath(), file.string(), dxf.string()}, 120s).Exited(0));
    const std::optional<Painted> painted = PaintedPaths(file, std::nullopt);
    ASSERT_TRUE(painted);
    ASSERT_EQ(painted->paths, 3) << "MuPDF paints the page otherwise";  // a fill, and B's fill and stroke
    const std::map<std::string, Audit> audits = AuditAll({dxf.string()});
    ASSERT_EQ(audits.count(dxf.string()), 1u);
    const Audit& a = audits.at(dxf.string());
    EXPECT_EQ(a.errors, 0);
    EXPECT_GT(a.vertices, 0);
    EXPECT_EQ(JudgeExtents(a, *painted), "");
    fs::remove_all(out);
}

}  // namespace
}  // namespace dxf_test
}  // namespace halvora::integration
