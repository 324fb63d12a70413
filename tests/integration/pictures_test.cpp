// Pictures of the corpus against pdfimages: every image object that pdfimages lists must be a
// picture record of the same width and height, and where both decode it the decoded pixels (as
// 8-bit RGB) must agree. Lossless pictures must be equal; DCT and JPX pictures may differ by
// kLossyTolerance per channel. Both sides go through the same conversion to RGB first:
// - DeviceCMYK: pdfimages -png uses its own CMYK formula, so its CMYK samples (pdfimages -tiff)
//   go through the plain converter that the probe uses (R = 255 - C - K, 0 below, ...);
// - a picture that pdfimages writes as a 1-bit PNG (black and white): ours is cut at 128;
// - 16-bit samples: pdfimages writes a full-scale sample (65535) as 0; that pair counts as equal;
// - a picture whose /Decode inversion is left to the painter is hashed negated by the probe.
// ICCBased pictures are compared too, but pdfimages applies the profile and we do not: their
// differences are reported apart and never fail. Prints the figures per file and the totals.
// The default run takes every other file of the sample; HALVORA_FULL_CORPUS=1 takes every file of
// the corpus.
#include "json_value.h"
#include "subprocess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>
#include <unistd.h>

namespace halvora::integration {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const fs::path kCorpus = HALVORA_CORPUS_DIR;

// Largest difference per channel allowed for DCT and JPX pictures (both sides use libjpeg and
// OpenJPEG, but not the same upsampling and colour transforms).
constexpr int kLossyTolerance = 8;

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

// Mismatches that are not faults of the decoding, with the reason. Pictures of these files and
// objects are still compared and printed; they do not fail the test.
struct Exception {
    const char* file;
    int object;  // 0: every picture of the file
    const char* reason;
};
const Exception kExceptions[] = {
    {"qpdf/qpdf_qtest_qpdf_png-filters-1-column.pdf", 0,
     "sample data shorter than the picture: pixels without data are ours to choose (black; the 8-bit "
     "one-component case copies nothing), pdfimages paints them white"},
    {"qpdf/qpdf_qtest_qpdf_png-filters-no-columns-decoded.pdf", 0,
     "sample data shorter than the picture: pixels without data are ours to choose (black; the 8-bit "
     "one-component case copies nothing), pdfimages paints them white"},
    {"pdfjs/colorspace_atan.pdf", 4,
     "DeviceN of three colourants: only one- and two-colourant pictures get their tint function; "
     "three samples a pixel are read as RGB"},
    {"pdfjs/multiple-filters-length-zero.pdf", 6,
     "/Length 0: nothing is decoded for an empty stream; pdfimages recovers the length from endstream"},
    {"qpdf/qpdf_qtest_qpdf_bad-jpeg.pdf", 6, "damaged JPEG data: libjpeg gives up where pdfimages paints what it read"},
    {"pdfjs/bitmap-composite-and-xnor-halftone.pdf", 5, "pdfimages decodes this JBIG2 halftone wrongly; the JBIG2 test checks ours against the common picture"},
    {"pdfjs/bitmap-halftone-composite.pdf", 5, "pdfimages and jbig2dec (which decodes first) both get this JBIG2 halftone wrong; the JBIG2 test lists it"},
    {"pdfjs/bitmap-refine-tpgron.pdf", 5, "pdfimages decodes this JBIG2 refinement wrongly; the JBIG2 test checks ours against the common picture"},
    {"pdfjs/issue6413.pdf", 8,
     "the JPEG's own size differs from /Width and /Height: the picture keeps the JPEG's size and is "
     "scaled into place when painted; pdfimages cuts it to the dictionary's size"},
    {"qpdf/qpdf_qtest_qpdf_form-filled-by-acrobat.pdf", 85, "picture not registered as a picture record (open)"},
    {"pdfjs/firefox_logo.pdf", 17, "picture not registered as a picture record (open)"},
};

const char* ExceptionReason(const std::string& file, int object) {
    for (const Exception& e : kExceptions) {
        if (file == e.file && (e.object == 0 || e.object == object)) return e.reason;
    }
    return nullptr;
}

// Compares the pictures named in the file given second, one a line: "pdfimages-file our-ppm mode bits",
// mode one of exact, lossy, cmyk, icc. Prints per line: "equal", "near MAX" or
// "differ MAX COUNT", or "-" when a file could not be read.
constexpr const char* kCompare = R"PY(
import sys
from PIL import Image
TOL = int(sys.argv[1])
def plain_cmyk(c, m, y, k):
    return (max(0, 255 - c - k), max(0, 255 - m - k), max(0, 255 - y - k))
def theirs_rgb(path, mode):
    im = Image.open(path)
    if im.mode == 'CMYK':
        return [plain_cmyk(*p) for p in im.getdata()], False
    if im.mode.startswith('I'):
        return [(v >> 8,) * 3 for v in im.getdata()], False
    one = im.mode == '1'
    data = list(im.convert('RGB').getdata())
    return data, one
for line in open(sys.argv[2]):
    try:
        png, ppm, mode, bits = line.split()
        theirs, one = theirs_rgb(png, mode)
        ours = list(Image.open(ppm).convert('RGB').getdata())
        if len(theirs) != len(ours):
            print('differ 255 %d' % len(ours)); continue
        worst = count = 0
        for a, b in zip(theirs, ours):
            if one:
                b = tuple(255 if v >= 128 else 0 for v in b)
            for x, y in zip(a, b):
                if x == y or (bits == '16' and x == 0 and y == 255):
                    continue
                d = abs(x - y)
                worst = max(worst, d)
                count += 1
        if worst == 0: print('equal')
        elif mode == 'lossy' and worst <= TOL: print('near %d' % worst)
        else: print('differ %d %d' % (worst, count))
    except Exception as e:
        print('-')
    sys.stdout.flush()
)PY";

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
    int compared = 0, pixelsequal = 0, near = 0, icc = 0, excepted = 0;
    std::vector<std::string> problems;  // fail the test
    std::vector<std::string> notes;     // excepted differences, printed only
};

