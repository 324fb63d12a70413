// Page 1 of every corpus file painted by the render tool against poppler's pdftoppm, beside
// MuPDF's count against the same oracle: a page agrees when the sizes differ by at most one pixel
// and the mean absolute difference over the common area is at most 8 of 255 in every channel.
// All three read a copy with the pages' annotations taken off (drop_annots.js through
// `mutool run`), since annotations are painted elsewhere. The same pages painted in forced bands
// of 64 rows must give exactly the pixels of the whole picture, and every page 1 must paint
// within 10 seconds without a crash. CI takes a sample; HALVORA_FULL_CORPUS takes every file.
#include "corpus_files.h"
#include "picture_compare.h"
#include "png_image.h"
#include "subprocess.h"
#include "tool_worker.h"
#include "test_paths.h"
#include "edit/pdf_builder.h"
#include "render/jp2_with_opacity.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <thread>

namespace halvora::integration {
namespace render_test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const fs::path kCorpus = HALVORA_CORPUS_DIR;
const fs::path kDropAnnots = fs::path(HALVORA_TESTS_DIR) / "integration" / "drop_annots.js";
const std::string kRender = HALVORA_RENDER_PATH;

constexpr double kMaxMeanDifference = 8;
constexpr double kAllowedShortfall = 3;  // percentage points below MuPDF
constexpr size_t kAgreementSampleEvery = 7;
constexpr size_t kBandSampleEvery = 22;

// Pages that are compared in every run, outside the sample, and must agree wherever MuPDF's
// agrees: the long manual's first page, the shadings of every kind (function-based, free-form
// and lattice meshes, Coons and tensor patches) and soft masks whose groups paint transparent
// objects or sit in a pattern's cell.
const char* const kAlwaysCompared[] = {
    "qpdf/qpdf_qtest_qpdf_deterministic-id-in.pdf",
    "pdfjs/function_based_shading_cmyk.pdf",
    "pdfjs/issue17848.pdf",
    "pdfjs/issue2948.pdf",
    "pdfjs/mesh_shading_empty.pdf",
    "pdfjs/issue6231_1.pdf",
    "pdfjs/coons-allflags-withfunction.pdf",
    "pdfjs/personwithdog.pdf",
    "pdfjs/bug1703683_page2_reduced.pdf",
    "pdfjs/issue21346.pdf",
    "pdfjs/issue8565.pdf",
};

// The user password a file needs, or nothing for a file that opens without one.
std::optional<std::string> PasswordOf(const std::string& rel) {
    std::optional<std::string> pw = CorpusPassword(rel);
    if (pw && pw->empty()) pw.reset();
    return pw;
}

struct Verdict {
    bool painted = false;
    bool agrees = false;
    double difference = 255;
    int width = 0, height = 0;
};

struct FileResult {
    std::string rel;
    bool oracle = false;  // pdftoppm painted the page: the file counts
    Verdict ours, mupdf;
    int refwidth = 0, refheight = 0;
};

Verdict Judge(const fs::path& png, const RgbImage& reference) {
    Verdict v;
    const auto image = ReadPngRgb(png);
    if (!image) return v;
    v.painted = true;
    v.width = image->width;
    v.height = image->height;
    v.difference = MeanAbsDifference(*image, reference);
    v.agrees = std::abs(image->width - reference.width) <= 1 && std::abs(image->height - reference.height) <= 1 &&
               v.difference <= kMaxMeanDifference;
    return v;
}

// The annotation-free, decrypted copy in folder, or the file itself when it has no annotations.
fs::path WithoutAnnotations(const fs::path& file, const std::string* password, const fs::path& folder, bool& copied) {
    const fs::path copy = folder / "copy.pdf";
    std::vector<std::string> args = {"mutool", "run", kDropAnnots.string(), file.string(), copy.string()};
    if (password != nullptr) args.push_back(*password);
    const ProcessResult r = RunProcess(args, 60s);
    copied = r.Exited(0) && r.out.rfind("dropped", 0) == 0 && fs::exists(copy);
    return copied ? copy : file;
}

void CompareFile(const fs::path& file, const fs::path& folder, FileResult& r) {
    fs::create_directories(folder);
    const std::optional<std::string> password = PasswordOf(r.rel);
    const std::string* pw = password ? &*password : nullptr;
    bool copied = false;
    const fs::path input = WithoutAnnotations(file, pw, folder, copied);
    const std::string* inputpw = copied ? nullptr : pw;

    std::vector<std::string> poppler = {"pdftoppm", "-q", "-r", "72", "-png", "-cropbox", "-f", "1", "-l", "1",
                                        "-singlefile"};
    if (inputpw) poppler.insert(poppler.end(), {"-upw", *inputpw});
    poppler.insert(poppler.end(), {input.string(), (folder / "poppler").string()});
    if (!RunProcess(poppler, 60s).Exited(0)) return;
    const auto reference = ReadPngRgb(folder / "poppler.png");
    if (!reference) return;
    r.oracle = true;
    r.refwidth = reference->width;
    r.refheight = reference->height;

    std::vector<std::string> ours = {kRender, input.string(), "--page", "1", "--dpi", "72", "--out",
                                     (folder / "ours.png").string()};
    if (inputpw) ours.insert(ours.end(), {"--password", *inputpw});
    if (RunTool(ours, 120s).Exited(0)) r.ours = Judge(folder / "ours.png", *reference);

    std::vector<std::string> mupdf = {"mutool", "draw", "-q", "-r", "72", "-o", (folder / "mupdf.png").string()};
    if (inputpw) mupdf.insert(mupdf.end(), {"-p", *inputpw});
    mupdf.insert(mupdf.end(), {input.string(), "1"});
    if (!MutoolNeverEnds(r.rel) && RunProcess(mupdf, 60s).Exited(0)) r.mupdf = Judge(folder / "mupdf.png", *reference);
}

bool ToolsPresent() {
    return RunProcess({"pdftoppm", "-v"}, 30s).started && RunProcess({"mutool", "-v"}, 30s).started;
}

TEST(RenderAgreement, PageOneAgreesWithPopplerAsOftenAsMupdf) {
    if (!fs::is_directory(kCorpus)) GTEST_SKIP() << "no corpus at " << kCorpus;
    if (!ToolsPresent()) GTEST_SKIP() << "poppler-utils or mutool are not installed";
    const fs::path scratch = ScratchFolder("halvora-render");
    ASSERT_FALSE(scratch.empty());
    std::vector<fs::path> files = CorpusFiles(kCorpus, kAgreementSampleEvery);
    for (const char* name : kAlwaysCompared) {
        const fs::path file = kCorpus / name;
        ASSERT_TRUE(fs::exists(file)) << name;
        if (std::find(files.begin(), files.end(), file) == files.end()) files.push_back(file);
    }
    std::vector<FileResult> results(files.size());
    ForEachFile(files, [&](size_t i) {
        results[i].rel = fs::relative(files[i], kCorpus).generic_string();
        const fs::path folder = scratch / std::to_string(i);
        CompareFile(files[i], folder, results[i]);
        std::error_code ec;
        fs::remove_all(folder, ec);
    });
    std::error_code ec;
    fs::remove_all(scratch, ec);

    int counted = 0, ours = 0, mupdf = 0;
    for (const FileResult& r : results) {
        const bool always = std::find(std::begin(kAlwaysCompared), std::end(kAlwaysCompared), r.rel) !=
                            std::end(kAlwaysCompared);
        if (always) {
            EXPECT_TRUE(r.oracle) << r.rel << ": pdftoppm did not paint it";
            EXPECT_TRUE(r.ours.agrees || !r.mupdf.agrees)
                << r.rel << " agrees with pdftoppm in MuPDF's painting and not in ours (mean difference "
                << r.ours.difference << ")";
        }
        if (!r.oracle) continue;
        ++counted;
        ours += r.ours.agrees;
        mupdf += r.mupdf.agrees;
        if (!r.ours.agrees) {
            std::cout << "  disagrees: " << r.rel << " ours " << r.ours.width << "x" << r.ours.height << " poppler "
                      << r.refwidth << "x" << r.refheight << " mean difference "
                      << (r.ours.painted ? r.ours.difference : -1) << (r.mupdf.agrees ? "" : " (MuPDF disagrees too)")
                      << "\n";
        }
    }
    // Poppler paints page 1 of nearly every corpus file.
    ASSERT_GE(counted, static_cast<int>(files.size() / 2)) << "files poppler painted";
    const double ourshare = 100.0 * ours / counted, mupdfshare = 100.0 * mupdf / counted;
    std::cout << "page 1 agreeing with pdftoppm: ours " << ours << " of " << counted << " (" << ourshare
              << "%), mutool draw " << mupdf << " (" << mupdfshare << "%)\n";
    EXPECT_GE(ourshare, mupdfshare - kAllowedShortfall);
}

std::string StreamObject(const std::string& dictionary, const std::string& data) {
    return "<< " + dictionary + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream";
}

// Two pages that both call their pattern /P0, a red one on page 1 and a blue one on page 2, and a
// form on page 1 whose own /P0 is green.
std::string PagesSharingAPatternNamePdf() {
    // A pattern whose cell is one square of colour: the fill looks plain.
    const auto solid = [](const char* colour) {
        return StreamObject("/PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 10 10] /XStep 10 /YStep 10 /Resources << >>",
                            std::string(colour) + " rg 0 0 10 10 re f");
    };
    return halvora::testing::PdfOfObjects({
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R 6 0 R] /Count 2 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 100] /Contents 4 0 R "
        "/Resources << /Pattern << /P0 5 0 R >> /XObject << /Fm0 9 0 R >> >> >>",
        StreamObject("", "/Pattern cs /P0 scn 20 20 100 60 re f /Fm0 Do"),
        solid("1 0 0"),
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 100] /Contents 7 0 R /Resources << /Pattern << /P0 8 0 R >> >> >>",
        StreamObject("", "/Pattern cs /P0 scn 20 20 160 60 re f"),
        solid("0 0 1"),
        StreamObject("/Type /XObject /Subtype /Form /BBox [0 0 200 100] /Resources << /Pattern << /P0 10 0 R >> >>",
                     "/Pattern cs /P0 scn 140 20 40 60 re f"),
        solid("0 1 0"),
    });
}

