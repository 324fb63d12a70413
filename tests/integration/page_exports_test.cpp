// The page exports on real files, through the exports program, judged by other programs:
// - SVG: every file parses as XML and rsvg-convert renders it; on pages of plain paths the
//   rendering agrees with pdftoppm's (M, see picture_compare.h, at most 0.5 %). Where rsvg's
//   anti-aliasing of pixel-aligned thin lines alone goes beyond that (poppler snaps them to whole
//   pixels), MuPDF's own SVG of the page, rendered the same way, is the measure: ours may not
//   differ from poppler more than it does.
// - EMF: the records pass emf_records.py; LibreOffice's Draw import and Inkscape read the file;
//   on plain pages Inkscape's picture (cut to the metafile's frame) agrees with pdftoppm's cut to
//   the drawn box (M at most 2 %). LibreOffice places the picture on a sheet and fills paths by
//   the even-odd rule whatever the fill mode, so its picture is only read, not measured.
// - Page pictures: page 1 in the thirteen types reads back in other programs at
//   round(points x R / 100) pixels with the rendered page's pixels: exactly for types that hold
//   24 bits, within stated limits for GIF, RLE, JPEG and JPEG 2000. The rendered page is the
//   page painter's picture at the same scale, taken from the clipboard.
// Every file's figures are printed. CI takes the fixture, the sample drawing and a sample of the
// corpus; HALVORA_FULL_CORPUS takes every corpus file (and LibreOffice and Inkscape on all).
#include "clip_fixture.h"
#include "corpus_files.h"
#include "json_value.h"
#include "picture_compare.h"
#include "plain_paths.h"
#include "png_image.h"
#include "subprocess.h"
#include "tool_worker.h"
#include "test_paths.h"
#include "edit/pdf_builder.h"
#include "export/svg_paint_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <mutex>
#include <sstream>
#include <thread>
#include <variant>

namespace halvora::integration {
namespace page_exports_test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const fs::path kCorpus = HALVORA_CORPUS_DIR;
const fs::path kTests = HALVORA_TESTS_DIR;
const std::string kExports = HALVORA_EXPORTS_PATH;
// The program beside it that holds the kinds painting pages. `exports` starts it afresh for each
// such run; asked directly, it serves a worker's runs in one process like the other kinds.
const std::string kExportsPainted = (fs::path(kExports).parent_path() / "exports_painted").string();
const fs::path kDropAnnots = kTests / "integration" / "drop_annots.js";
const std::string kPython = "/usr/bin/python3";

constexpr double kSvgLimit = 0.005, kEmfLimit = 0.02;

constexpr const char* kBlendModes =
    "the page's look comes from a blend mode or a knockout group; the SVG paints its fills opaque, one over "
    "the other, as the export writes every path (fill-opacity 1), so the colours where they overlap differ";

// Plain pages whose SVG looks otherwise than poppler draws them, with the reason. A listed page
// that comes to match fails the test until its entry goes.
const std::map<std::string, const char*> kSvgLooksDiffer = {
    {"pdfjs/issue17679.pdf", kBlendModes},
    {"pdfjs/issue17679_2.pdf", kBlendModes},
    {"pdfjs/knockout_blend_multiply.pdf", kBlendModes},
    {"pdfjs/knockout_smask.pdf", kBlendModes},
};

bool FullCorpus() {
    const char* v = std::getenv("HALVORA_FULL_CORPUS");
    return v && *v && std::string(v) != "0";
}

struct Input {
    fs::path file;
    std::string name;
    std::optional<std::string> password;
    bool judged = true;  // the slow outside readers judge it
};

// The fixture of plain paths, the sample drawing, and every `every`-th corpus file from the seed's
// offset. With HALVORA_FULL_CORPUS every corpus file, of which the outside readers judge only that
// sample (all of them with every 1).
std::vector<Input> Inputs(size_t every) {
    std::vector<Input> inputs = {{kTests / "fixtures" / "exports" / "paths.pdf", "fixtures/exports/paths.pdf", {}},
                                 {kTests / ".." / "samples" / "drawing.pdf", "samples/drawing.pdf", {}}};
    if (fs::is_directory(kCorpus)) {
        const std::vector<fs::path> files = CorpusFiles(kCorpus, every);
        const std::vector<fs::path> judged = SeededSample(files, FullCorpus() ? every : 1);
        for (const fs::path& f : files) {
            const std::string name = CorpusName(f);
            std::optional<std::string> pw = CorpusPassword(name);
            if (FilesThatDoNotOpen().count(name)) continue;
            inputs.push_back({f, name, pw, std::binary_search(judged.begin(), judged.end(), f)});
        }
    }
    return inputs;
}

template <typename Work>
void ForEach(size_t count, Work work) {
    std::atomic<size_t> next{0};
    const unsigned workers = std::clamp(CorpusWorkers() / 2, 2u, 4u);
    std::vector<std::thread> pool;
    for (unsigned w = 0; w < workers; ++w)
        pool.emplace_back([&] {
            for (size_t i = next++; i < count; i = next++) work(i);
        });
    for (std::thread& t : pool) t.join();
}

// The copy of a file without its pages' annotations and password (the exports do not draw
// annotations; the renderers would), or the file itself when there is nothing to take off.
Input WithoutAnnotations(const Input& in, const fs::path& folder) {
    const fs::path copy = folder / "copy.pdf";
    std::vector<std::string> args = {"mutool", "run", kDropAnnots.string(), in.file.string(), copy.string()};
    if (in.password && !in.password->empty()) args.push_back(*in.password);
    const ProcessResult r = RunProcess(args, 60s);
    if (r.Exited(0) && r.out.rfind("dropped", 0) == 0 && fs::exists(copy)) return {copy, in.name, {}};
    return in;
}

ProcessResult RunExports(const Input& in, const std::string& kind, const fs::path& target,
                         std::vector<std::string> extra = {}) {
    const bool painted = kind == "pictures" || kind == "clipboard";
    std::vector<std::string> args = {painted ? kExportsPainted : kExports, in.file.string()};
    if (in.password) args.insert(args.end(), {"--password", *in.password});
    args.insert(args.end(), {kind, target.string()});
    args.insert(args.end(), extra.begin(), extra.end());
    return RunTool(args, 300s);
}

// pdftoppm's picture of a page (the first unless given) at 72 DPI scaled to w x h, or a part of it
// at a resolution.
std::optional<RgbImage> Poppler(const Input& in, const fs::path& folder, std::vector<std::string> how, int page = 1) {
    const std::string number = std::to_string(page);
    std::vector<std::string> args = {"pdftoppm", "-q", "-png", "-f", number, "-l", number, "-singlefile"};
    args.insert(args.end(), how.begin(), how.end());
    if (in.password && !in.password->empty()) args.insert(args.end(), {"-upw", *in.password});
    args.insert(args.end(), {in.file.string(), (folder / "poppler").string()});
    if (!RunProcess(args, 120s).Exited(0)) return std::nullopt;
    return ReadPngRgb(folder / "poppler.png");
}

std::vector<fs::path> FilesIn(const fs::path& folder, const std::string& extension) {
    std::vector<fs::path> files;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(folder, ec))
        if (e.path().extension() == extension) files.push_back(e.path());
    std::sort(files.begin(), files.end());
    return files;
}