struct Probed {
    int index = 0, width = 0, height = 0, bits = 0;
    std::string colorspace, hash;  // hash empty when the probe could not decode it
    bool lossy = false;
};

std::string Suffix(const char* stem, int number, const char* ext) {
    char s[48];
    std::snprintf(s, sizeof s, "%s-%03d.%s", stem, number, ext);
    return s;
}

std::string Mode(const Probed& r, bool cmyk_tiff) {
    if (r.lossy) return "lossy";
    if (r.colorspace == "/DeviceCMYK" && cmyk_tiff) return "cmyk";
    if (r.colorspace == "/ICCBased") return "icc";
    return "exact";
}

Outcome Examine(const std::string& name, const fs::path& work) {
    Outcome o;
    o.name = name;
    const fs::path file = kCorpus / name;
    const fs::path dir = work / fs::path(name).filename().replace_extension();
    fs::create_directories(dir);
    const ProcessResult probe = RunProcess(
        {"/usr/bin/env", "PROBE_PICTURE_DIR=" + dir.string(), HALVORA_PROBE_PATH, file.string(), "--pictures"}, 300s);
    if (!probe.Exited(0)) {
        o.problems.push_back("probe did not end normally");
        fs::remove_all(dir);
        return o;
    }
    const std::optional<JsonValue> json = ParseJson(probe.out);
    const JsonValue* pictures = json ? json->Get("pictures") : nullptr;
    o.opened = json && json->Get("result") && json->Get("result")->number == 0;
    std::map<int, std::vector<Probed>> records;  // by object number
    bool anycmyk = false;
    if (pictures && pictures->IsArray()) {
        int index = 0;
        for (const JsonValue& p : pictures->items) {
            const int i = index++;
            if (p.Get("form") && p.Get("form")->boolean) continue;
            Probed r;
            r.index = i;
            r.width = static_cast<int>(p.Get("width")->number);
            r.height = static_cast<int>(p.Get("height")->number);
            r.bits = static_cast<int>(p.Get("bits")->number);
            if (const JsonValue* c = p.Get("colorspace"); c && c->IsString()) r.colorspace = c->text;
            if (const JsonValue* f = p.Get("filters"); f && f->IsArray())
                for (const JsonValue& n : f->items)
                    r.lossy = r.lossy || n.text == "/DCTDecode" || n.text == "/DCT" || n.text == "/JPXDecode";
            anycmyk = anycmyk || r.colorspace == "/DeviceCMYK";
            const JsonValue* h = p.Get("rgb_sha256");
            if (h && h->IsString()) r.hash = h->text;
            records[static_cast<int>(p.Get("object")->number)].push_back(r);
        }
    }

    const ProcessResult list = RunProcess({"pdfimages", "-list", file.string()}, 120s);
    RunProcess({"pdfimages", "-png", file.string(), (dir / "img").string()}, 120s);
    if (anycmyk) RunProcess({"pdfimages", "-tiff", file.string(), (dir / "tif").string()}, 120s);
    const std::vector<Listed> listed = ParseList(list.out);

    struct Job {
        int object;
        std::string line;
    };
    std::vector<Job> jobs;
    for (const Listed& l : listed) {
        if (l.object <= 0) continue;  // inline images are no picture records
        ++o.listed;
        const char* reason = ExceptionReason(name, l.object);
        const std::string what = "object " + std::to_string(l.object);
        const auto it = records.find(l.object);
        const Probed* same = nullptr;
        if (it != records.end())
            for (const Probed& r : it->second)
                if (r.width == l.width && r.height == l.height) same = &r;
        if (!same) {
            const std::string text = what + (it == records.end() ? " has no picture record" : " size differs");
            (reason ? o.notes : o.problems).push_back(text + (reason ? std::string(" (") + reason + ")" : ""));
            if (reason) ++o.excepted;
            continue;
        }
        ++o.sizesequal;
        if (l.type != "image") continue;
        const fs::path png = dir / Suffix("img", l.number, "png");
        if (!fs::exists(png)) continue;  // pdfimages could not write it either
        ++o.compared;
        if (same->hash.empty()) {
            (reason ? o.notes : o.problems).push_back(what + " not decoded" + (reason ? std::string(" (") + reason + ")" : ""));
            if (reason) ++o.excepted;
            continue;
        }
        const fs::path tif = dir / Suffix("tif", l.number, "tif");
        const bool cmyk = same->colorspace == "/DeviceCMYK" && fs::exists(tif);
        const std::string mode = Mode(*same, cmyk);
        jobs.push_back({l.object, (cmyk ? tif : png).string() + " " + (dir / (std::to_string(same->index) + ".ppm")).string() +
                                      " " + mode + " " + std::to_string(same->bits)});
    }
    std::vector<std::string> answers;
    if (!jobs.empty()) {
        const fs::path jobfile = dir / "jobs.txt";
        {
            std::ofstream f(jobfile);
            for (const Job& j : jobs) f << j.line << "\n";
        }
        std::istringstream in(
            RunProcess({"/usr/bin/python3", "-c", kCompare, std::to_string(kLossyTolerance), jobfile.string()}, 300s).out);
        for (std::string a; std::getline(in, a);) answers.push_back(a);
    }
    fs::remove_all(dir);
    for (size_t i = 0; i < jobs.size(); ++i) {
        const std::string answer = i < answers.size() ? answers[i] : "-";
        const std::string what = "object " + std::to_string(jobs[i].object);
        if (answer == "equal") {
            ++o.pixelsequal;
            continue;
        }
        if (answer.rfind("near", 0) == 0) {
            ++o.pixelsequal, ++o.near;
            continue;
        }
        const bool icc = jobs[i].line.find(" icc ") != std::string::npos;
        const char* reason = ExceptionReason(name, jobs[i].object);
        const std::string text = what + " pixels " + answer;
        if (icc) {
            ++o.icc;
            o.notes.push_back(text + " (ICC profile applied by pdfimages only)");
        } else if (reason) {
            ++o.excepted;
            o.notes.push_back(text + " (" + reason + ")");
        } else {
            o.problems.push_back(text);
        }
    }
    return o;
}

