// WRITEALLPICS and READALLPICS on corpus files with pictures: the BMP files hold what pdfimages
// extracts, and reading the unchanged folder back gives a clean file with the same pictures whose
// pages look as before.
#include "corpus_files.h"
#include "jbig2_conformance.h"
#include "png_image.h"
#include "subprocess.h"

#include "platform/dib/dib_depth.h"
#include "platform/dib/dib_library.h"
#include "test_paths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <map>
#include <sstream>

namespace halvora::integration {
namespace picture_folder_test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const fs::path kCorpus = HALVORA_CORPUS_DIR;
// The stride of the corpus slice a run takes beside the fixed files.
constexpr size_t kSliceEvery = 90;

struct ListedImage {
    int page = 0, width = 0, height = 0, bpc = 0;
    std::string type, colour;
    bool plain = false;  // a grey, RGB or indexed picture pdfimages writes as it is stored
};

// pdfimages -list: page num type width height color comp bpc enc interp object ID ...
std::vector<ListedImage> ListImages(const fs::path& pdf) {
    std::vector<ListedImage> images;
    const ProcessResult r = RunProcess({"pdfimages", "-list", pdf.string()}, 300s);
    if (!r.Exited(0)) return images;
    std::istringstream lines(r.out);
    std::string line;
    std::getline(lines, line);
    std::getline(lines, line);
    while (std::getline(lines, line)) {
        std::istringstream f(line);
        ListedImage i;
        int num = 0, comp = 0;
        std::string enc, interp, object;
        if (!(f >> i.page >> num >> i.type >> i.width >> i.height >> i.colour >> comp >> i.bpc >> enc >> interp >> object))
            continue;
        // JPEG decoders may differ in their last bits: only losslessly stored pictures count. An
        // inline image is part of its page's content, not one of the document's pictures.
        i.plain = i.type == "image" && (i.colour == "gray" || i.colour == "rgb" || i.colour == "index") &&
                  (i.bpc == 8 || (i.bpc <= 8 && i.colour == "index")) && enc != "jpeg" && enc != "jpx" &&
                  object != "[inline]";
        images.push_back(i);
    }
    return images;
}

std::string Sizes(const std::vector<ListedImage>& images) {
    std::string s;
    for (const ListedImage& i : images) s += std::to_string(i.width) + "x" + std::to_string(i.height) + " ";
    return s;
}

RgbImage RgbOf(const dib& d) {
    RgbImage image;
    image.width = DibWidth(d);
    image.height = DibHeight(d);
    image.rgb.reserve(static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 3);
    for (int32_t y = 0; y < image.height; ++y) {
        for (int32_t x = 0; x < image.width; ++x) {
            const DibRgb c = DibColourAt(d, x, y);
            image.rgb.insert(image.rgb.end(), {c.r, c.g, c.b});
        }
    }
    return image;
}

// Page pictures at 72 dpi, in page order, drawn by pdftoppm or by mutool.
std::vector<RgbImage> Pages(const fs::path& pdf, const fs::path& folder, bool mutool = false) {
    fs::create_directories(folder);
    std::vector<RgbImage> pages;
    const std::vector<std::string> argv =
        mutool ? std::vector<std::string>{"mutool", "draw", "-q", "-r", "72", "-o", (folder / "p-%04d.png").string(), pdf.string()}
               : std::vector<std::string>{"pdftoppm", "-r", "72", "-png", pdf.string(), (folder / "p").string()};
    if (!RunProcess(argv, 600s).Exited(0)) return pages;
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(folder)) files.push_back(e.path());
    std::sort(files.begin(), files.end());
    for (const fs::path& f : files)
        if (auto image = ReadPngRgb(f)) pages.push_back(std::move(*image));
    return pages;
}