struct Figures {
    std::string name;
    bool exported = false;
    int files = 0, parsed = 0, rendered = 0;
    bool plain = false;
    std::string why;
    double m = -1;
    double baseline = -1;  // MuPDF's SVG of the page, rendered alike
    std::string note;
};

void Print(const std::string& what, const std::vector<Figures>& all, double limit) {
    int exported = 0, files = 0, parsed = 0, rendered = 0, plain = 0, within = 0;
    for (const Figures& f : all) {
        std::cout << "  " << what << " " << f.name << ": " << (f.exported ? "written" : "not written") << ", files "
                  << f.files << ", parsed " << f.parsed << ", rendered " << f.rendered;
        if (f.plain) std::cout << ", plain page M " << 100 * f.m << " %";
        if (f.baseline >= 0) std::cout << " (mutool's SVG " << 100 * f.baseline << " %)";
        else if (!f.why.empty()) std::cout << " (page 1: " << f.why << ")";
        if (!f.note.empty()) std::cout << " [" << f.note << "]";
        std::cout << "\n";
        exported += f.exported, files += f.files, parsed += f.parsed, rendered += f.rendered;
        plain += f.plain, within += f.plain && f.m >= 0 && (f.m <= limit || f.m <= f.baseline);
    }
    std::cout << what << " totals: " << exported << " of " << all.size() << " documents written, " << files
              << " files, " << parsed << " parsed, " << rendered << " read by the renderer, plain pages " << within
              << " of " << plain << " within M " << 100 * limit << " %" << (what == "svg" ? " or mutool's" : "") << "\n";
}

bool Have(const std::vector<std::string>& tools) {
    for (const std::string& t : tools)
        if (!ToolPresent(t)) return false;
    return true;
}

TEST(SvgExportCorpus, FilesParseRenderAndPlainPagesMatchPoppler) {
    if (!Have({"rsvg-convert", "pdftoppm", "mutool"})) GTEST_SKIP() << "librsvg2-bin, poppler-utils or mutool missing";
    const fs::path scratch = ScratchFolder("halvora-svg");
    ASSERT_FALSE(scratch.empty());
    const std::vector<Input> inputs = Inputs(FullCorpus() ? 1 : 23);
    std::vector<Figures> all(inputs.size());
    ForEach(inputs.size(), [&](size_t i) {
        Figures& f = all[i];
        f.name = inputs[i].name;
        const fs::path folder = scratch / std::to_string(i);
        fs::create_directories(folder / "svg");
        const Input in = WithoutAnnotations(inputs[i], folder);
        f.exported = RunExports(in, "svg", folder / "svg" / "p.svg").Exited(0);
        const std::vector<fs::path> svgs = FilesIn(folder / "svg", ".svg");
        f.files = static_cast<int>(svgs.size());
        for (const fs::path& svg : svgs) {
            f.parsed += RunProcess({kPython, "-c", "import sys, xml.etree.ElementTree as E; E.parse(sys.argv[1])",
                                    svg.string()},
                                   60s)
                            .Exited(0);
            f.rendered +=
                RunProcess({"rsvg-convert", "-o", (folder / "any.png").string(), svg.string()}, 120s).Exited(0);
        }
        const std::optional<TracedPage> page = TracePage(in.file, 1, in.password ? &*in.password : nullptr);
        if (!page || svgs.empty()) return;
        f.plain = page->plain;
        f.why = page->why;
        if (!f.plain) return;
        const int w = static_cast<int>(page->width), h = static_cast<int>(page->height);
        const std::string ws = std::to_string(w), hs = std::to_string(h);
        const auto reference = Poppler(in, folder, {"-r", "72", "-scale-to-x", ws, "-scale-to-y", hs});
        if (!reference ||
            !RunProcess({"rsvg-convert", "-b", "white", "-w", ws, "-h", hs, "-o", (folder / "svg.png").string(),
                         svgs.front().string()},
                        120s)
                 .Exited(0))
            return;
        if (const auto ours = ReadPngRgb(folder / "svg.png")) f.m = NeighbourMismatch(*ours, *reference);
        if (f.m > kSvgLimit && RunProcess({"mutool", "convert", "-F", "svg", "-O", "text=path", "-o",
                                           (folder / "mu%d.svg").string(), in.file.string(), "1"},
                                          120s)
                                   .Exited(0) &&
            RunProcess({"rsvg-convert", "-b", "white", "-w", ws, "-h", hs, "-o", (folder / "mu.png").string(),
                        (folder / "mu1.svg").string()},
                       120s)
                .Exited(0)) {
            if (const auto mu = ReadPngRgb(folder / "mu.png")) f.baseline = NeighbourMismatch(*mu, *reference);
        }
        std::error_code ec;
        fs::remove_all(folder, ec);
    });
    std::error_code ec;
    fs::remove_all(scratch, ec);
    Print("svg", all, kSvgLimit);
    for (const Figures& f : all) {
        EXPECT_TRUE(f.exported || f.files == 0) << f.name;
        EXPECT_EQ(f.parsed, f.files) << f.name;
        EXPECT_EQ(f.rendered, f.files) << f.name;
        if (!f.plain) continue;
        if (const auto listed = kSvgLooksDiffer.find(f.name); listed != kSvgLooksDiffer.end()) {
            EXPECT_GT(f.m, std::max(kSvgLimit, f.baseline))
                << f.name << " now looks as poppler draws it: remove its entry (" << listed->second << ")";
        } else {
            EXPECT_LE(f.m, std::max(kSvgLimit, f.baseline)) << f.name;
        }
    }
    EXPECT_TRUE(all.front().plain && all.front().files == 2) << "the fixture's pages";
}

