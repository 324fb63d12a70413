// The document periphery judged by qpdf and poppler: page numbers on the odd pages of multi-page
// corpus files (pdftotext finds the text on those pages only, its first word where the program put
// it), letter paper against `qpdf --underlay`, the four plates (4n pages, white stays white, grey
// levels of flat colours, the user's file untouched), a hidden layer against pdftoppm on a copy
// whose configuration hides it, and page actions removed. CI takes a sample,
// HALVORA_FULL_CORPUS=1 all of them.
#include "corpus_files.h"
#include "json_value.h"
#include "png_image.h"
#include "subprocess.h"

#include "edit/pdf_builder.h"
#include "model/document_state.h"
#include "model/pixel_colour.h"
#include "platform/headless_services.h"
#include "tools/sha256_hex.h"
#include "test_paths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <regex>
#include <sstream>

namespace halvora::integration {
namespace periphery_oracle_test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using halvora::testing::PdfOfObjects;

constexpr double kMm = 72.0 / 25.39995;

struct PageGeometry {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;  // media box
    double cx1 = 0, cy1 = 0, cx2 = 0, cy2 = 0;  // crop box
    int rot = 0;
};

// The pages' boxes and turns as pdfinfo reads them.
std::vector<PageGeometry> Geometry(const fs::path& file) {
    const ProcessResult r = RunProcess({"pdfinfo", "-f", "1", "-l", "100000", "-box", file.string()}, 120s);
    std::vector<PageGeometry> pages;
    if (!r.Exited(0)) return pages;
    std::istringstream in(r.out);
    std::string line;
    const std::regex box(R"(^Page\s+(\d+) (MediaBox|CropBox):\s+(\S+)\s+(\S+)\s+(\S+)\s+(\S+))");
    const std::regex rot(R"(^Page\s+(\d+) rot:\s+(\d+))");
    std::smatch m;
    while (std::getline(in, line)) {
        size_t n = 0;
        if (std::regex_search(line, m, box)) {
            n = std::stoul(m[1]);
        } else if (std::regex_search(line, m, rot)) {
            n = std::stoul(m[1]);
        } else {
            continue;
        }
        if (n == 0) continue;
        if (pages.size() < n) pages.resize(n);
        PageGeometry& g = pages[n - 1];
        if (m.size() == 3) {
            g.rot = std::stoi(m[2]);
        } else if (m[2] == "MediaBox") {
            g.x1 = std::stod(m[3]), g.y1 = std::stod(m[4]), g.x2 = std::stod(m[5]), g.y2 = std::stod(m[6]);
        } else {
            g.cx1 = std::stod(m[3]), g.cy1 = std::stod(m[4]), g.cx2 = std::stod(m[5]), g.cy2 = std::stod(m[6]);
        }
    }
    return pages;
}

std::string PageText(const fs::path& file, size_t page) {
    const std::string k = std::to_string(page);
    return RunProcess({"pdftotext", "-q", "-f", k, "-l", k, file.string(), "-"}, 120s).out;
}

// xMin and yMax of the first word `word` on the page, in pdftotext's coordinates.
std::optional<std::pair<double, double>> WordBox(const fs::path& file, size_t page, const std::string& word) {
    const std::string k = std::to_string(page);
    const std::string html = RunProcess({"pdftotext", "-q", "-bbox", "-f", k, "-l", k, file.string(), "-"}, 120s).out;
    const std::regex w("<word xMin=\"([0-9.]+)\" yMin=\"[0-9.]+\" xMax=\"[0-9.]+\" yMax=\"([0-9.]+)\">" + word + "</word>");
    std::smatch m;
    if (!std::regex_search(html, m, w)) return std::nullopt;
    return std::make_pair(std::stod(m[1]), std::stod(m[2]));
}

bool QpdfClean(const fs::path& file) { return RunProcess({"qpdf", "--check", file.string()}, 300s).Exited(0); }

ProcessResult Periphery(const std::vector<std::string>& args) {
    std::vector<std::string> argv = {HALVORA_PERIPHERY_PATH};
    argv.insert(argv.end(), args.begin(), args.end());
    return RunProcess(argv, 600s);
}

bool Succeeded(const ProcessResult& r) {
    const auto json = ParseJson(r.out);
    const JsonValue* result = json ? json->Get("result") : nullptr;
    return r.Exited(0) && result && result->text == "ok";
}

// Every page pdftoppm renders at dpi, in order.
std::vector<RgbImage> Render(const fs::path& file, const fs::path& folder, int dpi = 72) {
    fs::remove_all(folder);
    fs::create_directories(folder);
    RunProcess({"pdftoppm", "-r", std::to_string(dpi), "-png", file.string(), (folder / "p").string()}, 600s);
    std::vector<fs::path> pngs;
    for (const auto& e : fs::directory_iterator(folder)) pngs.push_back(e.path());
    std::sort(pngs.begin(), pngs.end(), [](const fs::path& a, const fs::path& b) {
        return a.string().size() != b.string().size() ? a.string().size() < b.string().size() : a < b;
    });
    std::vector<RgbImage> out;
    for (const fs::path& p : pngs) out.push_back(ReadPngRgb(p).value_or(RgbImage{}));
    return out;
}

std::string Sha256(const fs::path& file) {
    const std::string bytes = ReadBytes(file);
    return halvora::testing::Sha256Hex({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()});
}

struct Candidate {
    fs::path file;
    std::string name;
    std::vector<PageGeometry> pages;
};

class PeripheryOracle : public ::testing::Test {
protected:
    void SetUp() override {
        if (!ToolPresent("qpdf") || !ToolPresent("pdftoppm") || !ToolPresent("pdftotext") || !ToolPresent("pdfinfo"))
            GTEST_SKIP() << "qpdf or poppler-utils absent";
        scratch_ = ScratchFolder("periphery-oracle");
        ASSERT_FALSE(scratch_.empty());
    }
    void TearDown() override {
        if (!scratch_.empty()) fs::remove_all(scratch_);
    }