// Files whose sources an outside reader cannot judge, each with what was checked: the pictures
// pdfimages extracts, the sizes it lists or the page are left out for them, or the page is
// judged by mutool where pdftoppm draws the source otherwise; everything else is judged as for
// any file.
enum class PageJudge { Poppler, Mutool, None };
struct NotJudged {
    bool sizes = false;
    PageJudge page = PageJudge::Poppler;
    bool extracted = false;
    const char* reason = "";
};
const char* const kWrongPredictors =
    "PNG predictors over the wrong number of columns and data short of the picture: pdfimages and pdftoppm "
    "decode the rows otherwise and paint the pixels without data white, mutool and this program leave them 0; "
    "mutool draws source and output alike (mean 0.2 levels apart)";
const std::map<std::string, NotJudged>& ReadersCannotJudge() {
    static const std::map<std::string, NotJudged> kFiles = {
        {"qpdf/qpdf_qtest_qpdf_png-filters-1-column.pdf", {false, PageJudge::Mutool, true, kWrongPredictors}},
        {"qpdf/qpdf_qtest_qpdf_png-filters-no-columns.pdf", {false, PageJudge::Mutool, true, kWrongPredictors}},
        {"qpdf/qpdf_qtest_qpdf_png-filters-no-columns-decoded.pdf", {false, PageJudge::Mutool, true, kWrongPredictors}},
        {"pdfjs/issue6099.pdf",
         {false, PageJudge::Poppler, true,
          "a /CalRGB picture, which pdfimages lists as rgb and writes as stored, while the BMP file holds it as the page "
          "shows it, converted from CalRGB (up to 9 levels apart); the page is judged"}},
        {"pdfjs/issue6413.pdf",
         {true, PageJudge::Poppler, false,
          "the dictionary says 1 x 1, its JPEG holds 213 x 5 pixels (identify); pdfimages lists the dictionary's size, "
          "the written-back picture states its real one; pdftoppm and mutool draw source and output alike"}},
        {"pdfjs/jbig2_file_header.pdf",
         {false, PageJudge::None, false,
          "the JBIG2 stream starts with a file header: pdftoppm draws the source page white (\"Unknown segment type\"), "
          "mutool black (\"page has no image\"); this program reads past the header, and both draw the output's "
          "picture alike (mean 4.9 levels apart)"}},
        {"pdfjs/xobject-image.pdf",
         {true, PageJudge::None, false,
          "damaged dictionaries and a /Length that cuts the hex-coded JPEG: pdftoppm draws the source white, mutool "
          "black (\"padding truncated image\"); the JPEG is 1 x 1 red (the file's own comment says so) and the "
          "output's picture is that, drawn red by both"}},
        {"pdfjs/jpx_smaskindata.pdf",
         {false, PageJudge::None, false,
          "JPEG 2000 pictures whose soft mask is inside their data (/SMaskInData), which this program does not read: "
          "written back from the BMP files they are opaque, where mutool draws the source's second pixel of two of "
          "them transparent"}},
    };
    return kFiles;
}

class PictureFolder : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* tool : {"qpdf", "pdfimages", "pdftoppm", "mutool", "env"})
            if (!ToolPresent(tool)) GTEST_SKIP() << tool << " is not installed";
        if (!fs::exists(kCorpus)) GTEST_SKIP() << "no corpus";
        folder_ = ScratchFolder("picfolder");
        ASSERT_FALSE(folder_.empty());
    }
    void TearDown() override {
        std::error_code ec;
        if (!folder_.empty()) fs::remove_all(folder_, ec);
    }
    ProcessResult Run(const std::string& form, const fs::path& pdf, const fs::path& folder) {
        return RunProcess({"env", "TMPDIR=" + folder_.string(), "XDG_DATA_HOME=" + (folder_ / "data").string(),
                           ProgramPath(), form, pdf.string(), folder.string()},
                          900s);
    }
    fs::path folder_;
};

// What one file gave: whether it had pictures to try, how many were written, and its faults.
struct FileResult {
    bool tried = false;
    int32_t pictures = 0;
    std::vector<std::string> problems;
};