// A path painted and made the clip in one go (W f, W* B) is drawn as readers draw it: the
// rendered SVG agrees with pdftoppm. The clip of the whole group (W n) paints nothing.
TEST(SvgExport, PathsThatAlsoClipAreDrawn) {
    if (!Have({"rsvg-convert", "pdftoppm"})) GTEST_SKIP() << "librsvg2-bin or poppler-utils missing";
    const fs::path scratch = ScratchFolder("halvora-svg-clip");
    ASSERT_FALSE(scratch.empty());
    const Input in{scratch / "clip.pdf", "clip.pdf", {}};
    std::ofstream(in.file, std::ios::binary) << PathsThatAlsoClipPdf();
    ASSERT_TRUE(RunExports(in, "svg", scratch / "clip.svg").Exited(0));
    const std::vector<fs::path> svgs = FilesIn(scratch, ".svg");
    ASSERT_EQ(svgs.size(), 1u);
    ASSERT_TRUE(RunProcess({"rsvg-convert", "-b", "white", "-w", "200", "-h", "100", "-o",
                            (scratch / "svg.png").string(), svgs.front().string()},
                           120s)
                    .Exited(0));
    const auto reference = Poppler(in, scratch, {"-r", "72"});
    const std::optional<RgbImage> ours = ReadPngRgb(scratch / "svg.png");
    ASSERT_TRUE(reference && ours);
    EXPECT_LE(NeighbourMismatch(*ours, *reference), kSvgLimit);
    fs::remove_all(scratch);
}

// Paths and text painted with a pattern and the shadings of "sh" look in readers' pictures of the
// SVG as pdftoppm draws the page: axial and radial shadings as gradients, other shadings, circles
// that grow from beside each other and tiling patterns as pictures, each cut to its shape (the
// glyphs of a text element) and clip. (The SVG had kept the outlines only: M 10 to 64 % on these
// pages; text was black.) The pictures are painted at
// 144 pixels per inch and compared at that resolution: a reader that scales a picture down blends
// the hard edges of a mesh or a cone, which pdftoppm draws hard. pdftoppm also leaves the edges
// of glyphs filled with a mesh or with a shading that has a background unsmoothed, where mutool
// and the readers of the SVG smooth them: on those pages every edge pixel differs (M 1.4 % and
// 0.8 %; mutool's picture against rsvg's 0.3 % and 0.5 %, its stems set a pixel apart), so they
// are held to a wider limit of 2 %: a glyph left out of their shared picture gives 2.5 % or more.
TEST(SvgExport, PatternsAndShadingsLookAsPopplerDrawsThem) {
    if (!Have({"rsvg-convert", "pdftoppm"})) GTEST_SKIP() << "librsvg2-bin or poppler-utils missing";
    const fs::path scratch = ScratchFolder("halvora-svg-paint");
    ASSERT_FALSE(scratch.empty());
    const Input in{scratch / "paint.pdf", "paint.pdf", {}};
    std::ofstream(in.file, std::ios::binary) << halvora::testing::SvgPaintFixture();
    ASSERT_TRUE(RunExports(in, "svg", scratch / "p.svg").Exited(0));
    const std::vector<halvora::testing::PaintPage> pages = halvora::testing::SvgPaintPages();
    const std::vector<fs::path> svgs = FilesIn(scratch, ".svg");
    ASSERT_EQ(svgs.size(), pages.size());
    const std::set<std::string_view> gradients = {"axial", "axial-clipped", "clip-restored", "radial", "radial-focus",
                                                  "stroke", "text-axial", "text-turned"};
    const std::set<std::string_view> hardGlyphEdges = {"text-mesh-glyphs", "text-background-glyphs"};
    const bool inkscape = ToolPresent("inkscape");
    for (size_t i = 0; i < pages.size(); ++i) {
        SCOPED_TRACE(pages[i].name);
        EXPECT_EQ(ReadBytes(svgs[i]).find("<image") == std::string::npos, gradients.contains(pages[i].name));
        const auto reference = Poppler(in, scratch, {"-r", "144"}, static_cast<int>(i) + 1);
        ASSERT_TRUE(reference);
        std::vector<std::pair<std::string, std::vector<std::string>>> readers = {
            {"rsvg", {"rsvg-convert", "-b", "white", "-w", "400", "-h", "200", "-o", "OUT", svgs[i].string()}}};
        if (inkscape) {
            readers.push_back({"Inkscape",
                               {"inkscape", svgs[i].string(), "--export-type=png", "--export-background=white",
                                "--export-background-opacity=1", "--export-width=400", "--export-height=200",
                                "--export-filename=OUT"}});
        }
        std::cout << "  svg paint " << pages[i].name << ":";
        for (auto& [reader, args] : readers) {
            const fs::path png = scratch / (reader + std::to_string(i) + ".png");
            for (std::string& a : args) {
                if (a == "OUT") a = png.string();
                if (a == "--export-filename=OUT") a = "--export-filename=" + png.string();
            }
            EXPECT_TRUE(RunProcess(args, 180s).Exited(0)) << reader;
            const std::optional<RgbImage> drawn = ReadPngRgb(png);
            ASSERT_TRUE(drawn) << reader;
            const double m = NeighbourMismatch(*drawn, *reference);
            std::cout << " " << reader << " M " << 100 * m << " %";
            EXPECT_LE(m, hardGlyphEdges.contains(pages[i].name) ? 0.02 : kSvgLimit) << reader;
        }
        std::cout << "\n";
    }
    fs::remove_all(scratch);
}