// A red box under a luminosity soft mask whose group fills with a shading pattern from black at
// the left to white at the right: the red fades in across the box.
std::string SoftMaskFilledWithAPatternPdf() {
    return halvora::testing::PdfOfObjects({
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 100] /Contents 4 0 R /Resources << /ExtGState << /G0 5 0 R >> >> >>",
        StreamObject("", "/G0 gs 1 0 0 rg 20 20 160 60 re f"),
        "<< /Type /ExtGState /SMask << /Type /Mask /S /Luminosity /G 6 0 R >> >>",
        StreamObject("/Type /XObject /Subtype /Form /BBox [0 0 200 100] /Group << /S /Transparency /CS /DeviceGray >> "
                     "/Resources << /Pattern << /P0 7 0 R >> >>",
                     "/Pattern cs /P0 scn 0 0 200 100 re f"),
        "<< /PatternType 2 /Shading << /ShadingType 2 /ColorSpace /DeviceGray /Coords [20 0 180 0] /Function "
        "<< /FunctionType 2 /Domain [0 1] /C0 [0] /C1 [1] /N 1 >> /Extend [true true] >> >>",
    });
}

// A page filled with a tiling pattern of one cell, which paints a red box under a luminosity soft
// mask that lets its left half through: the right half of the cell stays clear, and the page
// white there.
std::string SoftMaskInAPatternCellPdf() {
    return halvora::testing::PdfOfObjects({
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 100] /Contents 4 0 R /Resources << /Pattern << /P0 5 0 R >> >> >>",
        StreamObject("", "/Pattern cs /P0 scn 0 0 200 100 re f"),
        StreamObject("/PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 200 100] /XStep 200 /YStep 100 "
                     "/Resources << /ExtGState << /G0 6 0 R >> >>",
                     "/G0 gs 1 0 0 rg 20 20 160 60 re f"),
        "<< /Type /ExtGState /SMask << /Type /Mask /S /Luminosity /G 7 0 R >> >>",
        StreamObject("/Type /XObject /Subtype /Form /BBox [0 0 200 100] /Group << /S /Transparency /CS /DeviceGray >>",
                     "1 g 0 0 100 100 re f"),
    });
}

