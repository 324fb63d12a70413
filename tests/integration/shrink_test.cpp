// The SHRINK command line on corpus files with pictures: a smaller file that qpdf finds clean,
// with the same pages and as many pictures, each extracting; an unwritable output ends with a
// non-zero status, writes nothing and leaves the input as it was; no temporary file stays.
#include "corpus_files.h"
#include "png_image.h"
#include "subprocess.h"
#include "test_paths.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>
#include <sys/stat.h>
#include <unistd.h>

namespace halvora::integration {
namespace shrink_test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const fs::path kCorpus = HALVORA_CORPUS_DIR;

int32_t Images(const fs::path& pdf) {
    const ProcessResult r = RunProcess({"pdfimages", "-list", pdf.string()}, 120s);
    if (!r.Exited(0)) return -1;
    std::istringstream lines(r.out);
    int32_t n = 0;
    for (std::string line; std::getline(lines, line);) n += line.find(" image ") != std::string::npos;
    return n;
}

std::string Pages(const fs::path& pdf) { return RunProcess({"qpdf", "--show-npages", pdf.string()}, 60s).out; }

// Every picture pdfimages lists (images with their soft masks and masks, each of which it extracts
// as a file of its own) and their stored bytes.
struct Listing {
    int32_t entries = 0;
    int64_t bytes = 0;
};

Listing Pictures(const fs::path& pdf) {
    const ProcessResult r = RunProcess({"pdfimages", "-list", pdf.string()}, 120s);
    Listing l;
    std::istringstream lines(r.out);
    std::string line;
    std::getline(lines, line);  // the column names
    std::getline(lines, line);  // their rule
    while (std::getline(lines, line)) {
        std::vector<std::string> cols;
        std::istringstream words(line);
        for (std::string w; words >> w;) cols.push_back(w);
        if (cols.size() < 2) continue;
        ++l.entries;
        // The size column: "7846B", "11.6K", "1.2M".
        const std::string& size = cols[cols.size() - 2];
        const double v = std::atof(size.c_str());
        const char unit = size.empty() ? 'B' : size.back();
        l.bytes += static_cast<int64_t>(v * (unit == 'K' ? 1024.0 : unit == 'M' ? 1048576.0 : unit == 'G' ? 1073741824.0 : 1.0));
    }
    return l;
}

// qpdf --check's exit status: 0 clean, 3 warnings, 2 errors; -1 when it did not end normally.
int Checked(const fs::path& pdf) {
    const ProcessResult r = RunProcess({"qpdf", "--check", pdf.string()}, 300s);
    return r.started && !r.signaled && !r.timedout ? r.exitcode : -1;
}

class Shrink : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* tool : {"qpdf", "pdfimages", "env"}) {
            if (!ToolPresent(tool)) GTEST_SKIP() << tool << " is not installed";
        }
        if (!fs::exists(kCorpus)) GTEST_SKIP() << "no corpus";
        folder_ = ScratchFolder("shrink");
        ASSERT_FALSE(folder_.empty());
        fs::create_directories(folder_ / "tmp");
    }
    void TearDown() override {
        std::error_code ec;
        fs::permissions(folder_ / "locked", fs::perms::owner_all, ec);
        if (!folder_.empty()) fs::remove_all(folder_, ec);
    }
    ProcessResult Run(const std::vector<std::string>& args) {
        std::vector<std::string> argv = {"env", "TMPDIR=" + (folder_ / "tmp").string(), "XDG_DATA_HOME=" + (folder_ / "data").string(),
                                         "XDG_CONFIG_HOME=" + (folder_ / "data").string(), ProgramPath(), "SHRINK"};
        argv.insert(argv.end(), args.begin(), args.end());
        return RunProcess(argv, 900s);
    }
    // Files left in the private temporary folder of the runs.
    size_t LeftInTemp() {
        size_t n = 0;
        for (const auto& e : fs::recursive_directory_iterator(folder_ / "tmp")) n += e.is_regular_file();
        return n;
    }
    fs::path folder_;
};