// The drawn box of a metafile in its own pixels: left, top, right, bottom (inclusive).
std::optional<std::array<int32_t, 4>> EmfBounds(const fs::path& file) {
    const std::string bytes = ReadBytes(file);
    if (bytes.size() < 24) return std::nullopt;
    std::array<int32_t, 4> b{};
    for (int i = 0; i < 4; ++i) {
        uint32_t v = 0;
        for (int k = 0; k < 4; ++k) v |= static_cast<uint32_t>(static_cast<uint8_t>(bytes[8 + 4 * i + k])) << (8 * k);
        b[static_cast<size_t>(i)] = static_cast<int32_t>(v);
    }
    if (b[2] < b[0] || b[3] < b[1]) return std::nullopt;
    return b;
}

TEST(EmfExportCorpus, RecordsCheckReadersOpenAndPlainPagesMatchPoppler) {
    if (!Have({"pdftoppm", "mutool"})) GTEST_SKIP() << "poppler-utils or mutool missing";
    const bool office = ToolPresent("soffice"), inkscape = ToolPresent("inkscape");
    const fs::path scratch = ScratchFolder("halvora-emf");
    ASSERT_FALSE(scratch.empty());
    // Every file is exported and its records checked. LibreOffice and Inkscape take seconds a file
    // (Inkscape half a minute on a busy machine): CI gives LibreOffice the fixture and the drawing,
    // Inkscape the fixture; a whole-corpus run gives both those and the corpus sample CI exports.
    const std::vector<Input> inputs = Inputs(29);
    const auto officeReads = [&](size_t i) { return i < 2 || (FullCorpus() && inputs[i].judged); };
    const auto inkscapeReads = [&](size_t i) { return i < 1 || (FullCorpus() && inputs[i].judged); };
    std::vector<Figures> all(inputs.size());
    std::mutex officeRun;  // one LibreOffice at a time: it keeps a profile
    ForEach(inputs.size(), [&](size_t i) {
        Figures& f = all[i];
        f.name = inputs[i].name;
        const fs::path folder = scratch / std::to_string(i);
        fs::create_directories(folder);
        const Input in = WithoutAnnotations(inputs[i], folder);
        const fs::path emf = folder / "page.emf";
        f.exported = RunExports(in, "emf", emf).Exited(0);
        if (!f.exported) return;
        f.files = 1;
        const ProcessResult check = RunProcess({kPython, (kTests / "integration" / "emf_records.py").string(),
                                                emf.string()}, 60s);
        f.parsed = check.Exited(0);
        if (!f.parsed) f.note = check.out.substr(0, 300);
        if (!officeReads(i) && !inkscapeReads(i)) {
            std::error_code ec;
            fs::remove_all(folder, ec);
            return;
        }
        int read = 0, readersAsked = 0;
        const fs::path inkscapePng = folder / "inkscape.png";
        if (inkscape && inkscapeReads(i)) {
            ++readersAsked;
            read += RunProcess({"inkscape", emf.string(), "--export-type=png", "--export-background=white",
                                "--export-background-opacity=1", "--export-filename=" + inkscapePng.string()},
                               180s)
                        .Exited(0) &&
                    fs::exists(inkscapePng);
        }
        if (office && officeReads(i)) {
            ++readersAsked;
            std::lock_guard lock(officeRun);
            read += RunProcess({"soffice", "-env:UserInstallation=file://" + (scratch / "office").string(),
                                "--headless", "--convert-to", "png", "--outdir", folder.string(), emf.string()},
                               240s)
                        .Exited(0) &&
                    fs::exists(folder / "page.png");
        }
        f.rendered = read == readersAsked;
        const std::optional<TracedPage> page = TracePage(in.file, 1, in.password ? &*in.password : nullptr);
        if (!page) return;
        f.why = page->why;
        const auto box = EmfBounds(emf);
        const auto drawn = ReadPngRgb(inkscapePng);
        f.plain = page->plain && drawn.has_value();
        if (!f.plain || !box) return;
        // The metafile holds page pixels at 96 DPI with the page's top on row 0.
        const int bw = (*box)[2] - (*box)[0] + 1, bh = (*box)[3] - (*box)[1] + 1;
        const auto reference = Poppler(in, folder, {"-r", "96", "-x", std::to_string((*box)[0]), "-y",
                                                    std::to_string((*box)[1]), "-W", std::to_string(bw), "-H",
                                                    std::to_string(bh)});
        if (!reference) return;
        f.m = NeighbourMismatch(ScaledTo(*drawn, reference->width, reference->height), *reference);
        std::error_code ec;
        fs::remove_all(folder, ec);
    });
    std::error_code ec;
    fs::remove_all(scratch, ec);
    Print("emf", all, kEmfLimit);
    for (size_t i = 0; i < all.size(); ++i) {
        const Figures& f = all[i];
        // Every input opens (the ones that do not are left out): a page that is not written is ours.
        EXPECT_TRUE(f.exported) << f.name;
        EXPECT_EQ(f.parsed, f.files) << f.name << " " << f.note;
        if ((officeReads(i) || inkscapeReads(i)) && f.exported) {
            EXPECT_EQ(f.rendered, 1) << f.name;
        }
        if (f.plain) {
            EXPECT_LE(f.m, kEmfLimit) << f.name;
        }
    }
    EXPECT_TRUE(all.front().exported);
    EXPECT_GE(all.size(), FullCorpus() ? 800u : 25u) << "documents exported";
}