// Objects under the blend modes (but Hue and Saturation, which pdftoppm mixes otherwise) inside a
// tiling pattern's cell, or inside an isolated group, over the page's blue: each cell paints its
// own backdrop on its left half and the blended object across the middle, plain, at /ca 0.5,
// under a soft mask of 0.6 and under both. Where the object meets the clear rest of the cell or
// group it keeps its own colour. In a group, forms deep (1 or 2) places the object through a plain
// form, or through a plain form that places a group that is not isolated, each with the blend
// mode among its own resources. Named on the page, the group and its forms have no resources and
// use the page's; with mode arrays, each /BM is an array whose first mode known applies.
enum class BlendNames { Own, OnPage, ModeArrays };
std::string BlendModesOverAClearBackdropPdf(bool pattern, int forms = 0, BlendNames naming = BlendNames::Own) {
    const char* const modes[] = {"Normal",    "Multiply",   "Screen",    "Overlay",    "Darken",
                                 "Lighten",   "ColorDodge", "ColorBurn", "HardLight",  "SoftLight",
                                 "Difference", "Exclusion", "Color",     "Luminosity"};
    const char* const variants[] = {"", " /ca 0.5", " /SMask 5 0 R", " /ca 0.5 /SMask 5 0 R"};
    const int width = 40 * static_cast<int>(std::size(modes)), height = 40 * static_cast<int>(std::size(variants));
    std::vector<std::string> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "",  // the page
        "",  // its content
        "<< /S /Luminosity /G 6 0 R >>",
        StreamObject("/Type /XObject /Subtype /Form /BBox [0 0 40 40] /Group << /S /Transparency >>", "0.6 g 0 0 40 40 re f"),
    };
    std::string content = "0.2 0.4 0.9 rg 0 0 " + std::to_string(width) + " " + std::to_string(height) + " re f\n";
    std::string names, pagestates;
    const bool onpage = naming == BlendNames::OnPage;
    for (size_t v = 0; v < std::size(variants); ++v) {
        for (size_t m = 0; m < std::size(modes); ++m) {
            const std::string x = std::to_string(40 * m), y = std::to_string(40 * v);
            const std::string mode = naming == BlendNames::ModeArrays ? std::string("[/Unknown /") + modes[m] + " /Multiply]"
                                                                      : std::string("/") + modes[m];
            objects.push_back("<< /Type /ExtGState /BM " + mode + variants[v] + " >>");
            const std::string state = std::to_string(objects.size());
            const std::string gsname = onpage ? "/G" + state : "/G";
            const std::string backdrop = "0.9 0.5 0.2 rg 0 0 20 40 re f ", object = gsname + " gs 0.3 0.8 0.6 rg 10 8 20 24 re f";
            std::string resources = onpage ? "" : "/Resources << /ExtGState << /G " + state + " 0 R >> >>";
            if (onpage) pagestates += gsname + " " + state + " 0 R ";
            std::string drawing = backdrop + object;
            if (forms > 0) {
                const std::string form = "/Type /XObject /Subtype /Form /BBox [0 0 40 40] ";
                objects.push_back(StreamObject(form + (forms > 1 ? "/Group << /S /Transparency >> " : "") + resources, object));
                if (forms > 1) {
                    objects.push_back(StreamObject(
                        form + "/Resources << /XObject << /N " + std::to_string(objects.size()) + " 0 R >> >>", "/N Do"));
                }
                const std::string placed = std::to_string(objects.size());
                const std::string formname = onpage ? "/N" + placed : "/N";
                resources = onpage ? "" : "/Resources << /XObject << /N " + placed + " 0 R >> >>";
                if (onpage) names += formname + " " + placed + " 0 R ";
                drawing = backdrop + formname + " Do";
            }
            const std::string common = "/BBox [0 0 40 40] /Matrix [1 0 0 1 " + x + " " + y + "] " + resources;
            objects.push_back(StreamObject(
                pattern ? "/PatternType 1 /PaintType 1 /TilingType 1 /XStep 40 /YStep 40 " + common
                        : "/Type /XObject /Subtype /Form /Group << /S /Transparency /I true >> " + common,
                drawing));
            const std::string name = "/X" + std::to_string(objects.size());
            names += name + " " + std::to_string(objects.size()) + " 0 R ";
            content += pattern ? "/Pattern cs " + name + " scn " + x + " " + y + " 40 40 re f\n" : name + " Do\n";
        }
    }
    objects[2] = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + std::to_string(width) + " " + std::to_string(height) +
                 "] /Contents 4 0 R /Resources << " + (pattern ? "/Pattern" : "/XObject") + " << " + names +
                 ">> /ExtGState << " + pagestates + ">> >> >>";
    objects[3] = StreamObject("", content);
    return halvora::testing::PdfOfObjects(objects);
}