TEST_F(Shrink, CorpusFilesWithPicturesGetSmaller) {
    int32_t files = 0, smaller = 0, pictureHeavy = 0;
    int64_t before = 0, after = 0;
    // Files with pictures; CI takes the first two. Those whose pictures are a third of their bytes or
    // more must get smaller, the others no larger (S2: 21%, mostly fonts; issue19360: 2%).
    std::vector<std::string> names = {"pdfjs/issue5549.pdf", "pdfjs/issue1905.pdf"};
    if (std::getenv("HALVORA_FULL_CORPUS")) {
        names.insert(names.end(), {"pdfjs/issue7229.pdf", "pdfjs/issue19360.pdf", "pdfjs/issue5481.pdf", "pdfjs/S2.pdf",
                                   "pdfjs/firefox_logo.pdf", "pdfjs/bug1669099.pdf", "pdfjs/issue5475.pdf",
                                   "qpdf/qpdf_qtest_qpdf_image-streams.pdf"});
    }
    for (const std::string& name : names) {
        const fs::path in = kCorpus / name;
        if (!fs::exists(in) || Images(in) <= 0) continue;
        const fs::path out = folder_ / "out.pdf";
        fs::remove(out);
        const ProcessResult r = Run({in.string(), out.string()});
        ASSERT_TRUE(r.Exited(0)) << name;
        ++files;
        const auto a = static_cast<int64_t>(fs::file_size(in)), b = static_cast<int64_t>(fs::file_size(out));
        before += a, after += b;
        if (Pictures(in).bytes * 3 >= a) {
            ++pictureHeavy;
            smaller += b < a;
            EXPECT_LT(b, a) << name << ": its pictures are a third of its bytes or more";
        } else {
            EXPECT_LE(b, a) << name;
        }
        // As clean as the source: an object the save copies keeps its own flaws (a stream keyword
        // followed by a lone carriage return), never gains new ones.
        const int source = Checked(in), shrunk = Checked(out);
        EXPECT_TRUE(shrunk == 0 || shrunk == source) << name << ": qpdf --check " << source << " -> " << shrunk;
        EXPECT_EQ(Pages(out), Pages(in)) << name;
        EXPECT_EQ(Images(out), Images(in)) << name;
        const fs::path extracted = folder_ / "x";
        fs::create_directories(extracted);
        EXPECT_TRUE(RunProcess({"pdfimages", "-png", out.string(), (extracted / "p").string()}, 120s).Exited(0)) << name;
        size_t pngs = 0;
        for (const auto& e : fs::directory_iterator(extracted)) pngs += e.path().extension() == ".png" && fs::file_size(e) > 0;
        EXPECT_EQ(static_cast<int32_t>(pngs), Pictures(in).entries) << name;
        fs::remove_all(extracted);
        EXPECT_EQ(LeftInTemp(), 0u) << name;
    }
    std::cout << "SHRINK: " << smaller << " of " << pictureHeavy << " files that are a third pictures or more smaller, " << files
              << " files, " << before << " -> " << after << " bytes\n";
    EXPECT_EQ(smaller, pictureHeavy);
    EXPECT_GE(pictureHeavy, 2);
}

// Pictures in DeviceCMYK stay CMYK (printed colours would change through RGB) and the pages look
// as before; small files whose pictures cannot shrink come back no larger, clean to qpdf and
// poppler.
TEST_F(Shrink, CmykStaysCmykAndNoFileGrows) {
    const fs::path cmyk = kCorpus / "qpdf/qpdf_qtest_qpdf_image-streams.pdf";
    if (!fs::exists(cmyk) || !ToolPresent("pdftoppm")) GTEST_SKIP() << "no CMYK picture file or pdftoppm";
    auto colours = [](const fs::path& pdf) {
        const ProcessResult r = RunProcess({"pdfimages", "-list", pdf.string()}, 120s);
        int32_t n = 0;
        std::istringstream lines(r.out);
        for (std::string line; std::getline(lines, line);) n += line.find(" cmyk ") != std::string::npos;
        return n;
    };
    const fs::path out = folder_ / "cmyk.pdf";
    ASSERT_TRUE(Run({cmyk.string(), out.string()}).Exited(0));
    EXPECT_EQ(colours(out), colours(cmyk));
    EXPECT_GT(colours(cmyk), 0);
    for (const auto& [pdf, prefix] : {std::pair{cmyk, "a"}, std::pair{out, "b"}})
        ASSERT_TRUE(RunProcess({"pdftoppm", "-r", "40", "-l", "3", "-png", pdf.string(), (folder_ / prefix).string()}, 120s).Exited(0));
    for (int page = 1; page <= 3; ++page) {
        const auto a = ReadPngRgb(folder_ / ("a-" + std::to_string(page) + ".png"));
        const auto b = ReadPngRgb(folder_ / ("b-" + std::to_string(page) + ".png"));
        ASSERT_TRUE(a && b) << page;
        EXPECT_LT(MeanAbsDifference(*a, *b), 4.0) << page;
    }
    int32_t files = 0;
    for (const char* name : {"pdfjs/issue6413.pdf", "pdfjs/bug946506.pdf", "pdfjs/160F-2019.pdf"}) {
        const fs::path in = kCorpus / name;
        if (!fs::exists(in)) continue;
        ++files;
        const fs::path small = folder_ / "small.pdf";
        ASSERT_TRUE(Run({in.string(), small.string()}).Exited(0)) << name;
        EXPECT_LE(fs::file_size(small), fs::file_size(in)) << name;
        EXPECT_TRUE(RunProcess({"qpdf", "--check", small.string()}, 120s).Exited(0)) << name;
        // poppler's complaints go to standard error, which the runner discards: fold it in.
        const ProcessResult shown = RunProcess({"sh", "-c", "pdftoppm -r 10 -png \"$0\" \"$1\" 2>&1", small.string(),
                                                (folder_ / "s").string()}, 120s);
        EXPECT_TRUE(shown.Exited(0)) << name;
        EXPECT_EQ(shown.out.find("Syntax Error"), std::string::npos) << name;
    }
    EXPECT_EQ(files, 3);
}