struct PictureType {
    const char* extension;
    bool exact;       // the type holds the 24-bit pixels
    double meanlimit;  // otherwise: the mean difference allowed per channel
};

// The runs of ink along row y: [start, end) columns.
std::vector<std::pair<int, int>> InkRuns(const RgbImage& img, int y) {
    std::vector<std::pair<int, int>> runs;
    for (int x = 0; x < img.width;) {
        const auto ink = [&](int c) {
            const uint8_t* p = &img.rgb[(static_cast<size_t>(y) * img.width + c) * 3];
            return p[0] < 128 && p[1] < 128 && p[2] < 128;
        };
        if (!ink(x)) {
            ++x;
            continue;
        }
        const int start = x;
        while (x < img.width && ink(x)) ++x;
        runs.emplace_back(start, x);
    }
    return runs;
}

// Dashed lines keep their dashes in Inkscape's and LibreOffice's readings of the metafile, as many
// as pdftoppm draws, whether the dash comes from the d operator or from a graphics state's /D, and
// a solid line stays whole. (LibreOffice 7.4 draws every user-styled pen solid: the dashes must
// be written one by one.)
TEST(EmfExport, ReadersDrawTheDashesOfEveryDashedLine) {
    if (!Have({"pdftoppm"})) GTEST_SKIP() << "pdftoppm missing";
    const bool inkscape = ToolPresent("inkscape"), office = ToolPresent("soffice");
    if (!inkscape && !office) GTEST_SKIP() << "neither inkscape nor soffice is installed";
    const fs::path scratch = ScratchFolder("halvora-emf-dash");
    ASSERT_FALSE(scratch.empty());
    const std::string content = "4 w [12 6] 0 d 10 80 m 190 80 l S [] 0 d /G gs 10 50 m 190 50 l S [] 0 d 10 20 m 190 20 l S";
    const std::vector<std::string> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 100] /Contents 4 0 R /Resources << /ExtGState << /G 5 0 R >> >> >>",
        "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream",
        "<< /Type /ExtGState /D [[12 6] 0] >>"};
    const fs::path file = scratch / "dashes.pdf", emf = scratch / "dashes.emf";
    std::ofstream(file, std::ios::binary) << halvora::testing::PdfOfObjects(objects);
    ASSERT_TRUE(RunExports({file, "dashes.pdf", {}}, "emf", emf).Exited(0));
    // The runs of ink along the middle row of each of the three lines, top to bottom.
    const auto lines = [](const RgbImage& img) {
        std::vector<std::vector<std::pair<int, int>>> out;
        for (int y = 0, start = -1; y <= img.height; ++y) {
            const bool ink = y < img.height && !InkRuns(img, y).empty();
            if (ink && start < 0) start = y;
            if (!ink && start >= 0) {
                out.push_back(InkRuns(img, (start + y - 1) / 2));
                start = -1;
            }
        }
        return out;
    };
    const auto reference = Poppler({file, "dashes.pdf", {}}, scratch, {"-r", "96"});
    ASSERT_TRUE(reference);
    const auto drawn = lines(*reference);
    ASSERT_EQ(drawn.size(), 3u);
    const size_t dashes = drawn[0].size();
    EXPECT_EQ(dashes, 10u) << "pdftoppm draws the page otherwise";  // 180 points of 18-point periods
    std::vector<std::pair<std::string, fs::path>> readings;
    if (inkscape) {
        const fs::path png = scratch / "inkscape.png";
        EXPECT_TRUE(RunProcess({"inkscape", emf.string(), "--export-type=png", "--export-background=white",
                                "--export-background-opacity=1", "--export-filename=" + png.string()},
                               180s)
                        .Exited(0));
        readings.emplace_back("inkscape", png);
    }
    if (office) {
        EXPECT_TRUE(RunProcess({"soffice", "-env:UserInstallation=file://" + (scratch / "office").string(),
                                "--headless", "--convert-to", "png", "--outdir", scratch.string(), emf.string()},
                               240s)
                        .Exited(0));
        readings.emplace_back("LibreOffice", scratch / "dashes.png");
    }
    for (const auto& [reader, png] : readings) {
        SCOPED_TRACE(reader);
        const std::optional<RgbImage> img = ReadPngRgb(png);
        ASSERT_TRUE(img);
        const auto read = lines(*img);
        ASSERT_EQ(read.size(), 3u);
        const auto &byD = read[0], &byGs = read[1], &solid = read[2];
        EXPECT_EQ(solid.size(), 1u);
        EXPECT_EQ(byD.size(), dashes);
        EXPECT_EQ(byGs, byD);
        // Inside the line, each dash is twice as long as the gap after it.
        for (size_t i = 1; i + 1 < byD.size(); ++i) {
            const double dash = byD[i].second - byD[i].first, gap = byD[i + 1].first - byD[i].second;
            EXPECT_NEAR(dash / gap, 2.0, 0.5) << i;
        }
    }
    fs::remove_all(scratch);
}

// The bands of rows with ink, top to bottom, each with the first and last column of ink in it.
std::vector<std::pair<int, int>> InkBandSpans(const RgbImage& img) {
    std::vector<std::pair<int, int>> spans;
    bool inside = false;
    for (int y = 0; y <= img.height; ++y) {
        const auto runs = y < img.height ? InkRuns(img, y) : std::vector<std::pair<int, int>>{};
        if (runs.empty()) {
            inside = false;
            continue;
        }
        if (!inside) spans.emplace_back(runs.front().first, runs.back().second);
        inside = true;
        spans.back().first = std::min(spans.back().first, runs.front().first);
        spans.back().second = std::max(spans.back().second, runs.back().second);
    }
    return spans;
}

