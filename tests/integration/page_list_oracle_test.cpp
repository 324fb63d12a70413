// The pagelist tool over the corpus against outside oracles: every page taken through the content
// editor's text and back still passes qpdf --check and renders pixel-identical (pdftoppm -r 72);
// after page moves each page renders as its source page did. Both compare with the same file
// saved without changes, so that what the save itself changes is not counted here. New
// bookmarks show in qpdf's outline
// with their levels, pages and /XYZ points; a crop box fitted to the ink lies within 2 points of
// the non-white bounds of poppler's rendering. A sample runs in CI; HALVORA_FULL_CORPUS=1 takes
// every file.
#include "corpus_files.h"
#include "json_value.h"
#include "picture_compare.h"
#include "png_image.h"
#include "subprocess.h"
#include "tool_worker.h"
#include "test_paths.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cmath>
#include <map>
#include <cstdlib>
#include <iostream>
#include <regex>
#include <sstream>

namespace halvora::integration {
namespace page_list_oracle_test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const fs::path kCorpus = HALVORA_CORPUS_DIR;
constexpr size_t kSampleStep = 60;

bool Full() { return std::getenv("HALVORA_FULL_CORPUS") != nullptr; }

bool ToolsPresent() { return ToolPresent("qpdf") && ToolPresent("pdftoppm") && ToolPresent("pdfinfo"); }

struct Input {
    fs::path file;
    std::string name;
    std::optional<std::string> password;
};

// Corpus files that qpdf accepts and whose password is known.
std::vector<Input> Inputs(size_t step) {
    std::vector<Input> out;
    for (const fs::path& file : CorpusFiles(kCorpus, Full() ? 1 : step)) {
        const std::string name = CorpusName(file);
        const std::optional<std::string> password = CorpusPassword(name);
        std::vector<std::string> check{"qpdf", "--check"};
        if (password) check.push_back("--password=" + *password);
        check.push_back(file.string());
        const ProcessResult r = RunProcess(check, 300s);
        if (r.Exited(0) || r.Exited(3)) out.push_back({file, name, password});
    }
    return out;
}

struct ToolRun {
    bool ok = false;  // exit 0, result "ok"
    bool opened = true;
    std::optional<JsonValue> json;
};

ToolRun RunPagelist(const Input& in, const fs::path& out, std::vector<std::string> commands) {
    std::vector<std::string> argv{HALVORA_PAGELIST_PATH, in.file.string(), out.empty() ? "-" : out.string()};
    if (in.password) argv.insert(argv.begin() + 1, {"--password", *in.password});
    argv.insert(argv.end(), commands.begin(), commands.end());
    const ProcessResult r = RunTool(argv, 600s);
    ToolRun run;
    run.opened = !r.Exited(2);
    run.json = ParseJson(r.out);
    run.ok = r.Exited(0) && run.json && run.json->Get("result") && run.json->Get("result")->text == "ok";
    return run;
}

// pdftoppm draws the media box unless asked for the crop box.
std::optional<RgbImage> Render(const Input& in, const fs::path& pdf, int page, const fs::path& prefix,
                               bool cropbox = false) {
    std::vector<std::string> argv{"pdftoppm", "-q", "-r", "72", "-png", "-f", std::to_string(page), "-l",
                                  std::to_string(page), "-singlefile"};
    if (cropbox) argv.push_back("-cropbox");
    if (in.password) argv.insert(argv.end(), {"-upw", *in.password});
    argv.insert(argv.end(), {pdf.string(), prefix.string()});
    if (!RunProcess(argv, 120s).Exited(0)) return std::nullopt;
    return ReadPngRgb(prefix.string() + ".png");
}

// Page boxes from pdfinfo: the crop box (x1 y1 x2 y2) and the rotation of each page.
struct PageInfo {
    double box[4] = {};
    double media[4] = {};
    int rotate = 0;
};
std::vector<PageInfo> PageInfos(const Input& in, const fs::path& pdf, int last) {
    std::vector<std::string> argv{"pdfinfo", "-box", "-f", "1", "-l", std::to_string(last)};
    if (in.password) argv.insert(argv.end(), {"-upw", *in.password});
    argv.push_back(pdf.string());
    const ProcessResult r = RunProcess(argv, 120s);
    std::vector<PageInfo> pages(static_cast<size_t>(last));
    std::istringstream lines(r.out);
    static const std::regex kCrop(R"(Page\s+(\d+) CropBox:\s+(\S+)\s+(\S+)\s+(\S+)\s+(\S+))");
    static const std::regex kRot(R"(Page\s+(\d+) rot:\s+(\d+))");
    static const std::regex kMedia(R"(Page\s+(\d+) MediaBox:\s+(\S+)\s+(\S+)\s+(\S+)\s+(\S+))");
    for (std::string line; std::getline(lines, line);) {
        std::smatch m;
        if (std::regex_search(line, m, kMedia)) {
            const size_t p = std::stoul(m[1]) - 1;
            if (p < pages.size()) {
                for (int k = 0; k < 4; ++k) pages[p].media[k] = std::stod(m[k + 2]);
            }
        } else if (std::regex_search(line, m, kCrop)) {
            const size_t p = std::stoul(m[1]) - 1;
            if (p < pages.size()) {
                for (int k = 0; k < 4; ++k) pages[p].box[k] = std::stod(m[k + 2]);
            }
        } else if (std::regex_search(line, m, kRot)) {
            const size_t p = std::stoul(m[1]) - 1;
            if (p < pages.size()) pages[p].rotate = std::stoi(m[2]);
        }
    }
    return pages;
}

int PageCount(const ToolRun& run) {
    const JsonValue* order = run.json ? run.json->Get("order") : nullptr;
    return order ? static_cast<int>(order->items.size()) : 0;
}

// Files whose save without changes, the codec's yardstick, renders otherwise than the original
// through the save itself: the codec's output is right there. Each was judged with a second
// renderer.
const std::map<std::string, std::string>& YardstickDiffers() {
    static const std::map<std::string, std::string> kFiles = {
        {"pdfjs/bug1795263.pdf",
         "the page's content stream says /Length 108265 for 2906 bytes of data (in a file whose cross-reference "
         "table is lost too); the save without changes copies the object as it stands (lengths are rewritten by "
         "the \"Repair wrong object stream lengths\" command), qpdf --check of that save reports \"recovered stream "
         "length: 2906\", and poppler, trusting its sound cross-reference table, reads past the stream and paints the "
         "bottom-left pixel 251 instead of 255. The codec writes the right length: poppler renders its output like "
         "the original file (0 pixels differ), and mutool renders both saves alike"},
    };
    return kFiles;
}

TEST(PageListOracles, ContentThroughTheEditorsTextRendersAsBefore) {
    if (!ToolsPresent()) GTEST_SKIP() << "qpdf or poppler-utils are not installed";
    const fs::path tmp = ScratchFolder("pagelist_codec");
    const std::vector<Input> inputs = Inputs(kSampleStep);
    if (inputs.empty()) GTEST_SKIP() << "no corpus";
    std::atomic<int> compared{0};
    ForEachFile(std::vector<fs::path>(inputs.size()), [&](size_t i) {
        const Input& in = inputs[i];
        if (YardstickDiffers().contains(in.name)) return;
        const fs::path out = tmp / (std::to_string(i) + ".pdf"), plain = tmp / (std::to_string(i) + "_plain.pdf");
        const ToolRun run = RunPagelist(in, out, {"codec"});
        if (!run.opened) {
            NotOpeningIsKnown(in.name, "the codec");
            return;
        }
        // Pages whose content cannot be decoded are refused by the editor itself.
        const JsonValue* result = run.json ? run.json->Get("result") : nullptr;
        if (!run.ok && result && result->text.find("no decoded content") != std::string::npos) return;
        ASSERT_TRUE(run.ok) << in.name << ": " << (result ? result->text : "no output");
        const ProcessResult check = RunProcess({"qpdf", "--check", "--password=" + in.password.value_or(""), out.string()}, 300s);
        EXPECT_TRUE(check.Exited(0) || check.Exited(3)) << in.name << " fails qpdf --check after the codec";
        ASSERT_TRUE(RunPagelist(in, plain, {}).ok) << in.name;
        const int pages = Full() ? PageCount(run) : std::min(PageCount(run), 3);
        for (int p = 1; p <= pages; ++p) {
            const auto before = Render(in, plain, p, tmp / (std::to_string(i) + "_a"));
            const auto after = Render(in, out, p, tmp / (std::to_string(i) + "_b"));
            if (!before) continue;  // poppler itself gives up on the original page
            ASSERT_TRUE(after) << in.name << " page " << p;
            EXPECT_EQ(PixelsThatDiffer(*before, *after), 0) << in.name << " page " << p;
            ++compared;
        }
    });
    EXPECT_GT(compared.load(), 0);
    fs::remove_all(tmp);
}

TEST(PageListOracles, MovedPagesRenderAsTheirSourcePages) {
    if (!ToolsPresent()) GTEST_SKIP() << "qpdf or poppler-utils are not installed";
    const fs::path tmp = ScratchFolder("pagelist_moves");
    const std::vector<Input> inputs = Inputs(kSampleStep / 2);
    std::atomic<int> compared{0};
    ForEachFile(std::vector<fs::path>(inputs.size()), [&](size_t i) {
        const Input& in = inputs[i];
        const fs::path out = tmp / (std::to_string(i) + ".pdf"), plain = tmp / (std::to_string(i) + "_plain.pdf");
        const ToolRun first = RunPagelist(in, plain, {});
        if (!first.opened) {
            NotOpeningIsKnown(in.name, "the moves");
            return;
        }
        ASSERT_TRUE(first.ok) << in.name;
        if (PageCount(first) < 2) return;
        // The first page to the end, then the new first two pages swapped by a drop.
        const ToolRun run = RunPagelist(in, out, {"select", "1", "end", "select", "2", "drop", "1"});
        ASSERT_TRUE(run.ok) << in.name;
        const JsonValue& order = *run.json->Get("order");
        const int pages = Full() ? static_cast<int>(order.items.size()) : std::min<int>(order.items.size(), 4);
        for (int p = 1; p <= pages; ++p) {
            const int source = static_cast<int>(order.items[static_cast<size_t>(p - 1)].number);
            const auto before = Render(in, plain, source, tmp / (std::to_string(i) + "_a"));
            if (!before) continue;
            const auto after = Render(in, out, p, tmp / (std::to_string(i) + "_b"));
            ASSERT_TRUE(after) << in.name << " page " << p;
            EXPECT_EQ(PixelsThatDiffer(*before, *after), 0) << in.name << " page " << p << " from " << source;
            ++compared;
        }
    });
    EXPECT_GT(compared.load(), 0);
    fs::remove_all(tmp);
}

// The outline items with their levels, in tree order.
void Flatten(const JsonValue& items, int level, std::vector<std::pair<int, const JsonValue*>>& out) {
    for (const JsonValue& item : items.items) {
        out.emplace_back(level, &item);
        if (const JsonValue* kids = item.Get("kids")) Flatten(*kids, level + 1, out);
    }
}

// Files whose page box pdfinfo, the yardstick of the /XYZ points, does not give as this program
// reads it, each with the evidence.
const std::map<std::string, std::string>& PageBoxNotJudged() {
    static const std::map<std::string, std::string> kFiles = {
        {"pdfjs/bug1978317.pdf",
         "page 1 holds 32768 annotations: poppler refuses the page (\"Page annotations object (page 1) is likely "
         "malformed. Too big\") and pdfinfo gives it no box; mutool gives the media box [0 0 612 792], whose top the "
         "points are measured from here (Alpha at /XYZ 10 772)"},
        {"qpdf/qpdf_qtest_qpdf_page_api_2.pdf",
         "the page tree lists the page object 4 0 R twice, as pages 1 and 2: a destination names a page object, so "
         "a target on page 2 is the same object as one on page 1; qpdf warns \"kid 1 (from 0) appears more than "
         "once in the pages tree; creating a new page object as a copy\" and reports such a target as page 1"},
        {"qpdf/qpdf_qtest_qpdf_bad-direct-root.pdf",
         "the page dictionary cannot be read (qpdf --show-object=2 gives null): without a media box this program "
         "takes its A4 page box [0 0 595 842] and poppler a letter page [0 0 612 792], so the points lie 50 points "
         "apart"},
    };
    return kFiles;
}

TEST(PageListOracles, NewBookmarksShowInTheSavedOutline) {
    if (!ToolsPresent()) GTEST_SKIP() << "qpdf or poppler-utils are not installed";
    const fs::path tmp = ScratchFolder("pagelist_outline");
    const std::vector<Input> inputs = Inputs(kSampleStep / 2);
    std::atomic<int> checked{0};
    ForEachFile(std::vector<fs::path>(inputs.size()), [&](size_t i) {
        const Input& in = inputs[i];
        if (PageBoxNotJudged().contains(in.name)) return;
        const ToolRun first = RunPagelist(in, {}, {});
        if (!first.opened) {
            NotOpeningIsKnown(in.name, "the bookmarks");
            return;
        }
        ASSERT_TRUE(first.json && first.json->Get("outline")) << in.name;
        const size_t existing = first.json->Get("outline")->items.size();
        const int pages = PageCount(first);
        if (pages == 0) return;
        const std::string last = std::to_string(std::min(pages, 2));
        const fs::path out = tmp / (std::to_string(i) + ".pdf");
        // Alpha (page 1) with the child Beta (page 2 when there is one), then Gamma moved in front
        // of Alpha.
        const std::string gamma = std::to_string(existing + 3);
        const ToolRun run = RunPagelist(in, out, {"bookmark", "new", "Alpha", "1", "10", "20", "bookmark", "child", "Beta",
                                                  last, "0", "0", "bookmark", "new", "Gamma", "1", "30.5", "40",
                                                  "bookmark-move", "out", gamma, "bookmark-move", "up", gamma});
        ASSERT_TRUE(run.ok) << in.name;
        std::vector<std::string> argv{"qpdf", "--json", "--json-key=outlines"};
        if (in.password) argv.push_back("--password=" + *in.password);
        argv.push_back(out.string());
        const std::optional<JsonValue> json = ParseJson(RunProcess(argv, 300s).out);
        ASSERT_TRUE(json && json->Get("outlines")) << in.name;
        std::vector<std::pair<int, const JsonValue*>> items;
        Flatten(*json->Get("outlines"), 1, items);
        const std::vector<PageInfo> boxes = PageInfos(in, out, std::min(pages, 2));
        struct Want {
            const char* title;
            int level, page;
            double x, y;
        };
        const Want wants[] = {{"Gamma", 1, 1, 30.5, 40}, {"Alpha", 1, 1, 10, 20}, {"Beta", 2, std::min(pages, 2), 0, 0}};
        size_t at = 0;
        for (const Want& w : wants) {
            while (at < items.size() && items[at].second->Get("title")->text != w.title) ++at;
            ASSERT_LT(at, items.size()) << in.name << ": " << w.title << " missing or out of order";
            const JsonValue& item = *items[at].second;
            EXPECT_EQ(items[at].first, w.level) << in.name << " " << w.title;
            const JsonValue* pos = item.Get("destpageposfrom1");
            ASSERT_TRUE(pos && pos->IsNumber()) << in.name << " " << w.title;
            EXPECT_EQ(pos->number, w.page) << in.name << " " << w.title;
            const JsonValue* dest = item.Get("dest");
            ASSERT_TRUE(dest && dest->items.size() == 5) << in.name << " " << w.title;
            EXPECT_EQ(dest->items[1].text, "/XYZ");
            EXPECT_NEAR(dest->items[2].number, w.x, 1e-3) << in.name << " " << w.title;
            // From the top of the page box (the crop box where there is one), shown or not.
            const PageInfo& box = boxes[static_cast<size_t>(w.page - 1)];
            EXPECT_NEAR(dest->items[3].number, box.box[3] - w.y, 1e-2) << in.name << " " << w.title;
        }
        ++checked;
    });
    std::cout << "bookmarks: targets checked on " << checked.load() << " of " << inputs.size() << " files\n";
    EXPECT_GT(checked.load(), 0);
    fs::remove_all(tmp);
}

// Pages whose ink this program's rendering puts elsewhere than both poppler and MuPDF, so the
// crop (which follows this program's rendering) cannot match either. "ours:" names a fault of our
// rendering, to be mended there; the others are pages the readers draw three ways.
const std::map<std::string, std::string>& InkDiffersFromReaders() {
    static const std::string kJbig2 =
        "a JBIG2 coding poppler misdecodes (the JBIG2 corpus test judges ours against poppler's picture of the plain "
        "bitmap-symbol.pdf); MuPDF paints the whole page black or other bounds";
    static const std::string kBrokenPicture =
        "a picture no reader decodes: we draw the crossed red placeholder, whose strokes reach past the picture's "
        "box; poppler paints it near-white, MuPDF black";
    static const std::map<std::string, std::string> kFiles = {
        {"pdfjs/issue16287.pdf",
         "the shadows are filled at 3 % opacity (/ca 0.0314) through luminosity soft masks whose faint edges the "
         "renderers round differently: at 72 dpi the non-white bounds of page 1 are x 51-562, y 50-224 in poppler, "
         "x 55-558, y 51-217 in mutool and x 52-561, y 50-220 here, between the two; the bottom edge lies 4 pt from "
         "poppler's"},
        {"pdfjs/bitmap-halftone-composite.pdf", kJbig2},
        {"pdfjs/bitmap-refine-customat-tpgron.pdf", kJbig2},
        {"pdfjs/bitmap-refine-template1-tpgron.pdf", kJbig2},
        {"pdfjs/bitmap-refine-tpgron.pdf", kJbig2},
        {"pdfjs/issue18042.pdf", kBrokenPicture},
        {"qpdf/qpdf_qtest_qpdf_bad-jpeg.pdf", kBrokenPicture},
        {"qpdf/qpdf_qtest_qpdf_bad-jpeg-out.pdf", kBrokenPicture},
        {"pdfjs/issue4575.pdf",
         "a picture of width 0 beside the text: MuPDF cannot draw the page, poppler leaves the picture out, we draw a "
         "few red placeholder pixels at the page's corner"},
        {"pdfjs/bug1365930.pdf",
         "the last glyph's code has no glyph in the font: poppler draws nothing, MuPDF a 9 of another font, we the "
         "font's .notdef cross"},
        {"pdfjs/issue4722.pdf",
         "a font whose codes and glyphs do not match: poppler, MuPDF and we draw three different strings"},
        {"pdfjs/issue18059.pdf",
         "character spacing of a simple font: the three readers space the line three ways (it ends at x 214 in "
         "poppler, 286 in MuPDF, 330 here)"},
        {"pdfjs/tiling-pattern-box.pdf",
         "the right edge of a tiling pattern's grid: poppler ends it at x 287, MuPDF paints faint cells to x 582, we "
         "end it at x 298"},
        {"qpdf/qpdf_qtest_qpdf_split-content-stream.pdf",
         "a string cut between the page's two content streams (\"(Pot\" and \"ato) Tj\"): both readers join it into "
         "Potato; we end the string at the first stream's end and draw Pot)ato, whose parenthesis reaches 5 pt "
         "lower"},
    };
    return kFiles;
}

// The bounds of the pixels that are not white in a picture of the crop box, in page space; nothing
// on a white page.
std::optional<std::array<double, 4>> NonWhiteBounds(const RgbImage& picture, const double* box) {
    int minx = picture.width, miny = picture.height, maxx = -1, maxy = -1;
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            const uint8_t* p = &picture.rgb[(static_cast<size_t>(y) * picture.width + x) * 3];
            if (p[0] == 255 && p[1] == 255 && p[2] == 255) continue;
            minx = std::min(minx, x), maxx = std::max(maxx, x), miny = std::min(miny, y), maxy = std::max(maxy, y);
        }
    }
    if (maxx < 0) return std::nullopt;
    return std::array<double, 4>{box[0] + minx, box[3] - (maxy + 1), box[0] + maxx + 1, box[3] - miny};
}