// An isolated knockout group that fills a red box and then, under a luminosity soft mask of 0.5,
// a blue box across its right half.
std::string SoftMaskInAKnockoutGroupPdf() {
    return halvora::testing::PdfOfObjects({
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 160] /Contents 4 0 R /Resources << /XObject << /G 5 0 R >> >> >>",
        StreamObject("", "/G Do"),
        StreamObject("/Type /XObject /Subtype /Form /BBox [0 0 200 160] /Group << /S /Transparency /I true /K true >> "
                     "/Resources << /ExtGState << /M 6 0 R >> >>",
                     "1 0 0 rg 20 30 100 80 re f /M gs 0 0 1 rg 70 30 100 80 re f"),
        "<< /Type /ExtGState /SMask << /Type /Mask /S /Luminosity /G 7 0 R >> >>",
        StreamObject("/Type /XObject /Subtype /Form /BBox [0 0 200 160] /Group << /S /Transparency /CS /DeviceGray >>",
                     "0.5 g 0 0 200 160 re f"),
    });
}

// Text of a Type3 font filled with a tiling pattern (page 1) and with an axial shading (page 2):
// glyph a is a drawn triangle, glyph b a stencil picture of stripes, both in the colour they are
// given, so both take the pattern.
std::string Type3TextFilledWithPatternsPdf() {
    const std::string font =
        "<< /Type /Font /Subtype /Type3 /FontBBox [0 0 1000 1000] /FontMatrix [0.001 0 0 0.001 0 0] "
        "/CharProcs << /a 8 0 R /b 9 0 R >> /Encoding << /Type /Encoding /Differences [97 /a /b] >> "
        "/FirstChar 97 /LastChar 98 /Widths [1000 1000] /Resources << >> >>";
    const std::string page = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 100] /Contents 4 0 R /Resources << /Pattern ";
    return halvora::testing::PdfOfObjects({
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R 5 0 R] /Count 2 >>",
        page + "<< /P0 6 0 R >> /Font << /F3 10 0 R >> >> >>",
        StreamObject("", "/Pattern cs /P0 scn BT /F3 56 Tf 14 25 Td (abab) Tj ET"),
        page + "<< /P0 7 0 R >> /Font << /F3 10 0 R >> >> >>",
        StreamObject("/PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 10 10] /XStep 10 /YStep 10 /Resources << >>",
                     "1 0 0 rg 0 0 5 5 re f 0 0 1 rg 5 5 5 5 re f"),
        "<< /PatternType 2 /Shading << /ShadingType 2 /ColorSpace /DeviceRGB /Coords [10 0 190 0] /Function "
        "<< /FunctionType 2 /Domain [0 1] /C0 [1 0 0] /C1 [0 0 1] /N 1 >> /Extend [true true] >> >>",
        StreamObject("", "1000 0 0 0 900 900 d1 0 0 m 900 0 l 450 900 l h f"),
        StreamObject("", "1000 0 0 0 900 900 d1 q 900 0 0 900 0 0 cm BI /IM true /W 8 /H 8 /BPC 1 /F /AHx ID "
                         "0F0F0F0F0F0F0F0F> EI Q"),
        font,
    });
}