// LibreOffice places each character of the metafile's text by its advance: the advances add up to
// the run's length on the page, so a line of text is as long, against a rule drawn under it, as
// pdftoppm draws it. (The font size alone had been taken for the run's length, and LibreOffice
// set every line squeezed into about one em.)
TEST(EmfExport, LibreOfficeSetsTextAsLongAsThePageShowsIt) {
    if (!Have({"pdftoppm", "soffice"})) GTEST_SKIP() << "pdftoppm or soffice missing";
    const fs::path scratch = ScratchFolder("halvora-emf-text");
    ASSERT_FALSE(scratch.empty());
    const std::string content = "BT /F1 20 Tf 20 60 Td (Hello World) Tj ET 2 w 20 30 m 120 30 l S";
    const std::vector<std::string> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 100] /Contents 4 0 R /Resources << /Font << /F1 5 0 R >> >> >>",
        "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"};
    const fs::path file = scratch / "text.pdf", emf = scratch / "text.emf";
    std::ofstream(file, std::ios::binary) << halvora::testing::PdfOfObjects(objects);
    ASSERT_TRUE(RunExports({file, "text.pdf", {}}, "emf", emf).Exited(0));
    ASSERT_TRUE(RunProcess({"soffice", "-env:UserInstallation=file://" + (scratch / "office").string(), "--headless",
                            "--convert-to", "png", "--outdir", scratch.string(), emf.string()},
                           240s)
                    .Exited(0));
    const std::optional<RgbImage> office = ReadPngRgb(scratch / "text.png");
    const auto reference = Poppler({file, "text.pdf", {}}, scratch, {"-r", "96"});
    ASSERT_TRUE(office && reference);
    // The text's length in rule lengths.
    const auto share = [](const RgbImage& img) {
        const auto spans = InkBandSpans(img);
        EXPECT_EQ(spans.size(), 2u);
        if (spans.size() != 2) return 0.0;
        return static_cast<double>(spans[0].second - spans[0].first) / (spans[1].second - spans[1].first);
    };
    const double theirs = share(*reference);
    EXPECT_NEAR(theirs, 1.0, 0.1) << "pdftoppm draws the page otherwise";
    EXPECT_NEAR(share(*office), theirs, 0.1);
    fs::remove_all(scratch);
}

// The part of a picture that is not white (its first and last rows and columns with ink).
RgbImage InkPart(const RgbImage& img) {
    int x0 = img.width, y0 = img.height, x1 = -1, y1 = -1;
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) {
            const uint8_t* p = &img.rgb[(static_cast<size_t>(y) * img.width + x) * 3];
            if (p[0] > 235 && p[1] > 235 && p[2] > 235) continue;
            x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
        }
    RgbImage part;
    if (x1 < x0) return part;
    part.width = x1 - x0 + 1;
    part.height = y1 - y0 + 1;
    for (int y = y0; y <= y1; ++y) {
        const auto row = img.rgb.begin() + (static_cast<ptrdiff_t>(y) * img.width + x0) * 3;
        part.rgb.insert(part.rgb.end(), row, row + part.width * 3);
    }
    return part;
}

// Paths and text filled with a pattern or a shading, paths stroked with one, and shadings painted
// by sh, look in LibreOffice's reading of the metafile as pdftoppm draws the page: the page
// painter's picture of the fill, cut to the path, the stroke's outline, the glyphs (for a Type3
// font, where they are painted) and the page's clips (they had been one flat colour, black where
// no colour was set before the pattern, a Type3 font's text other letters, and shadings painted
// by sh were not drawn).
// LibreOffice centres the drawing on a sheet: the parts with ink are compared. Inkscape draws the
// opaque pictures alike but leaves out the blended ones (pictures with clear pixels), so it is not
// asked.
TEST(EmfExport, LibreOfficeDrawsPatternAndShadingFillsAsPopplerDoes) {
    if (!Have({"pdftoppm", "soffice"})) GTEST_SKIP() << "pdftoppm or soffice missing";
    const fs::path scratch = ScratchFolder("halvora-emf-paint");
    ASSERT_FALSE(scratch.empty());
    const Input in{scratch / "paint.pdf", "paint.pdf", {}};
    std::vector<halvora::testing::PaintPage> pages = halvora::testing::SvgPaintPages();
    for (halvora::testing::PaintPage& p : halvora::testing::PatternStrokeAndDrawnGlyphPages()) pages.push_back(std::move(p));
    std::ofstream(in.file, std::ios::binary) << halvora::testing::SvgPaintFixture(pages);
    // pdftoppm paints the pattern over the whole page for a Type3 font's glyphs: mutool, which
    // fills the glyphs with it, is the reference there.
    const std::set<std::string_view> drawnglyphs = {"text-type3-tiling"};
    const bool mutool = Have({"mutool"});
    std::vector<std::string> convert = {"soffice", "-env:UserInstallation=file://" + (scratch / "office").string(),
                                        "--headless", "--convert-to", "png", "--outdir", scratch.string()};
    for (size_t i = 0; i < pages.size(); ++i) {
        const fs::path emf = scratch / (std::string(pages[i].name) + ".emf");
        ASSERT_TRUE(RunExports(in, "emf", emf, {"--from", std::to_string(i + 1)}).Exited(0)) << pages[i].name;
        const ProcessResult check =
            RunProcess({kPython, (kTests / "integration" / "emf_records.py").string(), emf.string()}, 60s);
        EXPECT_TRUE(check.Exited(0)) << pages[i].name << " " << check.out;
        convert.push_back(emf.string());
    }
    ASSERT_TRUE(RunProcess(convert, 600s).Exited(0));
    for (size_t i = 0; i < pages.size(); ++i) {
        SCOPED_TRACE(pages[i].name);
        std::optional<RgbImage> reference;
        if (drawnglyphs.contains(pages[i].name)) {
            if (!mutool) continue;
            const fs::path png = scratch / (std::string(pages[i].name) + "-mutool.png");
            ASSERT_TRUE(RunProcess({"mutool", "draw", "-q", "-r", "96", "-c", "rgb", "-o", png.string(), in.file.string(),
                                    std::to_string(i + 1)},
                                   60s)
                            .Exited(0));
            reference = ReadPngRgb(png);
        } else {
            reference = Poppler(in, scratch, {"-r", "96"}, static_cast<int>(i) + 1);
        }
        const std::optional<RgbImage> office = ReadPngRgb(scratch / (std::string(pages[i].name) + ".png"));
        ASSERT_TRUE(reference && office);
        const RgbImage theirs = InkPart(*reference), ours = InkPart(*office);
        ASSERT_GT(theirs.width, 0);
        ASSERT_GT(ours.width, 0);
        const double m = NeighbourMismatch(ScaledTo(ours, theirs.width, theirs.height), theirs);
        std::cout << "  emf paint " << pages[i].name << ": LibreOffice " << ours.width << " x " << ours.height
                  << ", pdftoppm " << theirs.width << " x " << theirs.height << ", M " << 100 * m << " %\n";
        // LibreOffice cuts a picture to a clip path without smoothing its edge: where the edge is
        // long against the area (glyphs, the seams of a tiling pattern) that alone comes to 8 %. A
        // flat colour gives 30 % and more, a picture not cut to the glyphs more still.
        const std::string_view name = pages[i].name;
        const bool edges = name.starts_with("text") || name.find("tiling") != std::string_view::npos;
        if (drawnglyphs.contains(name)) {
            // The Type3 glyphs are cut to their painted pixels, whose edges LibreOffice and mutool
            // place a pixel apart on the fine tiles: 24 %. Letters of another font (the old
            // output) come to 33 % and stand 44 rows high instead of 72, the glyphs filled black
            // more still.
            EXPECT_LE(m, 0.27);
            EXPECT_NEAR(ours.height, theirs.height, 2);
            EXPECT_NEAR(ours.width, theirs.width, 3);
            continue;
        }
        EXPECT_LE(m, edges ? 0.1 : kEmfLimit);
    }
    fs::remove_all(scratch);
}

