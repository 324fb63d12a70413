// Pictures of a sample of the corpus against pdfimages: every image object that pdfimages lists
// must be a picture record of the same width and height, and where both decode it the decoded
// pixels (as 8-bit RGB) are compared. Prints the figures per file.
#include "json_value.h"
#include "subprocess.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <mutex>
#include <sstream>
#include <thread>
#include <unistd.h>

namespace halvora::integration {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const fs::path kCorpus = HALVORA_CORPUS_DIR;

// Files with at most 30 listed images and at most 1.5 MB, every other one of those with image
// objects, and a few JBIG2 files; enough to run in well under three minutes.
const char* const kSample[] = {
    "qpdf/examples_qtest_invert-images_out.pdf", "qpdf/examples_qtest_mod-info_files_source1.pdf",
    "qpdf/qpdf_qtest_qpdf_bad-jpeg.pdf", "qpdf/qpdf_qtest_qpdf_damaged-inline-image.pdf",
    "qpdf/qpdf_qtest_qpdf_form-filled-by-acrobat.pdf", "qpdf/qpdf_qtest_qpdf_form-xobjects-no-resources.pdf",
    "qpdf/qpdf_qtest_qpdf_indirect-filter-out-1.pdf", "qpdf/qpdf_qtest_qpdf_inline-image-colorspace-lookup-out.pdf",
    "qpdf/qpdf_qtest_qpdf_nested-form-xobjects-inline-images-ii-all.pdf", "qpdf/qpdf_qtest_qpdf_nested-images.pdf",
    "qpdf/qpdf_qtest_qpdf_png-filters-1-column.pdf", "qpdf/qpdf_qtest_qpdf_png-filters-no-columns-decoded.pdf",
    "qpdf/qpdf_qtest_qpdf_png-filters.pdf", "qpdf/qpdf_qtest_qpdf_shared-font-xobject-split-3.pdf",
    "qpdf/qpdf_qtest_qpdf_shared-form-split-3.pdf", "qpdf/qpdf_qtest_qpdf_shared-form-split-6.pdf",
    "qpdf/qpdf_qtest_qpdf_shared-images-errors-1-3-out.pdf", "qpdf/qpdf_qtest_qpdf_shared-images.pdf",
    "qpdf/qpdf_qtest_qpdf_tokenize-content-streams.pdf", "pdfjs/160F-2019.pdf", "pdfjs/bigboundingbox.pdf",
    "pdfjs/bug1669099.pdf", "pdfjs/bug1771477.pdf", "pdfjs/bug1868759.pdf", "pdfjs/bug946506.pdf",
    "pdfjs/colorspace_atan.pdf", "pdfjs/firefox_logo.pdf", "pdfjs/images_1bit_grayscale.pdf",
    "pdfjs/issue11124.pdf", "pdfjs/issue12798_page1_reduced.pdf", "pdfjs/issue14627.pdf", "pdfjs/issue17147.pdf",
    "pdfjs/issue1905.pdf", "pdfjs/issue1985.pdf", "pdfjs/issue4436r.pdf", "pdfjs/issue5549.pdf",
    "pdfjs/issue6413.pdf", "pdfjs/issue7229.pdf", "pdfjs/issue840.pdf", "pdfjs/issue9017_reduced.pdf",
    "pdfjs/issue9972-1.pdf", "pdfjs/issue9972-3.pdf", "pdfjs/jbig2_symbol_offset.pdf",
    "pdfjs/multiple-filters-length-zero.pdf", "pdfjs/standard_fonts.pdf", "pdfjs/two_pages.pdf",
    "pdfjs/bitmap-composite-and-xnor-halftone.pdf", "pdfjs/bitmap-halftone-composite.pdf",
    "pdfjs/bitmap-refine-tpgron.pdf", "pdfjs/bitmap-template2-customat-tpgdon.pdf",
};

// Hashes each PNG file named on the command line as 8-bit RGB rows, one hex digest a line.
constexpr const char* kHashPng =
    "import hashlib,sys\n"
    "from PIL import Image\n"
    "for p in sys.argv[1:]:\n"
    "    try:\n"
    "        print(hashlib.sha256(Image.open(p).convert('RGB').tobytes()).hexdigest())\n"
    "    except Exception:\n"
    "        print('-')\n";

// One line of `pdfimages -list`: the image's number in output order, its object and size.
struct Listed {
    int number = 0;
    std::string type;  // image, smask, mask, stencil
    int width = 0, height = 0, object = 0;
};

std::vector<Listed> ParseList(const std::string& text) {
    std::vector<Listed> out;
    std::istringstream in(text);
    std::string line;
    int lineno = 0, number = 0;
    while (std::getline(in, line)) {
        if (++lineno <= 2) continue;  // the heading and its rule
        std::istringstream f(line);
        std::string page, num, type, width, height, color, comp, bpc, enc, interp, object;
        if (!(f >> page >> num >> type >> width >> height >> color >> comp >> bpc >> enc >> interp >> object)) continue;
        Listed l;
        l.number = number++;
        l.type = type;
        l.width = std::atoi(width.c_str());
        l.height = std::atoi(height.c_str());
        l.object = std::atoi(object.c_str());
        out.push_back(l);
    }
    return out;
}

struct Outcome {
    std::string name;
    bool opened = false;
    int listed = 0, sizesequal = 0;
    int compared = 0, pixelsequal = 0;
    std::vector<std::string> problems;
};

struct Probed {
    int width = 0, height = 0;
    std::string hash;  // empty when the probe could not decode it
};

Outcome Examine(const std::string& name, const fs::path& work) {
    Outcome o;
    o.name = name;
    const fs::path file = kCorpus / name;
    const ProcessResult probe = RunProcess({HALVORA_PROBE_PATH, file.string(), "--pictures"}, 120s);
    if (!probe.Exited(0)) {
        o.problems.push_back("probe did not end normally");
        return o;
    }
    const std::optional<JsonValue> json = ParseJson(probe.out);
    const JsonValue* pictures = json ? json->Get("pictures") : nullptr;
    o.opened = json && json->Get("result") && json->Get("result")->number == 0;
    std::map<int, std::vector<Probed>> records;  // by object number
    if (pictures && pictures->IsArray()) {
        for (const JsonValue& p : pictures->items) {
            if (p.Get("form") && p.Get("form")->boolean) continue;
            Probed r;
            r.width = static_cast<int>(p.Get("width")->number);
            r.height = static_cast<int>(p.Get("height")->number);
            const JsonValue* h = p.Get("rgb_sha256");
            if (h && h->IsString()) r.hash = h->text;
            records[static_cast<int>(p.Get("object")->number)].push_back(r);
        }
    }

    const ProcessResult list = RunProcess({"pdfimages", "-list", file.string()}, 120s);
    const fs::path dir = work / fs::path(name).filename().replace_extension();
    fs::create_directories(dir);
    RunProcess({"pdfimages", "-png", file.string(), (dir / "img").string()}, 120s);
    std::vector<std::string> hashArgs{"/usr/bin/python3", "-c", kHashPng};
    const std::vector<Listed> listed = ParseList(list.out);
    for (const Listed& l : listed) {
        char suffix[32];
        std::snprintf(suffix, sizeof suffix, "img-%03d.png", l.number);
        hashArgs.push_back((dir / suffix).string());
    }
    std::vector<std::string> pngHashes;
    if (!listed.empty()) {
        std::istringstream in(RunProcess(hashArgs, 120s).out);
        for (std::string h; std::getline(in, h);) pngHashes.push_back(h);
    }
    fs::remove_all(dir);

    for (const Listed& l : listed) {
        if (l.object <= 0) continue;  // inline images are no picture records
        ++o.listed;
        const auto it = records.find(l.object);
        if (it == records.end()) {
            o.problems.push_back("object " + std::to_string(l.object) + " has no picture record");
            continue;
        }
        const Probed* same = nullptr;
        for (const Probed& r : it->second) {
            if (r.width == l.width && r.height == l.height) same = &r;
        }
        if (!same) {
            o.problems.push_back("object " + std::to_string(l.object) + " size differs");
            continue;
        }
        ++o.sizesequal;
        const size_t n = static_cast<size_t>(l.number);
        if (l.type != "image" || same->hash.empty() || n >= pngHashes.size() || pngHashes[n] == "-") continue;
        ++o.compared;
        if (pngHashes[n] == same->hash) ++o.pixelsequal;
    }
    return o;
}

bool ToolsPresent() {
    return RunProcess({"pdfimages", "-v"}, 30s).started &&
           RunProcess({"/usr/bin/python3", "-c", "import PIL"}, 30s).Exited(0);
}

// Held back from the default run until every listed picture decodes to pdfimages' pixels (it prints
// the figures with --gtest_also_run_disabled_tests).
TEST(Pictures, DISABLED_SizesAndPixelsMatchPdfimagesOnACorpusSample) {
    if (!fs::exists(kCorpus)) GTEST_SKIP() << "no corpus at " << kCorpus;
    if (!ToolsPresent()) GTEST_SKIP() << "pdfimages or PIL is not installed";
    const char* tmp = std::getenv("HALVORA_TEST_TMP");
    const fs::path work = fs::path(tmp ? tmp : fs::temp_directory_path().string()) /
                          ("pictures-" + std::to_string(::getpid()));
    fs::create_directories(work);

    std::vector<std::string> files;
    for (const char* name : kSample) {
        if (fs::exists(kCorpus / name)) files.push_back(name);
    }
    std::vector<Outcome> outcomes(files.size());
    std::atomic<size_t> next{0};
    std::vector<std::thread> pool;
    for (unsigned w = 0; w < 2; ++w) {
        pool.emplace_back([&] {
            for (size_t i = next++; i < files.size(); i = next++) outcomes[i] = Examine(files[i], work);
        });
    }
    for (std::thread& t : pool) t.join();
    fs::remove_all(work);

    int listed = 0, sizes = 0, compared = 0, pixels = 0;
    for (const Outcome& o : outcomes) {
        std::cout << o.name << ": " << o.sizesequal << "/" << o.listed << " sizes, " << o.pixelsequal << "/"
                  << o.compared << " pixels";
        for (const std::string& p : o.problems) std::cout << "; " << p;
        std::cout << "\n";
        listed += o.listed, sizes += o.sizesequal, compared += o.compared, pixels += o.pixelsequal;
        EXPECT_TRUE(o.opened) << o.name;
        EXPECT_EQ(o.sizesequal, o.listed) << o.name;
    }
    std::cout << "total: " << sizes << "/" << listed << " image objects of equal size, " << pixels << "/"
              << compared << " of those decoded with equal pixels\n";
}

}  // namespace
}  // namespace halvora::integration
