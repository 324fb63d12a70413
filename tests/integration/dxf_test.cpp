// The DXF export over the shared corpus (every eighth file; all with HALVORA_FULL_CORPUS set):
// `halvora FILE.pdf OUT.dxf` for page 1 of each file,
// each in its own process with a time limit. Every file that opens must export, ezdxf's audit
// must find no error in any output, and the extents of each drawing's polylines must equal the
// page-space bounding box of the page's stroked and filled paths, in inches, within 0.01.
#include "subprocess.h"

#include "model/document_state.h"
#include "document/page_rotation.h"
#include "pdf/content/interpreter.h"
#include "pdf/file/open_with_prepass.h"
#include "pdf/file/page_content.h"
#include "platform/headless_services.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <mutex>
#include <optional>
#include <sstream>
#include <thread>

namespace halvora::integration {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const fs::path kCorpus = HALVORA_CORPUS_DIR;
constexpr const char* kPython = "/usr/bin/python3";

fs::path Executable() { return fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "halvora"; }

fs::path AuditScript() { return fs::path(HALVORA_TESTS_DIR) / "integration" / "dxf_audit.py"; }

struct Box {
    double x1 = 1e300, y1 = 1e300, x2 = -1e300, y2 = -1e300;
    bool empty() const { return x1 > x2; }
    void Add(double x, double y) {
        x1 = std::min(x1, x), y1 = std::min(y1, y), x2 = std::max(x2, x), y2 = std::max(y2, y);
    }
};

// The extremes of one coordinate of a cubic curve on 0 < t < 1.
void AddCurveExtremes(const TPathPoint& e, Box& box) {
    auto at = [&](double t, double p0, double p1, double p2, double p3) {
        const double u = 1 - t;
        return u * u * u * p0 + 3 * t * u * u * p1 + 3 * t * t * u * p2 + t * t * t * p3;
    };
    auto roots = [](double p0, double p1, double p2, double p3) {
        // Derivative: a t^2 + b t + c.
        const double a = -p0 + 3 * p1 - 3 * p2 + p3, b = 2 * (p0 - 2 * p1 + p2), c = p1 - p0;
        std::vector<double> ts;
        if (std::fabs(a) < 1e-12) {
            if (std::fabs(b) > 1e-12) ts.push_back(-c / b);
        } else {
            const double d = b * b - 4 * a * c;
            if (d >= 0) {
                ts.push_back((-b + std::sqrt(d)) / (2 * a));
                ts.push_back((-b - std::sqrt(d)) / (2 * a));
            }
        }
        return ts;
    };
    std::vector<double> ts = roots(e.startx, e.c1x, e.c2x, e.endx);
    const std::vector<double> ty = roots(e.starty, e.c1y, e.c2y, e.endy);
    ts.insert(ts.end(), ty.begin(), ty.end());
    for (const double t : ts) {
        if (t <= 0 || t >= 1) continue;
        box.Add(at(t, e.startx, e.c1x, e.c2x, e.endx), at(t, e.starty, e.c1y, e.c2y, e.endy));
    }
}

// The points the export writes for the drawn paths of a page (defaults: filled and stroked
// paths, white lines too), with curves at their true extremes.
Box PathBox(const DocumentState& doc, int32_t page) {
    Box box;
    for (const ttext& t : doc.texte) {
        if (t.page != page || t.objtyp != kObjPath || t.setclip || t.saveclippath || t.restoreclippath) continue;
        const bool filled = t.fill == 1 || t.fill == 2;
        if (!filled && !t.stroke) continue;
        bool first = true;
        for (const TPathPoint& e : t.path) {
            if (e.closes) continue;
            if (first && e.draws && (e.curve || (filled && !t.stroke))) box.Add(e.startx, e.starty);
            first = false;
            box.Add(e.endx, e.endy);
            if (e.curve) {
                box.Add(e.startx, e.starty);
                AddCurveExtremes(e, box);
            }
        }
    }
    return box;
}

// The in-process openings of this test say nothing: the program's own runs report for them.
class QuietMessages final : public MessageSink {
public:
    void show(MessageKind, std::u16string_view, std::u16string_view) override {}
};

struct QuietDocument {
    HeadlessServices hs;
    QuietMessages quiet;
    DocumentState doc{Services{quiet, hs.progress, hs.prompter, hs.log}};
};

struct FileResult {
    std::string name;
    std::string dxf;
    bool exported = false;
    std::string why;
};

TEST(DxfCorpus, EveryFirstPageExportsAndAuditsClean) {
    if (!fs::is_directory(kCorpus)) GTEST_SKIP() << "no corpus at " << kCorpus;
    if (!fs::exists(kPython) || !fs::exists(Executable())) GTEST_SKIP() << "no python3 or no halvora";
    if (RunProcess({kPython, "-c", "import ezdxf"}, 60s).exitcode != 0) GTEST_SKIP() << "no ezdxf";

    const char* tmp = std::getenv("HALVORA_TEST_TMP");
    const fs::path out = fs::path(tmp ? tmp : fs::temp_directory_path().string()) / "dxf-corpus";
    fs::remove_all(out);
    fs::create_directories(out);

    std::vector<FileResult> files;
    for (const char* folder : {"qpdf", "pdfjs"}) {
        if (!fs::is_directory(kCorpus / folder)) continue;
        for (const auto& entry : fs::directory_iterator(kCorpus / folder)) {
            if (entry.path().extension() != ".pdf") continue;
            FileResult r;
            r.name = std::string(folder) + "/" + entry.path().filename().string();
            r.dxf = (out / (std::string(folder) + "_" + entry.path().stem().string() + ".dxf")).string();
            files.push_back(r);
        }
    }
    std::sort(files.begin(), files.end(), [](const FileResult& a, const FileResult& b) { return a.name < b.name; });
    // Every eighth file unless HALVORA_FULL_CORPUS is set: the whole corpus takes minutes under the
    // sanitizers on a small machine.
    if (std::getenv("HALVORA_FULL_CORPUS") == nullptr) {
        std::vector<FileResult> sample;
        for (size_t i = 0; i < files.size(); i += 8) sample.push_back(files[i]);
        files = std::move(sample);
    }

    // The program itself, several at a time.
    std::atomic<size_t> next{0};
    const unsigned workers = std::max(2u, std::thread::hardware_concurrency());
    std::vector<std::thread> threads;
    for (unsigned w = 0; w < workers; ++w) {
        threads.emplace_back([&] {
            for (size_t i = next++; i < files.size(); i = next++) {
                FileResult& r = files[i];
                const ProcessResult p = RunProcess({Executable().string(), (kCorpus / r.name).string(), r.dxf}, 120s);
                r.exported = p.Exited(0) && fs::exists(r.dxf);
                if (p.signaled || p.timedout) r.why = p.timedout ? "timed out" : "crashed";
            }
        });
    }
    for (std::thread& t : threads) t.join();

    std::vector<std::string> args{kPython, AuditScript().string()};
    std::map<std::string, FileResult*> byDxf;
    for (FileResult& r : files) {
        EXPECT_TRUE(r.why.empty()) << r.name << ": " << r.why;
        if (r.exported) {
            args.push_back(r.dxf);
            byDxf[r.dxf] = &r;
        }
    }
    const ProcessResult audit = RunProcess(args, 900s);
    ASSERT_TRUE(audit.Exited(0)) << "the audit script failed";

    int audited = 0, matched = 0, withPaths = 0;
    std::istringstream lines(audit.out);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string dxf;
        int errors = 0;
        long vertices = 0;
        std::array<double, 4> ext{};
        std::getline(fields, dxf, '\t');
        fields >> errors >> vertices >> ext[0] >> ext[1] >> ext[2] >> ext[3];
        const auto it = byDxf.find(dxf);
        if (it == byDxf.end()) continue;
        ++audited;
        const FileResult& r = *it->second;
        EXPECT_EQ(errors, 0) << r.name << ": ezdxf audit errors";

        // The page as the export saw it: rotation made physical, page 1 interpreted.
        QuietDocument quiet;
        DocumentState& doc = quiet.doc;
        if (!openthePDFnow(doc, (kCorpus / r.name).string()) || doc.pages.count == 0) continue;
        RemovePageRotationExecute(doc);
        TPageRec& page = doc.pages[0];
        if (LoadPageContent(doc, page)) {
            InterPretPage(doc, page.content, page.contentlen, 1, false, false, nullptr, doc.texte, doc.Ltexte, false,
                          false, 0, 0);
        }
        const Box box = PathBox(doc, 1);
        if (box.empty()) {
            EXPECT_EQ(vertices, 0) << r.name;
            continue;
        }
        ++withPaths;
        const std::array<double, 4> want{box.x1 / 72, box.y1 / 72, box.x2 / 72, box.y2 / 72};
        bool same = vertices > 0;
        for (size_t k = 0; k < 4 && same; ++k) same = std::fabs(ext[k] - want[k]) <= 0.01;
        if (same) ++matched;
        EXPECT_TRUE(same) << r.name << ": polylines span [" << ext[0] << " " << ext[1] << " " << ext[2] << " "
                          << ext[3] << "], paths [" << want[0] << " " << want[1] << " " << want[2] << " " << want[3]
                          << "]";
    }
    // A file that did not export must be one that does not open.
    for (const FileResult& r : files) {
        if (r.exported || !r.why.empty()) continue;
        QuietDocument quiet;
        DocumentState& doc = quiet.doc;
        EXPECT_FALSE(openthePDFnow(doc, (kCorpus / r.name).string()) && doc.pages.count > 0)
            << r.name << ": opens but did not export";
    }
    std::cout << "DXF corpus: " << files.size() << " files, " << byDxf.size() << " exported, " << audited
              << " audited, " << matched << " of " << withPaths << " drawings with the paths' extents\n";
    EXPECT_EQ(audited, static_cast<int>(byDxf.size()));
}

}  // namespace
}  // namespace halvora::integration