// LibreOffice places each character of the metafile's text where the page draws its glyph: the
// narrow letters after wide ones stand as far apart as in pdftoppm's picture, against a rule drawn
// under the text. (The run's width had been shared evenly, and "i" after "W" stood twice as far
// apart.)
TEST(EmfExport, LibreOfficeSpacesCharactersByTheirGlyphs) {
    if (!Have({"pdftoppm", "soffice"})) GTEST_SKIP() << "pdftoppm or soffice missing";
    const fs::path scratch = ScratchFolder("halvora-emf-glyphs");
    ASSERT_FALSE(scratch.empty());
    const std::string content = "BT /F1 30 Tf 20 50 Td (WWWWiiiiii) Tj ET 2 w 20 30 m 220 30 l S";
    const std::vector<std::string> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 100] /Contents 4 0 R /Resources << /Font << /F1 5 0 R >> >> >>",
        "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"};
    const fs::path file = scratch / "glyphs.pdf", emf = scratch / "glyphs.emf";
    std::ofstream(file, std::ios::binary) << halvora::testing::PdfOfObjects(objects);
    ASSERT_TRUE(RunExports({file, "glyphs.pdf", {}}, "emf", emf).Exited(0));
    ASSERT_TRUE(RunProcess({"soffice", "-env:UserInstallation=file://" + (scratch / "office").string(), "--headless",
                            "--convert-to", "png", "--outdir", scratch.string(), emf.string()},
                           240s)
                    .Exited(0));
    const std::optional<RgbImage> office = ReadPngRgb(scratch / "glyphs.png");
    const auto reference = Poppler({file, "glyphs.pdf", {}}, scratch, {"-r", "96"});
    ASSERT_TRUE(office && reference);
    // The distance from the first to the last "i" stem, in rule lengths: the stems are the last six
    // runs of ink along a row through the lower part of the text.
    const auto stems = [](const RgbImage& img) {
        std::vector<std::pair<int, int>> bands;  // first and last row of each band of ink
        for (int y = 0, start = -1; y <= img.height; ++y) {
            const bool ink = y < img.height && !InkRuns(img, y).empty();
            if (ink && start < 0) start = y;
            if (!ink && start >= 0) bands.emplace_back(start, y - 1);
            if (!ink) start = -1;
        }
        EXPECT_EQ(bands.size(), 2u);
        if (bands.size() != 2) return 0.0;
        const auto rule = InkRuns(img, (bands[1].first + bands[1].second) / 2);
        const auto row = InkRuns(img, bands[0].second - (bands[0].second - bands[0].first) / 4);
        EXPECT_FALSE(rule.empty());
        EXPECT_GE(row.size(), 6u);
        if (rule.empty() || row.size() < 6) return 0.0;
        const double length = rule.back().second - rule.front().first;
        return (row.back().first - row[row.size() - 6].first) / length;
    };
    const double theirs = stems(*reference);
    EXPECT_NEAR(theirs, 5 * 0.222 * 30 / 200, 0.02) << "pdftoppm draws the page otherwise";
    EXPECT_NEAR(stems(*office), theirs, 0.1 * theirs);
    fs::remove_all(scratch);
}

// What is wrong with a picture read back against the rendered page; empty when nothing is.
std::string Verdict(const std::optional<RgbImage>& image, const RgbImage& reference, const PictureType& type) {
    if (!image) return "not read";
    if (image->width != reference.width || image->height != reference.height)
        return "size " + std::to_string(image->width) + "x" + std::to_string(image->height);
    if (type.exact) {
        const int64_t differ = PixelsThatDiffer(*image, reference);
        return differ ? std::to_string(differ) + " pixels differ" : "";
    }
    const double mean = MeanAbsDifference(*image, reference);
    return mean > type.meanlimit ? "mean difference " + std::to_string(mean) : "";
}