// SHRINK over the corpus files with pictures (every 25th in CI, all with HALVORA_FULL_CORPUS): each
// output is clean to qpdf (as clean as its source), draws without a poppler syntax error the source
// did not have, is no larger than its source, has its pages, and where the source has CMYK
// pictures its first pages look as before.
TEST_F(Shrink, CorpusFilesWithPicturesStaySoundAndNoLarger) {
    if (!ToolPresent("pdftoppm")) GTEST_SKIP() << "pdftoppm is not installed";
    const std::vector<fs::path> files = CorpusFiles(kCorpus, 25);
    struct Outcome {
        bool tried = false;
        std::vector<std::string> faults;
        int64_t before = 0, after = 0;
    };
    std::vector<Outcome> outcomes(files.size());
    const auto complains = [](const fs::path& pdf, const fs::path& prefix) {
        const ProcessResult r = RunProcess({"sh", "-c", "pdftoppm -r 10 -png \"$0\" \"$1\" 2>&1", pdf.string(), prefix.string()}, 300s);
        return r.out.find("Syntax Error") != std::string::npos;
    };
    ForEachFile(files, [&](size_t i) {
        const fs::path& in = files[i];
        const std::string name = CorpusName(in);
        // SHRINK takes no password; files that do not open are the opening tests' business.
        if (CorpusPassword(name) || FilesThatDoNotOpen().count(name)) return;
        const int sourceCheck = Checked(in);
        if ((sourceCheck != 0 && sourceCheck != 3) || Images(in) <= 0) return;
        const fs::path folder = folder_ / std::to_string(i);
        fs::create_directories(folder / "tmp");
        const fs::path out = folder / "out.pdf";
        const ProcessResult r = RunProcess({"env", "TMPDIR=" + (folder / "tmp").string(), "XDG_DATA_HOME=" + (folder / "data").string(),
                                            "XDG_CONFIG_HOME=" + (folder / "data").string(), ProgramPath(), "SHRINK",
                                            in.string(), out.string()},
                                           900s);
        Outcome& o = outcomes[i];
        o.tried = true;
        std::vector<std::string>& faults = o.faults;
        if (!r.Exited(0) || !fs::exists(out)) {
            faults.push_back("SHRINK failed: " + r.out + r.err);
            return;
        }
        o.before = static_cast<int64_t>(fs::file_size(in));
        o.after = static_cast<int64_t>(fs::file_size(out));
        const int outCheck = Checked(out);
        if (outCheck != 0 && outCheck != sourceCheck)
            faults.push_back("qpdf --check " + std::to_string(sourceCheck) + " -> " + std::to_string(outCheck));
        if (o.after > o.before) faults.push_back("larger: " + std::to_string(o.before) + " -> " + std::to_string(o.after));
        if (Pages(out) != Pages(in)) faults.push_back("pages " + Pages(in) + " -> " + Pages(out));
        if (complains(out, folder / "b") && !complains(in, folder / "a")) faults.push_back("poppler finds syntax errors in the output only");
        const ProcessResult listed = RunProcess({"pdfimages", "-list", in.string()}, 120s);
        if (listed.out.find(" cmyk ") != std::string::npos) {
            for (const auto& [pdf, prefix] : {std::pair{in, "c"}, std::pair{out, "d"}})
                RunProcess({"pdftoppm", "-r", "40", "-l", "3", "-png", pdf.string(), (folder / prefix).string()}, 300s);
            for (const auto& e : fs::directory_iterator(folder)) {
                const std::string file = e.path().filename().string();
                if (!file.starts_with("c-")) continue;
                const auto a = ReadPngRgb(e.path()), b = ReadPngRgb(folder / ("d" + file.substr(1)));
                const double d = a && b ? MeanAbsDifference(*a, *b) : 255;
                if (d >= 4.0) faults.push_back("CMYK page " + file + " " + std::to_string(d) + " levels from its source");
            }
        }
        std::error_code ec;
        fs::remove_all(folder, ec);
    });
    size_t tried = 0, sound = 0;
    int64_t before = 0, after = 0;
    for (size_t i = 0; i < files.size(); ++i) {
        const Outcome& o = outcomes[i];
        for (const std::string& fault : o.faults) ADD_FAILURE() << CorpusName(files[i]) << ": " << fault;
        tried += o.tried, sound += o.tried && o.faults.empty();
        before += o.before, after += o.after;
    }
    std::cout << "SHRINK over corpus files with pictures: " << tried << " files, " << sound << " sound; " << before << " -> "
              << after << " bytes\n";
    // About one corpus file in four has pictures and a clean source.
    EXPECT_GE(tried, files.size() / 8) << "files shrunk";
}