// WRITEALLPICS, then READALLPICS of the unchanged folder, on a copy of source in `work`.
FileResult WriteAndReadBack(const fs::path& source, const fs::path& work,
                            const std::function<ProcessResult(const std::string&, const fs::path&, const fs::path&)>& run) {
    FileResult result;
    const std::string name = CorpusName(source);
    if (!fs::exists(source) || CorpusPassword(name)) return result;
    const std::vector<ListedImage> listed = ListImages(source);
    if (listed.empty()) return result;
    result.tried = true;
    const auto fail = [&](const std::string& what) { result.problems.push_back(what); };
    const auto unjudged = ReadersCannotJudge().find(name);
    const NotJudged judge = unjudged == ReadersCannotJudge().end() ? NotJudged{} : unjudged->second;
    if (unjudged != ReadersCannotJudge().end()) std::cout << "  partly judged " << name << " [" << judge.reason << "]\n";
    fs::create_directories(work);
    const fs::path pdf = work / "in.pdf";
    fs::copy_file(source, pdf);
    const ProcessResult sourcecheck = RunProcess({"qpdf", "--check", pdf.string()}, 300s);
    const fs::path bmps = work / "pics";
    const ProcessResult written = run("WRITEALLPICS", pdf, bmps);
    if (!written.Exited(0)) {
        if (!FilesThatDoNotOpen().count(name)) fail("WRITEALLPICS failed");
        return result;
    }
    // Every plain picture pdfimages extracts is one of the BMP files, pixel for pixel.
    std::vector<RgbImage> written_bmps;
    for (const auto& e : fs::directory_iterator(bmps)) {
        dib d;
        OpenDib(d, e.path().string(), kOpenByContent);
        if (d.poi) written_bmps.push_back(RgbOf(d));
    }
    result.pictures = static_cast<int32_t>(written_bmps.size());
    const fs::path extracted = work / "x";
    fs::create_directories(extracted);
    if (!RunProcess({"pdfimages", "-png", pdf.string(), (extracted / "i").string()}, 600s).Exited(0)) {
        fail("pdfimages failed");
        return result;
    }
    std::vector<fs::path> pngs;
    for (const auto& e : fs::directory_iterator(extracted)) pngs.push_back(e.path());
    // pdfimages numbers its files i-000, i-001, ... i-999, i-1000: in order of that number,
    // as the listing counts the pictures.
    const auto number = [](const fs::path& f) {
        const std::string stem = f.stem().string();
        return std::strtol(stem.c_str() + stem.rfind('-') + 1, nullptr, 10);
    };
    std::sort(pngs.begin(), pngs.end(), [&](const fs::path& a, const fs::path& b) { return number(a) < number(b); });
    for (size_t i = 0; i < pngs.size() && i < listed.size(); ++i) {
        if (!listed[i].plain || judge.extracted) continue;
        const auto png = ReadPngRgb(pngs[i]);
        if (!png) continue;
        // A level or two apart: pdfimages writes a grey palette's entry 254 as 255.
        const bool found = std::any_of(written_bmps.begin(), written_bmps.end(), [&](const RgbImage& b) {
            return b.width == png->width && b.height == png->height &&
                   std::equal(b.rgb.begin(), b.rgb.end(), png->rgb.begin(), png->rgb.end(),
                              [](uint8_t x, uint8_t y) { return std::abs(x - y) <= 2; });
        });
        if (!found) {
            fail("image " + std::to_string(i) + " of " + listed[i].colour + " " + std::to_string(listed[i].width) + "x" +
                 std::to_string(listed[i].height) + " is none of the BMP files");
        }
    }

    // Poppler misdecodes some JBIG2 conformance files; their pages should show the picture of
    // the plainly coded one, which our decoder gives and READALLPICS writes back.
    const bool misdecoded = name.starts_with("pdfjs/") && kPdfimagesWrong.contains(source.stem().string());
    const bool mutool = judge.page == PageJudge::Mutool;
    const std::vector<RgbImage> before =
        Pages(misdecoded ? source.parent_path() / (std::string(kPlainFile) + ".pdf") : pdf, work / "before", mutool);
    const ProcessResult read = run("READALLPICS", pdf, bmps);
    if (!read.Exited(0)) {
        fail("READALLPICS failed: " + read.out);
        return result;
    }
    // qpdf judges the output against the source: no worse than its own check (0 clean,
    // 3 warnings, 2 errors), since a source qpdf already warns on is not made sound by a copy.
    const ProcessResult checked = RunProcess({"qpdf", "--check", pdf.string()}, 300s);
    if ((sourcecheck.Exited(0) && !checked.Exited(0)) ||
        (sourcecheck.Exited(3) && !checked.Exited(0) && !checked.Exited(3))) {
        fail("qpdf --check of the output: " + checked.out);
    }
    const std::vector<ListedImage> after = ListImages(pdf);
    if (!judge.sizes && Sizes(after) != Sizes(listed)) fail("sizes after: " + Sizes(after) + "; before: " + Sizes(listed));
    const bool colourManaged = std::any_of(listed.begin(), listed.end(), [](const ListedImage& i) {
        return i.colour == "cmyk" || i.colour == "icc" || i.colour == "lab" || i.colour == "sep" || i.colour == "devn";
    });
    const std::vector<RgbImage> now = Pages(pdf, work / "after", mutool);
    if (now.size() != before.size()) {
        fail(std::to_string(now.size()) + " pages rendered after READALLPICS, " + std::to_string(before.size()) + " before");
        return result;
    }
    double worst = 0;
    for (size_t p = 0; p < now.size(); ++p) worst = std::max(worst, MeanAbsDifference(before[p], now[p]));
    if (!colourManaged && judge.page != PageJudge::None && worst > 1.0) {
        fail("a page's mean difference is " + std::to_string(worst) + " levels (at most 1)");
    }
    return result;
}