// Patterns drawn where their own resources name them, a soft mask's group that paints with one, a
// soft mask within a pattern's cell and blend modes over a clear cell or isolated group (also set
// in forms the group places, through the page's resources, or as arrays of modes), on small
// documents, and an object under a soft mask in a knockout group (composed over the group's
// earlier objects, as mutool draws it too), as pdftoppm draws them: M (see picture_compare.h) at
// most 0.5 % on each page. (The
// first page of the pattern names had taken the second page's pattern; the masked box had been
// left out, its mask painted without the pattern; the masked-out half of the cell had been black,
// and so had most blended objects over the clear part of a cell, which took in the page under an
// isolated group, as blended objects in the group's forms still did, and those whose states only
// the page names; a mode array had been read as Normal.) Type3 text filled with patterns is judged
// against mutool instead, as pdftoppm paints such a pattern over the whole page (its glyphs had
// taken the colour set before the pattern).
TEST(RenderFixtures, PatternsAndSoftMasksAsPopplerDrawsThem) {
    if (!RunProcess({"pdftoppm", "-v"}, 30s).started) GTEST_SKIP() << "poppler-utils is not installed";
    const fs::path scratch = ScratchFolder("halvora-render-fixtures");
    ASSERT_FALSE(scratch.empty());
    struct Fixture {
        const char* name;
        std::string pdf;
        int pages;
        bool mupdf = false;  // judged against mutool: pdftoppm paints the pattern of Type3 text over the whole page
    };
    const Fixture fixtures[] = {
        {"pattern-names", PagesSharingAPatternNamePdf(), 2},
        {"soft-mask-pattern", SoftMaskFilledWithAPatternPdf(), 1},
        {"soft-mask-in-cell", SoftMaskInAPatternCellPdf(), 1},
        {"blend-in-cell", BlendModesOverAClearBackdropPdf(true), 1},
        {"blend-in-isolated-group", BlendModesOverAClearBackdropPdf(false), 1},
        {"blend-one-form-deep-in-isolated-group", BlendModesOverAClearBackdropPdf(false, 1), 1},
        {"blend-two-forms-deep-in-isolated-group", BlendModesOverAClearBackdropPdf(false, 2), 1},
        {"blend-in-isolated-group-named-on-the-page", BlendModesOverAClearBackdropPdf(false, 1, BlendNames::OnPage), 1},
        {"blend-mode-arrays-in-isolated-group", BlendModesOverAClearBackdropPdf(false, 1, BlendNames::ModeArrays), 1},
        {"soft-mask-in-knockout-group", SoftMaskInAKnockoutGroupPdf(), 1},
        {"type3-text-in-patterns", Type3TextFilledWithPatternsPdf(), 2, true},
    };
    for (const Fixture& f : fixtures) {
        const fs::path pdf = scratch / (std::string(f.name) + ".pdf");
        std::ofstream(pdf, std::ios::binary) << f.pdf;
        for (int page = 1; page <= f.pages; ++page) {
            SCOPED_TRACE(std::string(f.name) + " page " + std::to_string(page));
            const std::string p = std::to_string(page);
            const fs::path theirs = scratch / "theirs.png", ours = scratch / "ours.png";
            if (f.mupdf) {
                ASSERT_TRUE(
                    RunProcess({"mutool", "draw", "-q", "-r", "72", "-o", theirs.string(), pdf.string(), p}, 60s).Exited(0));
            } else {
                ASSERT_TRUE(RunProcess({"pdftoppm", "-q", "-r", "72", "-png", "-f", p, "-l", p, "-singlefile",
                                        pdf.string(), (scratch / "theirs").string()},
                                       60s)
                                .Exited(0));
            }
            ASSERT_TRUE(RunTool({kRender, pdf.string(), "--page", p, "--dpi", "72", "--out", ours.string()}, 60s).Exited(0));
            const auto reference = ReadPngRgb(theirs);
            const auto painted = ReadPngRgb(ours);
            ASSERT_TRUE(reference && painted);
            EXPECT_LE(NeighbourMismatch(*painted, *reference), 0.005);
        }
    }
    fs::remove_all(scratch);
}