// Small pictures coded as JPEG 2000 keep their picture: the coded file's boxes and headers do not
// eat the bytes the samples were given (a 32 x 32 gradient came back as four blocks of colour).
TEST_F(Shrink, SmallPicturesKeepTheirLook) {
    const fs::path in = kCorpus / "qpdf/qpdf_qtest_qpdf_png-filters-decoded.pdf";
    ASSERT_TRUE(fs::exists(in));
    const fs::path out = folder_ / "small-pictures.pdf";
    ASSERT_TRUE(Run({in.string(), out.string()}).Exited(0));
    EXPECT_LE(fs::file_size(out), fs::file_size(in));
    for (int page = 1; page <= 2; ++page) {
        const std::string n = std::to_string(page);
        for (const auto& [pdf, prefix] : {std::pair{in, "g"}, std::pair{out, "h"}})
            ASSERT_TRUE(RunProcess({"pdftoppm", "-r", "40", "-f", n, "-l", n, "-singlefile", "-png", pdf.string(),
                                    (folder_ / (prefix + n)).string()},
                                   120s)
                            .Exited(0));
        const auto a = ReadPngRgb(folder_ / ("g" + n + ".png"));
        const auto b = ReadPngRgb(folder_ / ("h" + n + ".png"));
        ASSERT_TRUE(a && b) << page;
        EXPECT_LT(MeanAbsDifference(*a, *b), 6.0) << page;
    }
}

TEST_F(Shrink, UnwritableOutputFailsAndKeepsTheInput) {
    const fs::path source = kCorpus / "pdfjs/160F-2019.pdf";
    if (!fs::exists(source)) GTEST_SKIP() << "no picture file";
    const fs::path in = folder_ / "in.pdf";
    fs::copy_file(source, in);
    const std::string bytes = ReadBytes(in);
    fs::create_directories(folder_ / "locked");
    fs::permissions(folder_ / "locked", fs::perms::owner_read | fs::perms::owner_exec);
    for (const fs::path& out : {folder_ / "missing" / "out.pdf", folder_ / "locked" / "out.pdf"}) {
        if (out.parent_path().filename() == "locked" && geteuid() == 0) continue;  // root writes anyway
        const ProcessResult r = Run({in.string(), out.string()});
        EXPECT_TRUE(r.started && !r.Exited(0)) << out;
        EXPECT_FALSE(fs::exists(out)) << out;
        EXPECT_EQ(ReadBytes(in), bytes);
        EXPECT_EQ(LeftInTemp(), 0u);
    }
    size_t inLocked = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(folder_ / "locked")) ++inLocked;
    EXPECT_EQ(inLocked, 0u);
}

}  // namespace
}  // namespace shrink_test
}  // namespace halvora::integration