TEST(PageListOracles, InkCropLiesOnPopplersNonWhiteBounds) {
    if (!ToolsPresent()) GTEST_SKIP() << "qpdf or poppler-utils are not installed";
    const fs::path tmp = ScratchFolder("pagelist_white");
    const std::vector<Input> inputs = Inputs(kSampleStep / 2);
    std::atomic<int> checked{0};
    ForEachFile(std::vector<fs::path>(inputs.size()), [&](size_t i) {
        const Input& in = inputs[i];
        const fs::path out = tmp / (std::to_string(i) + ".pdf");
        const bool listed = InkDiffersFromReaders().contains(in.name);
        const ToolRun run = RunPagelist(in, out, {"white", "1"});
        if (!run.opened || !run.ok) return;  // an empty page, or ink on one row only, keeps its box
        const std::vector<PageInfo> before = PageInfos(in, in.file, 1), after = PageInfos(in, out, 1);
        // Poppler's picture of a turned page is turned; its ink is compared upright only.
        if (before[0].rotate != 0) return;
        // The picture's corner is the crop box's, which the pixels are counted from below.
        const auto picture = Render(in, in.file, 1, tmp / (std::to_string(i) + "_a"), true);
        if (!picture) return;
        // Annotation icons are drawn by each program its own way: pages that show any are left out.
        std::vector<std::string> bare{"pdftoppm", "-q", "-r", "72", "-png", "-hide-annotations", "-cropbox", "-f", "1",
                                      "-l", "1", "-singlefile"};
        if (in.password) bare.insert(bare.end(), {"-upw", *in.password});
        const fs::path bareprefix = tmp / (std::to_string(i) + "_bare");
        bare.insert(bare.end(), {in.file.string(), bareprefix.string()});
        const auto without = RunProcess(bare, 120s).Exited(0) ? ReadPngRgb(bareprefix.string() + ".png") : std::nullopt;
        if (!without || PixelsThatDiffer(*picture, *without) != 0) return;
        const std::optional<std::array<double, 4>> ink = NonWhiteBounds(*picture, before[0].box);
        if (!ink) return;
        // Where poppler's ink lies elsewhere, MuPDF's picture of the crop box is the second view:
        // the readers round faint and anti-aliased edges their own ways.
        std::optional<std::array<double, 4>> second;
        bool asked = false, differs = false;
        for (int k = 0; k < 4; ++k) {
            if (std::abs(after[0].box[k] - (*ink)[k]) <= 2.0) continue;
            if (!asked) {
                asked = true;
                const fs::path png = tmp / (std::to_string(i) + "_mupdf.png");
                std::vector<std::string> draw{"mutool", "draw", "-q", "-r", "72", "-o", png.string()};
                if (in.password) draw.insert(draw.end(), {"-p", *in.password});
                draw.insert(draw.end(), {in.file.string(), "1"});
                // mutool ends with status 1 after an error it drew past (a picture in an unknown
                // colour space), the page written all the same.
                const ProcessResult drawing = RunProcess(draw, 120s);
                const auto drawn = drawing.Exited(0) || (drawing.Exited(1) && fs::exists(png)) ? ReadPngRgb(png)
                                                                                                : std::nullopt;
                if (drawn) second = NonWhiteBounds(*drawn, before[0].box);
            }
            if (second && std::abs(after[0].box[k] - (*second)[k]) <= 2.0) continue;
            if (!listed) {
                ADD_FAILURE() << in.name << " edge " << k << ": " << after[0].box[k] << ", poppler's ink " << (*ink)[k]
                              << ", MuPDF's " << (second ? std::to_string((*second)[k]) : "none");
            }
            differs = true;
        }
        if (listed && !differs) ADD_FAILURE() << in.name << " now agrees: remove its entry from the list";
        ++checked;
    });
    EXPECT_GT(checked.load(), 0);
    fs::remove_all(tmp);
}

}  // namespace
}  // namespace page_list_oracle_test
}  // namespace halvora::integration