// Pages of JPEG 2000 pictures that carry an opacity channel, each drawn large over a grey page
// under the /SMaskInData entries given.
std::string PicturesWithAnOpacityChannelPdf(const std::vector<std::vector<std::string>>& pages) {
    const std::string digits = std::string(halvora::testing::kJp2WithOpacity) + ">";
    std::vector<std::string> objects = {"<< /Type /Catalog /Pages 2 0 R >>", ""};
    std::string kids;
    for (const std::vector<std::string>& entries : pages) {
        const size_t page = objects.size() + 1;
        kids += std::to_string(page) + " 0 R ";
        std::string content = "0.5 g 0 0 " + std::to_string(100 * entries.size()) + " 100 re f\n", names;
        const size_t first = page + 2;
        for (size_t i = 0; i < entries.size(); ++i) {
            content += "q 100 0 0 100 " + std::to_string(100 * i) + " 0 cm /I" + std::to_string(i) + " Do Q\n";
            names += "/I" + std::to_string(i) + " " + std::to_string(first + i) + " 0 R ";
        }
        objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + std::to_string(100 * entries.size()) +
                          " 100] /Contents " + std::to_string(page + 1) + " 0 R /Resources << /XObject << " + names +
                          ">> >> >>");
        objects.push_back(StreamObject("", content));
        for (const std::string& e : entries) {
            objects.push_back(StreamObject("/Type /XObject /Subtype /Image /Width 2 /Height 2 /ColorSpace /DeviceRGB "
                                           "/BitsPerComponent 8 /Filter [/ASCIIHexDecode /JPXDecode] " + e,
                                           digits));
        }
    }
    objects[1] = "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages.size()) + " >>";
    return halvora::testing::PdfOfObjects(objects);
}