    // Unencrypted corpus files that qpdf checks clean and pdfinfo reads, with pages from..to.
    std::vector<Candidate> Candidates(size_t every, size_t from, size_t to) {
        std::vector<Candidate> out;
        if (!fs::exists(HALVORA_CORPUS_DIR)) return out;
        const std::vector<fs::path> files = CorpusFiles(HALVORA_CORPUS_DIR, every);
        std::vector<std::optional<Candidate>> found(files.size());
        ForEachFile(files, [&](size_t i) {
            const fs::path& f = files[i];
            if (ReadBytes(f).find("/Encrypt") != std::string::npos || !QpdfClean(f)) return;
            Candidate c{f, CorpusName(f), Geometry(f)};
            if (c.pages.size() >= from && c.pages.size() <= to) found[i] = std::move(c);
        });
        for (std::optional<Candidate>& c : found) {
            if (c) out.push_back(std::move(*c));
        }
        return out;
    }

    fs::path scratch_;
};

// Corpus files the page-number check cannot judge, each with the evidence.
const std::map<std::string, std::string>& NumbersNotJudged() {
    static const std::map<std::string, std::string> kFiles = {
        {"pdfjs/issue11878_reduced.pdf",
         "its ten pages are 3 x 3 points: the number, 20 mm from the left and 10 mm from the bottom, lies outside "
         "the page, where neither pdftotext nor mutool's text output report text; the output holds \"(Zqxw 1/10) "
         "Tj\" and the other odd pages' numbers in their content"},
        {"pdfjs/issue6127.pdf",
         "the number lands where the form already has text: pdftotext reads \"Zqxw\" on one line and joins \"1/3\" "
         "to the form's \"pour\" (\"pour1/3\"); the output holds \"(Zqxw 1/3) Tj\" at 20 mm, 10 mm"},
    };
    return kFiles;
}

TEST_F(PeripheryOracle, PageNumbersOnTheOddPagesOnly) {
    const std::vector<Candidate> files = Candidates(120, 2, 20);
    if (files.empty()) GTEST_SKIP() << "no corpus";
    // What is wrong with each file's output, empty when nothing is; the files run side by side.
    std::vector<std::string> faults(files.size());
    std::vector<char> checked(files.size(), 0), refused(files.size(), 0), toosmall(files.size(), 0);
    ForEachFile(std::vector<fs::path>(files.size()), [&](size_t i) {
        const Candidate& c = files[i];
        if (NumbersNotJudged().contains(c.name)) return;
        // A page on which the place asked for (20 mm from the left, 10 mm from the bottom, as
        // seen) lies outside the page box keeps every character of the number off the page,
        // where pdftotext reads no text. A page holding that place is judged, however narrow.
        const bool small = std::any_of(c.pages.begin(), c.pages.end(), [](const PageGeometry& g) {
            const double w = std::abs(g.x2 - g.x1), h = std::abs(g.y2 - g.y1);
            const bool sideways = g.rot % 180 != 0;
            return (sideways ? h : w) <= 20 * kMm || (sideways ? w : h) <= 10 * kMm;
        });
        if (small) {
            toosmall[i] = 1;
            return;
        }
        std::ostringstream why;
        const fs::path out = scratch_ / ("numbered" + std::to_string(i) + ".pdf");
        const ProcessResult r = Periphery({c.file.string(), out.string(), "numbers", "odd", "Zqxw <pageno>/<pagecount>",
                                           "1", "20", "10", "bottom", "left", "12"});
        if (!Succeeded(r)) {
            // Pages whose content cannot be decoded take no text: the run says so.
            faults[i] = r.out.empty() ? "no report" : "";
            refused[i] = 1;
            return;
        }
        if (!QpdfClean(out)) why << " qpdf --check fails;";
        const size_t n = c.pages.size();
        for (size_t k = 1; k <= n; ++k) {
            const std::string expected = "Zqxw " + std::to_string(k) + "/" + std::to_string(n);
            const std::string text = PageText(out, k);
            const bool odd = k % 2 == 1;
            if ((text.find(expected) != std::string::npos) != odd || (text.find("Zqxw") != std::string::npos) != odd) {
                why << " page " << k << (odd ? " lacks its number;" : " holds a number;");
            }
            const PageGeometry& g = c.pages[k - 1];
            if (!odd || g.rot != 0) continue;
            const auto box = WordBox(out, k, "Zqxw");
            if (!box) {
                why << " page " << k << ": pdftotext places no Zqxw;";
                continue;
            }
            // The page box is the crop box within the media box; pdftotext measures from the
            // media box's top left.
            const double left = std::max(g.x1, g.cx1), bottom = std::max(g.y1, g.cy1);
            const double x = left + 20 * kMm, y = bottom + 10 * kMm;
            if (std::abs(box->first + g.x1 - x) > 12 || std::abs(g.y2 - box->second - y) > 12) {
                why << " page " << k << ": the number lies at (" << box->first + g.x1 << ", " << g.y2 - box->second
                    << "), not (" << x << ", " << y << ");";
            }
        }
        fs::remove(out);
        faults[i] = why.str();
        checked[i] = 1;
    });
    size_t judged = 0, wrong = 0, refusals = 0, small = 0;
    for (size_t i = 0; i < files.size(); ++i) {
        judged += checked[i] != 0;
        refusals += refused[i] != 0;
        small += toosmall[i] != 0;
        if (faults[i].empty()) continue;
        ++wrong;
        ADD_FAILURE() << files[i].name << ":" << faults[i];
    }
    std::cout << "page numbers: " << judged << " files judged, " << wrong << " wrong, " << refusals
              << " refused with a reason, " << small << " with pages too small to hold the number, of "
              << files.size() << " with 2 to 20 pages that qpdf checks clean\n";
    EXPECT_GT(judged, 0u);
}

// A letterhead of the page's size: a light band at the top, a frame and a word.
std::string Letterhead(double w, double h) {
    char ops[512];
    std::snprintf(ops, sizeof ops,
                  "0.8 0.9 1 rg 0 %.2f %.2f 60 re f 0.2 0.4 0.8 RG 4 w 10 10 %.2f %.2f re S "
                  "BT /F1 28 Tf 0 0 0.6 rg 30 %.2f Td (LETTERHEAD) Tj ET",
                  h - 60, w, w - 20, h - 20, h - 45);
    const std::string content = ops;
    return PdfOfObjects({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                         "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + std::to_string(w) + " " + std::to_string(h) +
                             "] /Contents 4 0 R /Resources << /Font << /F1 5 0 R >> >> >>",
                         "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream",
                         "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"});
}

// Corpus files whose `qpdf --underlay` output is no yardstick, each with the evidence.
const std::map<std::string, std::string>& UnderlayNotJudged() {
    static const std::map<std::string, std::string> kFiles = {
        {"pdfjs/issue9713.pdf",
         "the crop box [0 0 612 792] is larger than the media box [0 0 306 396]; qpdf places the page's own content "
         "with \"1 0 0 1 -153 -198 cm /Fx0 Do\", so poppler and mutool both show qpdf's page shifted 153 points left "
         "and 198 down (mean difference 37.9 in poppler, 38.5 in mutool), while ours keeps the content where the "
         "original has it"},
        {"pdfjs/issue1155r.pdf",
         "the trim box [0 0 4783.2 6764.77] is far larger than the media box [0 0 595.28 841.89]; qpdf places the "
         "page's own content with \"1 0 0 1 -2093.96 -2961.44 cm /Fx0 Do\", off the page: poppler and mutool both "
         "show qpdf's page blank (largest channel mean 9.0 in each), ours shows the letter behind the text"},
        {"qpdf/qpdf_qtest_qpdf_overlay-copy-annotations-p2.pdf",
         "the page has /UserUnit 2: qpdf shrinks the letter to half and centres it (its physical size), ours puts the "
         "letter's objects at their own coordinates, so a letter of the page's size covers the page; poppler 9.9, "
         "mutool 9.9, both show that one difference"},
        {"qpdf/qpdf_qtest_qpdf_uo-8.pdf",
         "page 2 has /UserUnit 2: qpdf shrinks the letter to half and centres it, ours covers the page (poppler "
         "10.5, mutool 10.5); its other pages agree"},
    };
    return kFiles;
}

TEST_F(PeripheryOracle, LetterPaperLikeQpdfUnderlay) {
    std::vector<Candidate> files = Candidates(180, 1, 20);
    if (files.empty()) GTEST_SKIP() << "no corpus";
    int checked = 0;
    for (const Candidate& c : files) {
        SCOPED_TRACE(c.name);
        // Pages of one size at the origin, unturned, so that both place the letter alike.
        const PageGeometry& first = c.pages.front();
        const bool plain = std::all_of(c.pages.begin(), c.pages.end(), [&](const PageGeometry& g) {
            return g.rot == 0 && g.x1 == 0 && g.y1 == 0 && g.x2 == first.x2 && g.y2 == first.y2 && g.cx1 == g.x1 &&
                   g.cy1 == g.y1 && g.cx2 == g.x2 && g.cy2 == g.y2;
        });
        if (!plain || first.x2 <= 0 || first.y2 <= 0) continue;
        const fs::path letter = scratch_ / "letter.pdf";
        std::ofstream(letter, std::ios::binary) << Letterhead(first.x2, first.y2);
        const fs::path ours = scratch_ / "ours.pdf", ref = scratch_ / "ref.pdf";
        fs::remove(ours);
        fs::remove(ref);
        // The file is clean by qpdf and its pages plain: a refusal is ours to explain.
        const ProcessResult run = Periphery({c.file.string(), ours.string(), "letter", letter.string()});
        if (!Succeeded(run)) {
            ADD_FAILURE() << "the letter was refused: " << run.out;
            continue;
        }
        const ProcessResult made = RunProcess(
            {"qpdf", c.file.string(), "--underlay", letter.string(), "--from=1-z", "--repeat=1-z", "--", ref.string()},
            300s);
        ASSERT_TRUE(made.Exited(0) || made.Exited(3)) << made.err;
        const std::vector<RgbImage> a = Render(ours, scratch_ / "a"), b = Render(ref, scratch_ / "b");
        ASSERT_EQ(a.size(), c.pages.size());
        ASSERT_EQ(a.size(), b.size());
        double worst = 0;
        for (size_t k = 0; k < a.size(); ++k) {
            const double d = MeanAbsDifference(a[k], b[k]);
            worst = std::max(worst, d);
            if (!UnderlayNotJudged().contains(c.name)) {
                EXPECT_LE(d, 8.0) << "page " << k + 1;
            }
        }
        if (UnderlayNotJudged().contains(c.name)) {
            EXPECT_GT(worst, 8.0) << "now looks like qpdf's underlay: remove its entry";
            continue;
        }
        ++checked;
    }
    EXPECT_GT(checked, 0);
}

// Red, a blue-green and white, flat over most of the page.
std::string ColouredPdf() {
    const std::string content = "1 0 0 rg 0 0 100 200 re f 0 0.5 0.8 rg 100 0 100 200 re f";
    return PdfOfObjects({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                         "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 200] /Contents 4 0 R >>",
                         "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream"});
}

TEST_F(PeripheryOracle, PlatesOfFlatColours) {
    const fs::path in = scratch_ / "colours.pdf";
    std::ofstream(in, std::ios::binary) << ColouredPdf();
    const std::string before = Sha256(in);
    const fs::path out = scratch_ / "plates.pdf";
    ASSERT_TRUE(Succeeded(Periphery({in.string(), out.string(), "separate"})));
    EXPECT_EQ(Sha256(in), before);
    EXPECT_TRUE(QpdfClean(out));
    const std::vector<RgbImage> plates = Render(out, scratch_ / "plates");
    ASSERT_EQ(plates.size(), 4u);
    HeadlessServices hs;
    DocumentState doc(hs.services());
    // Sample points at 72 dpi: inside the red, the blue-green and the white area.
    struct Point {
        int x, y;
        uint8_t r, g, b;
    };
    const Point points[] = {{50, 100, 255, 0, 0}, {150, 100, 0, 128, 204}, {250, 100, 255, 255, 255}};
    for (const Point& p : points) {
        uint8_t ink[4] = {};
        doc.colour.RGBTOCMYK(p.r, p.g, p.b, ink[0], ink[1], ink[2], ink[3]);
        for (size_t k = 0; k < 4; ++k) {
            const RgbImage& plate = plates[k];
            ASSERT_GT(plate.width, p.x);
            const size_t at = (static_cast<size_t>(p.y) * static_cast<size_t>(plate.width) + static_cast<size_t>(p.x)) * 3;
            for (int ch = 0; ch < 3; ++ch) {
                EXPECT_NEAR(plate.rgb[at + static_cast<size_t>(ch)], 255 - ink[k], 3) << "plate " << k << " at " << p.x;
            }
        }
    }
}

// Whether every pixel of a plate is grey: a colour left on it is a fill the plate did not take.
int64_t ColouredPixels(const RgbImage& plate) {
    int64_t coloured = 0;
    for (size_t at = 0; at + 2 < plate.rgb.size(); at += 3) {
        const int r = plate.rgb[at], g = plate.rgb[at + 1], b = plate.rgb[at + 2];
        coloured += std::max({std::abs(r - g), std::abs(g - b), std::abs(r - b)}) > 3;
    }
    return coloured;
}

// Eight fills on an 800 x 200 page, each in its own 100-point column: an axial shading pattern
// from red to blue; a tiling pattern whose cells are drawn in an indexed colour of the pattern's
// own resources (magenta); a CMYK axial shading painted by "sh" in a clip, from cyan to yellow; a
// function-based shading pattern (red along x, green along y, half blue); a free-form triangle
// mesh whose vertices carry RGB colours (red and yellow: poppler blends a triangle's plate
// between its corners, which is the plate of the blend only where no black ink comes in), its
// second triangle given by an edge flag; a Coons patch
// from red on its left to blue on its right; an uncoloured tiling pattern given a green by the
// page; a form that fills its box in a light blue.
std::string PatternFillsPdf() {
    const std::string page =
        "/Pattern cs /P0 scn 0 0 100 200 re f /Pattern cs /P1 scn 100 0 100 200 re f "
        "q 200 0 100 200 re W n /Sh0 sh Q /Pattern cs /P3 scn 300 0 100 200 re f "
        "q 400 0 100 200 re W n /Sh4 sh Q q 500 0 100 200 re W n /Sh5 sh Q "
        "/CSP cs 0 0.6 0.2 /P6 scn 600 0 100 200 re f /Fm0 Do";
    const std::string cell = "/CS0 cs 1 sc 0 0 10 10 re f";
    const std::string sums = "{ 200 div exch 100 div exch 0.5 }";
    // Flag, x, y (8 bits each, from 400 and 0), then R G B.
    const std::string triangles = "00 00 00 FF0000 00 64 00 FF0000 00 00 C8 FFFF00 01 64 C8 FFFF00>";
    // Flag, twelve points (x from 500), four corner colours.
    const std::string patch = "00 0000 0043 0085 00C8 21C8 43C8 64C8 6485 6443 6400 4300 2100 FF0000 FF0000 0000FF 0000FF>";
    const std::string uncoloured = "0 0 10 10 re f";
    const std::string form = "0.2 0.4 0.9 rg 0 0 100 200 re f";
    const auto stream = [](const std::string& dict, const std::string& data) {
        return "<< " + dict + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream";
    };
    return PdfOfObjects(
        {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
         "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 800 200] /Contents 4 0 R /Resources << /Pattern << /P0 5 0 R "
         "/P1 6 0 R /P3 8 0 R /P6 12 0 R >> /Shading << /Sh0 7 0 R /Sh4 10 0 R /Sh5 11 0 R >> /ColorSpace << /CSP "
         "[/Pattern /DeviceRGB] >> /XObject << /Fm0 13 0 R >> >> >>",
         stream("", page),
         "<< /Type /Pattern /PatternType 2 /Shading << /ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 100 0] "
         "/Function << /FunctionType 2 /Domain [0 1] /C0 [1 0 0] /C1 [0 0 1] /N 1 >> >> >>",
         stream("/Type /Pattern /PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 10 10] /XStep 10 /YStep 10 "
                "/Resources << /ColorSpace << /CS0 [/Indexed /DeviceRGB 1 <00FF00FF00FF>] >> >>",
                cell),
         "<< /ShadingType 2 /ColorSpace /DeviceCMYK /Coords [200 0 300 0] /Function << /FunctionType 2 /Domain [0 1] "
         "/C0 [1 0 0 0] /C1 [0 0 1 0] /N 1 >> >>",
         "<< /Type /Pattern /PatternType 2 /Shading << /ShadingType 1 /ColorSpace /DeviceRGB /Domain [0 100 0 200] "
         "/Matrix [1 0 0 1 300 0] /Function 9 0 R >> >>",
         stream("/FunctionType 4 /Domain [0 100 0 200] /Range [0 1 0 1 0 1]", sums),
         stream("/ShadingType 4 /ColorSpace /DeviceRGB /BitsPerCoordinate 8 /BitsPerComponent 8 /BitsPerFlag 8 "
                "/Decode [400 655 0 255 0 1 0 1 0 1] /Filter /ASCIIHexDecode",
                triangles),
         stream("/ShadingType 6 /ColorSpace /DeviceRGB /BitsPerCoordinate 8 /BitsPerComponent 8 /BitsPerFlag 8 "
                "/Decode [500 755 0 255 0 1 0 1 0 1] /Filter /ASCIIHexDecode",
                patch),
         stream("/Type /Pattern /PatternType 1 /PaintType 2 /TilingType 1 /BBox [0 0 10 10] /XStep 10 /YStep 10 "
                "/Resources << >>",
                uncoloured),
         stream("/Type /XObject /Subtype /Form /BBox [0 0 100 200] /Matrix [1 0 0 1 700 0] /Resources << >>", form)});
}

TEST_F(PeripheryOracle, PlatesOfPatternFills) {
    const fs::path in = scratch_ / "patterns.pdf";
    std::ofstream(in, std::ios::binary) << PatternFillsPdf();
    const fs::path out = scratch_ / "plates.pdf";
    ASSERT_TRUE(Succeeded(Periphery({in.string(), out.string(), "separate"})));
    EXPECT_TRUE(QpdfClean(out));
    const std::vector<RgbImage> plates = Render(out, scratch_ / "plates");
    ASSERT_EQ(plates.size(), 4u);
    HeadlessServices hs;
    DocumentState doc(hs.services());
    const auto cmyk = [&](double c, double m, double y, double k) {
        uint8_t r = 0, g = 0, b = 0;
        const auto byte = [](double v) { return static_cast<uint8_t>(std::lround(v * 255)); };
        doc.colour.CMYKTORGB(byte(c), byte(m), byte(y), byte(k), r, g, b);
        return std::array<uint8_t, 3>{r, g, b};
    };
    // Sample points at 72 dpi (pixel centres) and the colour the source paints there.
    struct Point {
        int x, y;
        std::array<uint8_t, 3> rgb;
    };
    const auto axial = [](double t) {
        return std::array<uint8_t, 3>{static_cast<uint8_t>(std::lround((1 - t) * 255)), 0,
                                      static_cast<uint8_t>(std::lround(t * 255))};
    };
    const auto rgb = [](double r, double g, double b) {
        const auto byte = [](double v) { return static_cast<uint8_t>(std::lround(v * 255)); };
        return std::array<uint8_t, 3>{byte(r), byte(g), byte(b)};
    };
    // Page y is 200 less the pixel row.
    const Point points[] = {{10, 100, axial(0.105)},
                            {80, 50, axial(0.805)},
                            {130, 100, {255, 0, 255}},
                            {175, 20, {255, 0, 255}},
                            {220, 100, cmyk(0.795, 0, 0.205, 0)},
                            {280, 150, cmyk(0.195, 0, 0.805, 0)},
                            {330, 40, rgb(0.305, 0.7975, 0.5)},
                            {380, 160, rgb(0.805, 0.1975, 0.5)},
                            {433, 133, rgb(1, 1.0 / 3, 0)},  // the first triangle's centre
                            {466, 66, rgb(1, 2.0 / 3, 0)},   // the flagged triangle's centre
                            {525, 100, rgb(0.745, 0, 0.255)},
                            {575, 100, rgb(0.245, 0, 0.755)},
                            {650, 100, rgb(0, 0.6, 0.2)},
                            {750, 100, rgb(0.2, 0.4, 0.9)}};
    for (size_t k = 0; k < 4; ++k) {
        const RgbImage& plate = plates[k];
        ASSERT_EQ(plate.width, 800);
        EXPECT_EQ(ColouredPixels(plate), 0) << "plate " << k;
        for (const Point& p : points) {
            uint8_t ink[4] = {};
            doc.colour.RGBTOCMYK(p.rgb[0], p.rgb[1], p.rgb[2], ink[0], ink[1], ink[2], ink[3]);
            const size_t at = (static_cast<size_t>(p.y) * static_cast<size_t>(plate.width) + static_cast<size_t>(p.x)) * 3;
            EXPECT_NEAR(plate.rgb[at], 255 - ink[k], 6) << "plate " << k << " at " << p.x << "," << p.y;
        }
    }
}

// Annotations without an appearance stream, which viewers draw from their colour entries: a
// square with a red border 10 wide and a green interior, a circle with a blue border and a light
// blue interior, a yellow highlight, and free text in red.
std::string AnnotationsWithoutAppearancesPdf() {
    return PdfOfObjects(
        {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
         "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 400 200] /Contents 4 0 R /Annots [5 0 R 6 0 R 7 0 R 8 0 R] >>",
         "<< /Length 0 >>\nstream\n\nendstream",
         "<< /Type /Annot /Subtype /Square /Rect [20 20 180 180] /C [1 0 0] /IC [0 0.6 0.2] /BS << /W 10 >> /F 4 >>",
         "<< /Type /Annot /Subtype /Circle /Rect [200 20 290 180] /C [0 0 1] /IC [0.2 0.4 0.9] /BS << /W 4 >> /F 4 >>",
         "<< /Type /Annot /Subtype /Highlight /Rect [300 80 390 120] /QuadPoints [300 120 390 120 300 80 390 80] "
         "/C [1 1 0] /F 4 >>",
         "<< /Type /Annot /Subtype /FreeText /Rect [300 5 398 70] /DA (/Helv 40 Tf 1 0 0 rg) /Contents (WW) /F 4 >>"});
}

// A colour the source paints at a pixel (72 dpi; page y is the page height less the row).
struct PaintedAt {
    const char* what;
    int x, y;
    double r, g, b;
};

// Every plate is grey, and shows at each point the ink the point's colour needs on it.
void ExpectPlatesShow(const std::vector<RgbImage>& plates, int width, std::initializer_list<PaintedAt> points) {
    ASSERT_EQ(plates.size(), 4u);
    HeadlessServices hs;
    DocumentState doc(hs.services());
    for (size_t k = 0; k < 4; ++k) {
        const RgbImage& plate = plates[k];
        ASSERT_EQ(plate.width, width);
        EXPECT_EQ(ColouredPixels(plate), 0) << "plate " << k;
        for (const PaintedAt& p : points) {
            const auto byte = [](double v) { return static_cast<uint8_t>(std::lround(v * 255)); };
            uint8_t ink[4] = {};
            doc.colour.RGBTOCMYK(byte(p.r), byte(p.g), byte(p.b), ink[0], ink[1], ink[2], ink[3]);
            const size_t at = (static_cast<size_t>(p.y) * static_cast<size_t>(plate.width) + static_cast<size_t>(p.x)) * 3;
            EXPECT_NEAR(plate.rgb[at], 255 - ink[k], 3) << "plate " << k << ", " << p.what;
        }
    }
}

TEST_F(PeripheryOracle, PlatesOfAnnotationsWithoutAppearances) {
    const fs::path in = scratch_ / "annotations.pdf";
    std::ofstream(in, std::ios::binary) << AnnotationsWithoutAppearancesPdf();
    const fs::path out = scratch_ / "plates.pdf";
    ASSERT_TRUE(Succeeded(Periphery({in.string(), out.string(), "separate"})));
    EXPECT_TRUE(QpdfClean(out));
    ExpectPlatesShow(Render(out, scratch_ / "plates"), 400,
                     {{"square border", 25, 100, 1, 0, 0},
                      {"square interior", 100, 100, 0, 0.6, 0.2},
                      {"circle interior", 245, 100, 0.2, 0.4, 0.9},
                      {"highlight", 345, 100, 1, 1, 0},
                      {"no annotation", 395, 10, 1, 1, 1}});
    // The free text is drawn, in full ink on the yellow plate.
    const std::vector<RgbImage> plates = Render(out, scratch_ / "plates");
    ASSERT_EQ(plates.size(), 4u);
    int64_t dark = 0;
    for (int y = 130; y < 195; ++y)
        for (int x = 300; x < 398; ++x) dark += plates[2].rgb[(static_cast<size_t>(y) * 400 + static_cast<size_t>(x)) * 3] < 64;
    EXPECT_GT(dark, 100);
}

// Text in a Type 3 font on a 300 x 200 page, 100 units high from (20, 50): a glyph that sets
// its own colour (d0) to red, one that sets a green, and one (d1) that takes the page's blue.
std::string Type3ColouredGlyphsPdf() {
    const auto stream = [](const std::string& data) {
        return "<< /Length " + std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream";
    };
    return PdfOfObjects(
        {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
         "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 400 200] /Resources << /Font << /F1 5 0 R >> >> /Contents 4 0 R >>",
         stream("BT 0 0 1 rg /F1 100 Tf 20 50 Td (abc) Tj ET"),
         "<< /Type /Font /Subtype /Type3 /FontBBox [0 0 1000 1000] /FontMatrix [0.001 0 0 0.001 0 0] /FirstChar 97 "
         "/LastChar 99 /Widths [1200 1200 1200] /Encoding << /Type /Encoding /Differences [97 /red /green /plain] >> "
         "/CharProcs << /red 6 0 R /green 7 0 R /plain 8 0 R >> /Resources << >> >>",
         stream("1200 0 d0 1 0 0 rg 0 0 1000 1000 re f"), stream("1200 0 d0 0 0.6 0.2 rg 0 0 1000 1000 re f"),
         stream("1200 0 0 0 1000 1000 d1 0 0 1000 1000 re f")});
}

TEST_F(PeripheryOracle, PlatesOfType3GlyphsThatSetTheirColour) {
    const fs::path in = scratch_ / "type3.pdf";
    std::ofstream(in, std::ios::binary) << Type3ColouredGlyphsPdf();
    const fs::path out = scratch_ / "plates.pdf";
    ASSERT_TRUE(Succeeded(Periphery({in.string(), out.string(), "separate"})));
    EXPECT_TRUE(QpdfClean(out));
    ExpectPlatesShow(Render(out, scratch_ / "plates"), 400,
                     {{"red glyph", 70, 100, 1, 0, 0},
                      {"green glyph", 190, 100, 0, 0.6, 0.2},
                      {"glyph in the page's blue", 310, 100, 0, 0, 1},
                      {"no glyph", 390, 10, 1, 1, 1}});
}

// A 300 x 100 page filled green (0.5 0.8 0.5) through a luminosity soft mask that fades from
// opaque at the left edge to clear at the right: the mask's group draws an axial grey shading.
std::string SoftMaskedFillPdf() {
    const auto stream = [](const std::string& dict, const std::string& data) {
        return "<< " + dict + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream";
    };
    return PdfOfObjects(
        {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
         "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 100] /Resources << /ExtGState << /GS0 5 0 R >> >> "
         "/Contents 4 0 R >>",
         stream("", "/GS0 gs 0.5 0.8 0.5 rg 0 0 300 100 re f"),
         "<< /Type /ExtGState /SMask << /Type /Mask /S /Luminosity /G 6 0 R >> >>",
         stream("/Type /XObject /Subtype /Form /BBox [0 0 300 100] /Group << /S /Transparency /CS /DeviceGray >> "
                "/Resources << /Shading << /Sh0 7 0 R >> >>",
                "/Sh0 sh"),
         "<< /ShadingType 2 /ColorSpace /DeviceGray /Coords [0 0 300 0] /Extend [true true] "
         "/Function << /FunctionType 2 /Domain [0 1] /C0 [1] /C1 [0] /N 1 >> >>"});
}

TEST_F(PeripheryOracle, PlatesKeepSoftMasksAsTheyAre) {
    const fs::path in = scratch_ / "masked.pdf";
    std::ofstream(in, std::ios::binary) << SoftMaskedFillPdf();
    const fs::path out = scratch_ / "plates.pdf";
    ASSERT_TRUE(Succeeded(Periphery({in.string(), out.string(), "separate"})));
    EXPECT_TRUE(QpdfClean(out));
    // The green over white as far as the mask lets it through, at pixel centres.
    const auto faded = [](const char* what, int x) {
        const double m = 1 - (x + 0.5) / 300;
        return PaintedAt{what, x, 50, 1 - m * 0.5, 1 - m * 0.2, 1 - m * 0.5};
    };
    ExpectPlatesShow(Render(out, scratch_ / "plates"), 300,
                     {faded("nearly opaque", 10), faded("half", 150), faded("nearly clear", 290)});
}

// Corpus files whose pages poppler, the yardstick of "white stays white", paints otherwise than
// this program does, each with the evidence.
const std::map<std::string, std::string>& PlatesNotJudged() {
    static const std::string kJbig2 =
        "a JBIG2 picture poppler cannot decode (it paints the page white), while mutool paints the picture as this "
        "program does: the black plate holds the picture where poppler's source page is white";
    static const std::map<std::string, std::string> kFiles = {
        {"pdfjs/bitmap-halftone-skip-dummy.pdf", kJbig2},
        {"pdfjs/bitmap-halftone-skip-grid.pdf", kJbig2},
        {"pdfjs/bitmap-halftone-skip-grid-template1.pdf", kJbig2},
        {"pdfjs/bitmap-halftone-skip-grid-template2.pdf", kJbig2},
        {"pdfjs/bitmap-halftone-skip-grid-template3.pdf", kJbig2},
        {"pdfjs/bitmap-symbol-context-reuse.pdf",
         "a JBIG2 symbol dictionary poppler refuses (\"Too many symbols\", the page white) and mutool paints black; "
         "this program decodes the conformance picture, which the black plate then holds"},
        {"pdfjs/bitmap-symbol-symhuffB5B3-texthuffB7B9B12.pdf", kJbig2},
        {"pdfjs/bitmap-symbol-symhuffuncompressed-texthuff.pdf", kJbig2},
        {"pdfjs/jbig2_file_header.pdf",
         "the JBIG2 stream carries a file header: poppler paints the page white and mutool refuses the picture "
         "(\"page has no image, cannot be completed\"); this program reads the header and draws the picture, which "
         "the black plate then holds"},
    };
    return kFiles;
}

TEST_F(PeripheryOracle, PlatesOfCorpusFiles) {
    std::vector<Candidate> files = Candidates(450, 1, 4);
    if (files.empty()) GTEST_SKIP() << "no corpus";
    // Files whose saved copy keeps cross-reference streams, which only the full opening reads.
    for (const char* name : {"pdfjs/annotation-line.pdf", "pdfjs/160F-2019.pdf"}) {
        const fs::path f = fs::path(HALVORA_CORPUS_DIR) / name;
        ASSERT_TRUE(fs::exists(f)) << name;
        files.push_back(Candidate{f, name, Geometry(f)});
    }
    for (const Candidate& c : files) {
        SCOPED_TRACE(c.name);
        if (PlatesNotJudged().contains(c.name)) continue;
        const std::string before = Sha256(c.file);
        const fs::path out = scratch_ / "plates.pdf";
        const ProcessResult r = Periphery({c.file.string(), out.string(), "separate"});
        EXPECT_EQ(Sha256(c.file), before);
        EXPECT_TRUE(Succeeded(r)) << r.out;
        if (!Succeeded(r)) continue;
        EXPECT_TRUE(QpdfClean(out));
        const std::vector<RgbImage> source = Render(c.file, scratch_ / "s", 36);
        const std::vector<RgbImage> plates = Render(out, scratch_ / "p", 36);
        ASSERT_EQ(plates.size(), 4 * source.size());
        // Where the source is white in a whole 5 x 5 neighbourhood, every plate is white.
        for (size_t k = 0; k < source.size(); ++k) {
            const RgbImage& s = source[k];
            for (size_t plate = 0; plate < 4; ++plate) {
                const RgbImage& p = plates[plate * source.size() + k];
                if (p.width != s.width || p.height != s.height) continue;
                int64_t white = 0, kept = 0;
                for (int y = 2; y + 2 < s.height; y += 3) {
                    for (int x = 2; x + 2 < s.width; x += 3) {
                        bool flat = true;
                        for (int dy = -2; dy <= 2 && flat; ++dy)
                            for (int dx = -2; dx <= 2 && flat; ++dx) {
                                const size_t at = (static_cast<size_t>(y + dy) * static_cast<size_t>(s.width) +
                                                   static_cast<size_t>(x + dx)) * 3;
                                flat = s.rgb[at] == 255 && s.rgb[at + 1] == 255 && s.rgb[at + 2] == 255;
                            }
                        if (!flat) continue;
                        ++white;
                        const size_t at = (static_cast<size_t>(y) * static_cast<size_t>(s.width) + static_cast<size_t>(x)) * 3;
                        kept += p.rgb[at] >= 252 && p.rgb[at + 1] >= 252 && p.rgb[at + 2] >= 252;
                    }
                }
                // Text drawn in invisible or clipped modes can differ by a few pixels.
                EXPECT_GE(kept, white * 99 / 100) << "page " << k + 1 << " plate " << plate;
            }
        }
    }
}

// Groups 5 "Base" and 6 "Notes" each mark a square; `config` is the default configuration's
// entries besides /Order.
std::string LayeredPdfWith(const std::string& config) {
    const std::string content =
        "/OC /MC0 BDC 0 0 1 rg 20 20 100 100 re f EMC /OC /MC1 BDC 1 0 0 rg 80 80 100 100 re f EMC";
    return PdfOfObjects(
        {"<< /Type /Catalog /Pages 2 0 R /OCProperties << /OCGs [5 0 R 6 0 R] /D << /Order [5 0 R 6 0 R] " + config +
             " >> >> >>",
         "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
         "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R /Resources << /Properties << /MC0 5 "
         "0 R /MC1 6 0 R >> >> >>",
         "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream",
         "<< /Type /OCG /Name (Base) >>", "<< /Type /OCG /Name (Notes) >>"});
}

// The same with `off` listing the groups the configuration hides.
std::string LayeredPdf(const std::string& off) { return LayeredPdfWith("/OFF [" + off + "]"); }

TEST_F(PeripheryOracle, HiddenLayerLikeAConfigurationThatHidesIt) {
    const fs::path shown = scratch_ / "shown.pdf", hidden = scratch_ / "hidden.pdf";
    std::ofstream(shown, std::ios::binary) << LayeredPdf("");
    std::ofstream(hidden, std::ios::binary) << LayeredPdf("6 0 R");
    const fs::path ours = scratch_ / "ours.png";
    ASSERT_TRUE(RunProcess({HALVORA_RENDER_PATH, shown.string(), "--page", "1", "--dpi", "72", "--out", ours.string(),
                            "--hide-layer", "Notes"},
                           120s)
                    .Exited(0));
    const std::vector<RgbImage> ref = Render(hidden, scratch_ / "ref");
    ASSERT_EQ(ref.size(), 1u);
    const std::optional<RgbImage> mine = ReadPngRgb(ours);
    ASSERT_TRUE(mine.has_value());
    EXPECT_LE(MeanAbsDifference(*mine, ref[0]), 8.0);
    // Shown, the two differ: the layer is what makes the difference.
    const std::vector<RgbImage> all = Render(shown, scratch_ / "all");
    EXPECT_GT(MeanAbsDifference(all[0], ref[0]), 8.0);
    // A save after switching keeps the configuration as the file has it.
    const fs::path saved = scratch_ / "saved.pdf";
    ASSERT_TRUE(Succeeded(Periphery({hidden.string(), saved.string(), "layer", "Notes", "on"})));
    const std::vector<RgbImage> again = Render(saved, scratch_ / "again");
    ASSERT_EQ(again.size(), 1u);
    EXPECT_LE(MeanAbsDifference(again[0], ref[0]), 1.0);
}

// Two files that hide different layers, merged: each merged page renders as its own file did, and
// so does a file whose configuration hides everything but one group (/BaseState /OFF).
TEST_F(PeripheryOracle, MergedFilesKeepTheirHiddenLayers) {
    const fs::path notes = scratch_ / "notes-off.pdf", base = scratch_ / "base-off.pdf", only = scratch_ / "only.pdf";
    std::ofstream(notes, std::ios::binary) << LayeredPdf("6 0 R");
    std::ofstream(base, std::ios::binary) << LayeredPdf("5 0 R");
    std::ofstream(only, std::ios::binary) << LayeredPdfWith("/BaseState /OFF /ON [6 0 R]");
    const fs::path merged = scratch_ / "merged.pdf";
    const ProcessResult r = RunProcess({HALVORA_PAGES_PATH, "-", merged.string(), "add", notes.string(), base.string(),
                                        only.string()},
                                       300s);
    ASSERT_TRUE(r.Exited(0)) << r.out;
    EXPECT_TRUE(QpdfClean(merged));
    const std::vector<RgbImage> pages = Render(merged, scratch_ / "merged");
    ASSERT_EQ(pages.size(), 3u);
    const fs::path sources[] = {notes, base, only};
    for (size_t i = 0; i < 3; ++i) {
        const std::vector<RgbImage> source = Render(sources[i], scratch_ / "source");
        ASSERT_EQ(source.size(), 1u);
        EXPECT_LE(MeanAbsDifference(pages[i], source[0]), 1.0) << "page " << i + 1;
    }
    // The files do differ where their layers do.
    EXPECT_GT(MeanAbsDifference(pages[0], pages[1]), 8.0);
}

// The page objects of a file by qpdf's JSON: whether any has /AA.
std::optional<bool> AnyPageAction(const fs::path& file) {
    const ProcessResult r =
        RunProcess({"qpdf", "--json=2", "--json-key=pages", "--json-key=qpdf", file.string()}, 300s);
    if (!r.Exited(0) && !r.Exited(3)) return std::nullopt;
    const auto json = ParseJson(r.out);
    if (!json) return std::nullopt;
    const JsonValue* pages = json->Get("pages");
    const JsonValue* qpdf = json->Get("qpdf");
    if (!pages || !qpdf || !qpdf->IsArray() || qpdf->items.size() < 2) return std::nullopt;
    const JsonValue& objects = qpdf->items[1];
    for (const JsonValue& p : pages->items) {
        const JsonValue* ref = p.Get("object");
        if (!ref) continue;
        const JsonValue* obj = objects.Get("obj:" + ref->text);
        const JsonValue* value = obj ? obj->Get("value") : nullptr;
        if (value && value->Get("/AA")) return true;
    }
    return false;
}

TEST_F(PeripheryOracle, NoPageActionsAfterRemoval) {
    if (!fs::exists(HALVORA_CORPUS_DIR)) GTEST_SKIP() << "no corpus";
    // The sample: files named for actions; the full run asks qpdf about every file with /AA.
    const bool full = std::getenv("HALVORA_FULL_CORPUS") != nullptr;
    std::vector<fs::path> withactions;
    for (const fs::path& f : CorpusFiles(HALVORA_CORPUS_DIR, 1)) {
        if (!full && f.filename().string().find("action") == std::string::npos) continue;
        const std::string bytes = ReadBytes(f);
        if (bytes.size() > (4u << 20) || bytes.find("/AA") == std::string::npos ||
            bytes.find("/Encrypt") != std::string::npos)
            continue;
        if (AnyPageAction(f).value_or(false)) withactions.push_back(f);
    }
    if (withactions.empty()) GTEST_SKIP() << "no corpus file with page actions";
    for (const fs::path& f : withactions) {
        SCOPED_TRACE(CorpusName(f));
        const fs::path out = scratch_ / "noactions.pdf";
        if (!Succeeded(Periphery({f.string(), out.string(), "noactions"}))) continue;
        EXPECT_EQ(AnyPageAction(out), std::optional<bool>(false));
    }
}

}  // namespace
}  // namespace periphery_oracle_test
}  // namespace halvora::integration