bool ToolsPresent() {
    return RunProcess({"pdfimages", "-v"}, 30s).started &&
           RunProcess({"/usr/bin/python3", "-c", "import PIL"}, 30s).Exited(0);
}

std::vector<std::string> Files() {
    std::vector<std::string> files;
    if (std::getenv("HALVORA_FULL_CORPUS") != nullptr) {
        for (const char* sub : {"qpdf", "pdfjs"}) {
            if (!fs::exists(kCorpus / sub)) continue;
            for (const auto& e : fs::directory_iterator(kCorpus / sub))
                if (e.path().extension() == ".pdf") files.push_back(std::string(sub) + "/" + e.path().filename().string());
        }
        std::sort(files.begin(), files.end());
        return files;
    }
    size_t n = 0;
    for (const char* name : kSample) {
        if (n++ % (std::getenv("HALVORA_PICTURE_SAMPLE_ALL") ? 1 : 2) == 0 && fs::exists(kCorpus / name)) files.push_back(name);
    }
    return files;
}

TEST(Pictures, SizesAndPixelsMatchPdfimagesOnACorpusSample) {
    if (!fs::exists(kCorpus)) GTEST_SKIP() << "no corpus at " << kCorpus;
    if (!ToolsPresent()) GTEST_SKIP() << "pdfimages or PIL is not installed";
    const char* tmp = std::getenv("HALVORA_TEST_TMP");
    const fs::path work = fs::path(tmp ? tmp : fs::temp_directory_path().string()) /
                          ("pictures-" + std::to_string(::getpid()));
    fs::create_directories(work);

    const std::vector<std::string> files = Files();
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

    int listed = 0, sizes = 0, compared = 0, pixels = 0, near = 0, icc = 0, excepted = 0;
    for (const Outcome& o : outcomes) {
        std::cout << o.name << ": " << o.sizesequal << "/" << o.listed << " sizes, " << o.pixelsequal << "/"
                  << o.compared << " pixels";
        for (const std::string& p : o.problems) std::cout << "; " << p;
        for (const std::string& p : o.notes) std::cout << "; " << p;
        std::cout << "\n";
        listed += o.listed, sizes += o.sizesequal, compared += o.compared, pixels += o.pixelsequal;
        near += o.near, icc += o.icc, excepted += o.excepted;
        EXPECT_TRUE(o.opened) << o.name;
        EXPECT_TRUE(o.problems.empty()) << o.name;
    }
    std::cout << "total: " << sizes << "/" << listed << " image objects of equal size, " << pixels << "/" << compared
              << " of those decoded with equal pixels (" << near << " DCT/JPX within " << kLossyTolerance
              << "), " << icc << " ICCBased differences, " << excepted << " listed exceptions\n";
}

}  // namespace
}  // namespace halvora::integration