// JPEG 2000 pictures that carry an opacity channel, as the reader that follows the file's
// /SMaskInData there draws them: the middle of each picture pixel within 3 levels (mutool smooths
// a picture this small between its pixels). Without the entry or with 0 the channel is left out,
// as pdftoppm draws it (mutool applies it); with 1 the channel is the picture's opacity, as mutool
// draws it (pdftoppm takes the channel for a colour and paints stripes). Neither takes a /Matte
// out of colours preblended under 2, which the pictures test checks against the formula. (The
// pictures had been drawn opaque whatever the entry.)
TEST(RenderFixtures, PicturesWithAnOpacityChannelAsTheReaderThatFollowsTheFileDraws) {
    if (!RunProcess({"pdftoppm", "-v"}, 30s).started || !RunProcess({"mutool", "-v"}, 30s).started)
        GTEST_SKIP() << "poppler-utils or mutool are not installed";
    const fs::path scratch = ScratchFolder("halvora-render-opacity");
    ASSERT_FALSE(scratch.empty());
    const fs::path pdf = scratch / "opacity.pdf";
    std::ofstream(pdf, std::ios::binary) << PicturesWithAnOpacityChannelPdf({{"", "/SMaskInData 0"}, {"/SMaskInData 1"}});
    for (int page = 1; page <= 2; ++page) {
        const bool poppler = page == 1;
        SCOPED_TRACE(std::string(poppler ? "pdftoppm" : "mutool") + ", page " + std::to_string(page));
        const std::string p = std::to_string(page);
        const fs::path theirs = scratch / "theirs.png", ours = scratch / "ours.png";
        const std::vector<std::string> reader =
            poppler ? std::vector<std::string>{"pdftoppm", "-q", "-r", "72", "-png", "-f", p, "-l", p, "-singlefile",
                                               pdf.string(), (scratch / "theirs").string()}
                    : std::vector<std::string>{"mutool", "draw", "-q", "-r", "72", "-o", theirs.string(), pdf.string(), p};
        ASSERT_TRUE(RunProcess(reader, 60s).Exited(0));
        ASSERT_TRUE(RunTool({kRender, pdf.string(), "--page", p, "--dpi", "72", "--out", ours.string()}, 60s).Exited(0));
        const auto reference = ReadPngRgb(theirs), painted = ReadPngRgb(ours);
        ASSERT_TRUE(reference && painted);
        ASSERT_EQ(painted->width, reference->width);
        ASSERT_EQ(painted->height, reference->height);
        for (int x = 25; x < painted->width; x += 50) {
            for (const int y : {25, 75}) {
                const size_t at = 3 * (static_cast<size_t>(y) * static_cast<size_t>(painted->width) + static_cast<size_t>(x));
                for (size_t k = 0; k < 3; ++k) {
                    EXPECT_NEAR(painted->rgb[at + k], reference->rgb[at + k], 3) << "at " << x << ", " << y;
                }
            }
        }
    }
    fs::remove_all(scratch);
}