// The other programs' readings of a file's pictures, from one picture_readback.py run for all of
// them: for each file, the PNG it wrote or the reader's error.
std::map<fs::path, std::variant<fs::path, std::string>> ReadBack(const fs::path& folder,
                                                                  const std::vector<fs::path>& files) {
    std::map<fs::path, std::variant<fs::path, std::string>> read;
    if (files.empty()) return read;
    std::vector<std::string> args = {kPython, (kTests / "integration" / "picture_readback.py").string(), folder.string()};
    for (const fs::path& f : files) args.push_back(f.string());
    const ProcessResult back = RunProcess(args, 300s);
    std::istringstream lines(back.out);
    for (std::string line; std::getline(lines, line);) {
        const std::optional<JsonValue> v = ParseJson(line);
        const JsonValue* file = v ? v->Get("file") : nullptr;
        if (!file || !file->IsString()) continue;
        const JsonValue* png = v->Get("png");
        const JsonValue* error = v->Get("error");
        if (png && png->IsString()) {
            read[file->text] = fs::path(png->text);
        } else {
            read[file->text] = error && error->IsString() ? error->text : std::string("no reading");
        }
    }
    // A file the run never reached (it crashed or ran out of time) is not read either.
    for (const fs::path& f : files)
        if (!read.count(f)) read[f] = "picture_readback.py stopped: " + back.err.substr(0, 200);
    return read;
}

TEST(PagePicturesCorpus, PageOneInEveryTypeReadsBackWithTheRenderedPixels) {
    if (!Have({"convert", "ilbmtoppm"})) GTEST_SKIP() << "imagemagick or netpbm missing";
    const PictureType types[] = {{".bmp", true, 0}, {".dib", true, 0},  {".gif", false, 24}, {".iff", true, 0},
                                 {".jif", false, 6}, {".jpg", false, 6}, {".lbm", true, 0},  {".pcx", true, 0},
                                 {".rle", false, 24}, {".tga", true, 0}, {".tif", true, 0},  {".jp2", false, 12},
                                 {".png", true, 0}};
    const fs::path scratch = ScratchFolder("halvora-pictures");
    ASSERT_FALSE(scratch.empty());
    // Every file's pictures are written; other programs read back those of the fixture, the
    // drawing and the corpus sample CI takes. In a whole-corpus run the other files' PNG is read
    // by libpng and their other files are only made.
    const std::vector<Input> inputs = Inputs(122);
    constexpr int kResolution = 100;  // 1 pixel per point
    std::vector<std::string> failures(inputs.size());
    std::mutex printing;
    std::atomic<int> done{0}, clean{0};
    ForEach(inputs.size(), [&](size_t i) {
        const fs::path folder = scratch / std::to_string(i);
        fs::create_directories(folder);
        const Input& in = inputs[i];
        // Each file's line as soon as it is judged, so that a long run shows how far it got.
        const auto report = [&](const std::string& line) {
            const std::lock_guard lock(printing);
            std::cout << line << std::endl;
            ++done;
            clean += failures[i].empty();
        };
        // The rendered page: the page painter's picture at the same scale, through the clipboard
        // (Qt's PNG writer), so only the picture file types are judged.
        // Our own page picture failing is a failure, not a file passed over.
        const ProcessResult made = RunExports(in, "clipboard", folder / "ref.png",
                                              {"--from", "1", "--res", std::to_string(kResolution * 72 / 96)});
        const auto reference = made.Exited(0) ? ReadPngRgb(folder / "ref.png") : std::nullopt;
        if (!reference) {
            failures[i] = in.name + ": the page picture through the clipboard failed: " + made.err + "\n";
            report("  pictures " + in.name + ": no page picture");
            return;
        }
        std::vector<bool> written;
        std::vector<fs::path> files, toRead;
        for (const PictureType& t : types) {
            written.push_back(
                RunExports(in, "pictures", folder / (std::string("p") + t.extension),
                           {"--from", "1", "--to", "1", "--res", std::to_string(kResolution)})
                    .Exited(0));
            files.push_back(folder / (std::string("p0001") + t.extension));
            if (in.judged && written.back()) toRead.push_back(files.back());
        }
        const auto readings = ReadBack(folder, toRead);
        std::ostringstream line;
        line << "  pictures " << in.name << " " << reference->width << "x" << reference->height << ":";
        for (size_t k = 0; k < std::size(types); ++k) {
            const PictureType& t = types[k];
            const fs::path& file = files[k];
            std::error_code ec;
            if (!in.judged && t.extension != std::string_view(".png")) {
                const bool wrote = written[k] && fs::file_size(file, ec) > 0 && !ec;
                line << " " << (t.extension + 1) << (wrote ? " made" : " not made");
                if (!wrote) failures[i] += in.name + " " + t.extension + ": not made\n";
                continue;
            }
            std::optional<RgbImage> image;
            std::string verdict;
            if (!written[k]) {
                verdict = "not written";
            } else if (!in.judged) {
                image = ReadPngRgb(file);
            } else if (const auto& r = readings.at(file); std::holds_alternative<fs::path>(r)) {
                image = ReadPngRgb(std::get<fs::path>(r));
            } else {
                verdict = "not read (" + std::get<std::string>(r) + ")";
            }
            if (verdict.empty()) verdict = Verdict(image, *reference, t);
            line << " " << (t.extension + 1) << (verdict.empty() ? " ok" : " " + verdict);
            if (!verdict.empty()) failures[i] += in.name + " " + t.extension + ": " + verdict + "\n";
        }
        report(line.str());
        std::error_code ec;
        fs::remove_all(folder, ec);
    });
    std::error_code ec;
    fs::remove_all(scratch, ec);
    for (const std::string& f : failures) EXPECT_TRUE(f.empty()) << f;
    std::cout << "pictures totals: " << clean << " of " << done << " documents read back in all 13 types (or made, "
              << "and the PNG read back, where the outside readers do not judge them)\n";
    EXPECT_EQ(done, static_cast<int>(inputs.size())) << "documents read back";
    EXPECT_GT(done, 0);
}

}  // namespace
}  // namespace page_exports_test
}  // namespace halvora::integration