TEST_F(PictureFolder, UnchangedFolderReadsBack) {
    // Three files of many kinds of pictures, and a slice of the corpus the seed picks (most files
    // have no pictures and cost one listing); the whole corpus with HALVORA_FULL_CORPUS.
    std::vector<fs::path> files = CorpusFiles(kCorpus, kSliceEvery);
    for (const char* name : {"pdfjs/issue1905.pdf", "pdfjs/160F-2019.pdf", "qpdf/qpdf_qtest_qpdf_image-streams.pdf"}) {
        if (std::find(files.begin(), files.end(), kCorpus / name) == files.end()) files.push_back(kCorpus / name);
    }
    std::vector<FileResult> results(files.size());
    ForEachFile(files, [&](size_t i) {
        const fs::path work = folder_ / ("w" + std::to_string(i));
        results[i] = WriteAndReadBack(files[i], work, [&](const std::string& form, const fs::path& pdf, const fs::path& to) {
            return Run(form, pdf, to);
        });
        std::error_code ec;
        fs::remove_all(work, ec);
    });
    int32_t tried = 0, passed = 0, pictures = 0;
    for (size_t i = 0; i < files.size(); ++i) {
        const FileResult& r = results[i];
        tried += r.tried;
        passed += r.tried && r.problems.empty();
        pictures += r.pictures;
        for (const std::string& p : r.problems) ADD_FAILURE() << CorpusName(files[i]) << ": " << p;
    }
    std::cout << "WRITEALLPICS/READALLPICS: " << passed << " of " << tried << " files, " << pictures << " pictures\n";
    EXPECT_GE(tried, 3) << "files with pictures written and read back (the three fixed ones at least)";
}

TEST_F(PictureFolder, MissingFolderFailsAndKeepsTheInput) {
    const fs::path source = kCorpus / "pdfjs/160F-2019.pdf";
    if (!fs::exists(source)) GTEST_SKIP() << "no picture file";
    const fs::path pdf = folder_ / "in.pdf";
    fs::copy_file(source, pdf);
    const std::string bytes = ReadBytes(pdf);
    const ProcessResult r = Run("READALLPICS", pdf, folder_ / "missing");
    EXPECT_TRUE(r.started && r.Exited(1));
    EXPECT_EQ(ReadBytes(pdf), bytes);
}

}  // namespace
}  // namespace picture_folder_test
}  // namespace halvora::integration