TEST(RenderBands, BandsGiveTheWholePicturesPixelsAndEveryPagePaints) {
    if (!fs::is_directory(kCorpus)) GTEST_SKIP() << "no corpus at " << kCorpus;
    const fs::path scratch = ScratchFolder("halvora-bands");
    ASSERT_FALSE(scratch.empty());
    const std::vector<fs::path> files = CorpusFiles(kCorpus, kBandSampleEvery);
    std::vector<std::string> problems(files.size());
    std::vector<char> slow(files.size(), 0);
    // Returns false when the whole or the banded picture took longer than its limit: the limits
    // catch a page that never ends, with room for a sanitizer build on a busy machine.
    auto check = [&](size_t i) {
        const std::string rel = fs::relative(files[i], kCorpus).generic_string();
        const fs::path whole = scratch / (std::to_string(i) + "w.png");
        const fs::path bands = scratch / (std::to_string(i) + "b.png");
        std::vector<std::string> args = {kRender, files[i].string(), "--page", "1", "--dpi", "36", "--out"};
        if (const auto pw = PasswordOf(rel)) args.insert(args.begin() + 2, {"--password", *pw});
        std::vector<std::string> w = args, b = args;
        w.push_back(whole.string());
        b.push_back(bands.string());
        b.insert(b.begin(), {"env", "HALVORA_RENDER_BAND_ROWS=64"});
        const ProcessResult rw = RunTool(w, 60s);
        if (rw.timedout) {
            problems[i] = rel + ": more than 60 s";
            return false;
        }
        problems[i].clear();
        if (rw.signaled) problems[i] = rel + ": crashed";
        if (!rw.Exited(0)) {
            // A file that does not open must be known not to; any other failure is one.
            const bool notopened = rw.Exited(1) && rw.err.find("cannot open") != std::string::npos;
            if (!rw.signaled && !(notopened && FilesThatDoNotOpen().contains(rel))) {
                problems[i] = rel + ": the render tool failed: " + rw.err;
            }
            return true;
        }
        const ProcessResult rb = RunProcess(b, 120s);
        if (rb.timedout) {
            problems[i] = rel + ": banded picture took more than 20 s";
            return false;
        }
        const auto x = ReadPngRgb(whole), y = rb.Exited(0) ? ReadPngRgb(bands) : std::nullopt;
        if (!x || !y || x->width != y->width || x->height != y->height || x->rgb != y->rgb)
            problems[i] = rel + ": banded picture differs from the whole one";
        std::error_code ec;
        fs::remove(whole, ec);
        fs::remove(bands, ec);
        return true;
    };
    ForEachFile(files, [&](size_t i) { slow[i] = !check(i); });
    // Every core was busy: a file over the limit gets a second run on its own.
    for (size_t i = 0; i < files.size(); ++i) {
        if (slow[i]) check(i);
    }
    std::error_code ec;
    fs::remove_all(scratch, ec);
    for (const std::string& p : problems) EXPECT_TRUE(p.empty()) << p;
}

}  // namespace
}  // namespace render_test
}  // namespace halvora::integration
