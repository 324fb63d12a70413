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
// differences are reported apart and never fail.
// A picture that differs must be listed with the reason, and `mutool extract` must bear the
// reason out: MuPDF gives our pixels (within the bounds the entry states), MuPDF and poppler
// disagree on the picture (only where another test checks ours exactly), or MuPDF has no picture
// either where we decode none. A picture without a record must be one that pdfimages no
// longer lists once the annotations are dropped (drop_annots.js through `mutool run`): it is
// drawn by an annotation's appearance only, and those are not read yet.
// Encrypted files are opened with their passwords; a file that does not open fails unless it is
// known not to open. Prints the figures per file and the totals. The default run takes every
// other file of the sample and a slice of the corpus, both picked by the seed; HALVORA_FULL_CORPUS=1
// takes every file of the corpus.
#include "corpus_files.h"
#include "json_value.h"
#include "subprocess.h"
#include "test_paths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>

namespace halvora::integration {
namespace pictures_test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const fs::path kCorpus = HALVORA_CORPUS_DIR;
const fs::path kDropAnnots = fs::path(HALVORA_TESTS_DIR) / "integration" / "drop_annots.js";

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

// The stride of the corpus slice beside kSample: about a dozen small files a run.
constexpr size_t kCorpusSliceEvery = 64;

// How `mutool extract` bears a listed difference out: MuPDF gives our pixels (within `tolerance`
// per sample, or all but `samples` samples), or MuPDF and poppler disagree on the picture (only
// where another test checks ours exactly). MuPDF having no picture where we have none bears out
// any reason.
enum class Confirm { MupdfSame, OraclesDisagree };

// Pictures that differ from pdfimages' on purpose, with the reason; mutool must bear each out
// (see JudgeWithMutool). They are still compared and printed; they do not fail the test.
struct Exception {
    const char* file;
    int object;  // 0: every picture of the file
    const char* reason;
    Confirm how = Confirm::MupdfSame;
    int tolerance = 0;
    int samples = 0;
};
const char* const kShortData =
    "sample data shorter than the picture: pdfimages paints the pixels without data white, MuPDF and we leave "
    "them 0";
const char* const kPartRow =
    "sample data shorter than the picture, ending inside a row: poppler and we keep that row's covered samples, "
    "MuPDF drops the row; pixels without data pdfimages paints white, MuPDF and we leave them 0";
const char* const kPopplerJbig2 =
    "poppler misdecodes this JBIG2 conformance picture (MuPDF's jbig2dec some too); the JBIG2 tests check ours "
    "against the conformance picture";
constexpr Confirm kDisagree = Confirm::OraclesDisagree;
// Object-specific entries come before the file's entry for every picture.
const Exception kExceptions[] = {
    {"qpdf/qpdf_qtest_qpdf_png-filters-1-column.pdf", 4, kPartRow, Confirm::MupdfSame, 0, 18},
    {"qpdf/qpdf_qtest_qpdf_png-filters-no-columns.pdf", 4, kPartRow, Confirm::MupdfSame, 0, 18},
    {"qpdf/qpdf_qtest_qpdf_unsupported-optimization.pdf", 7, kPartRow, Confirm::MupdfSame, 0, 72},
    {"qpdf/qpdf_qtest_qpdf_png-filters-1-column.pdf", 0, kShortData},
    {"qpdf/qpdf_qtest_qpdf_png-filters-no-columns.pdf", 0, kShortData},
    {"qpdf/qpdf_qtest_qpdf_png-filters-no-columns-decoded.pdf", 0, kShortData},
    {"pdfjs/bitmap-composite-and-xnor-halftone.pdf", 5, kPopplerJbig2, kDisagree},
    {"pdfjs/bitmap-halftone-composite.pdf", 5, kPopplerJbig2, kDisagree},
    {"pdfjs/bitmap-halftone-skip-dummy.pdf", 5, kPopplerJbig2, kDisagree},
    {"pdfjs/bitmap-halftone-skip-grid.pdf", 5, kPopplerJbig2, kDisagree},
    {"pdfjs/bitmap-halftone-skip-grid-template1.pdf", 5, kPopplerJbig2, kDisagree},
    {"pdfjs/bitmap-halftone-skip-grid-template2.pdf", 5, kPopplerJbig2, kDisagree},
    {"pdfjs/bitmap-halftone-skip-grid-template3.pdf", 5, kPopplerJbig2, kDisagree},
    {"pdfjs/bitmap-refine-customat-tpgron.pdf", 5, kPopplerJbig2, kDisagree},
    {"pdfjs/bitmap-refine-template1-tpgron.pdf", 5, kPopplerJbig2, kDisagree},
    {"pdfjs/bitmap-refine-tpgron.pdf", 5, kPopplerJbig2, kDisagree},
    {"pdfjs/bitmap-symbol-context-reuse.pdf", 5, kPopplerJbig2, kDisagree},
    {"pdfjs/bitmap-symbol-symhuff-texthuff.pdf", 5, kPopplerJbig2, kDisagree},
    {"pdfjs/bitmap-symbol-symhuff-texthuffB10B13.pdf", 5, kPopplerJbig2, kDisagree},
    {"pdfjs/bitmap-symbol-symhuffB5B3-texthuffB7B9B12.pdf", 5, kPopplerJbig2, kDisagree},
    {"pdfjs/bitmap-symbol-symhuffcustom-texthuffcustom.pdf", 5, kPopplerJbig2, kDisagree},
    {"pdfjs/bitmap-symbol-symhuffrefine-textrefine.pdf", 5, kPopplerJbig2, kDisagree},
    {"pdfjs/bitmap-symbol-symhuffrefineseveral.pdf", 5, kPopplerJbig2, kDisagree},
    {"pdfjs/bitmap-symbol-symhuffuncompressed-texthuff.pdf", 5, kPopplerJbig2, kDisagree},
    {"pdfjs/jbig2_file_header.pdf", 4,
     "the JBIG2 data starts with a file header, which poppler and jbig2dec do not read; the JBIG2 unit test "
     "checks ours against jbig2dec's picture of the data without it",
     kDisagree},
    {"pdfjs/colorspace_cos.pdf", 4,
     "DeviceN through a calculator tint function: ours within 2 of poppler's and 1 of MuPDF's (rounding), which "
     "differ from each other",
     Confirm::MupdfSame, 1},
    {"pdfjs/issue6099.pdf", 6, "CalRGB: pdfimages applies the calibration, MuPDF and we take the values as RGB"},
    {"pdfjs/issue6413.pdf", 8,
     "the JPEG's own size differs from /Width and /Height: the picture keeps the JPEG's size and is scaled "
     "into place when painted, as MuPDF extracts it; pdfimages cuts it to the dictionary's size"},
    {"pdfjs/xobject-image.pdf", 4, "JPEG behind ASCIIHexDecode: one sample differs from poppler's decoder, not MuPDF's"},
    {"pdfjs/jpx_smaskindata.pdf", 0,
     "JPEG 2000 with its soft mask in the data: a few samples differ between poppler and MuPDF, ours from one "
     "of them",
     Confirm::MupdfSame, 0, 1},
    {"pdfjs/issue18042.pdf", 8, "the JPEG stream is 4 bytes long: there is no picture to decode"},
    {"qpdf/qpdf_qtest_qpdf_bad-jpeg.pdf", 6, "damaged JPEG data: libjpeg gives up, and MuPDF has no picture either"},
    {"qpdf/qpdf_qtest_qpdf_bad-jpeg-out.pdf", 6, "damaged JPEG data: libjpeg gives up, and MuPDF has no picture either"},
};

const Exception* FindException(const std::string& file, int object) {
    for (const Exception& e : kExceptions) {
        if (file == e.file && (e.object == 0 || e.object == object)) return &e;
    }
    return nullptr;
}

// Whether a comparison answer ("equal", "near MAX", "differ MAX COUNT") stays within the bounds.
bool WithinBounds(const std::string& answer, int tolerance, int samples) {
    if (answer == "equal" || answer.rfind("near", 0) == 0) return true;
    int worst = 0, count = 0;
    if (std::sscanf(answer.c_str(), "differ %d %d", &worst, &count) != 2) return false;
    return worst <= tolerance || count <= samples;
}

// Compares the pictures named in the file given second, one pair a line: "reference other mode
// bits", mode one of exact, lossy, cmyk, icc; the reference is pdfimages' or mutool's picture.
// Prints per line: "equal", "near MAX" or "differ MAX COUNT", or "-" when a file could not be read.
constexpr const char* kCompare = R"PY(
import sys
from PIL import Image, ImageChops
TOL = int(sys.argv[1])
def rgb(path):
    im = Image.open(path)
    if im.mode == 'CMYK' and path.endswith('.tif'):
        c, m, y, k = im.split()
        return Image.merge('RGB', [ImageChops.subtract(ImageChops.invert(v), k) for v in (c, m, y)]), False
    if im.mode.startswith('I'):
        g = im.point(lambda v: v * (1 / 256)).convert('L')
        return Image.merge('RGB', (g, g, g)), False
    return im.convert('RGB'), im.mode == '1'
for line in open(sys.argv[2]):
    try:
        ref, other, mode, bits = line.split()
        theirs, one = rgb(ref)
        ours = rgb(other)[0]
        if theirs.size != ours.size:
            print('differ 255 %d' % (ours.size[0] * ours.size[1])); continue
        if one:
            ours = ours.point(lambda v: 255 if v >= 128 else 0)
        diff = ImageChops.difference(theirs, ours)
        if bits == '16':
            excused = ImageChops.multiply(theirs.point(lambda v: 255 if v == 0 else 0),
                                          ours.point(lambda v: 255 if v == 255 else 0))
            diff = ImageChops.subtract(diff, excused)
        worst = max(high for low, high in diff.getextrema())
        hist = diff.histogram()
        count = sum(n for i, n in enumerate(hist) if i % 256 != 0)
        if worst == 0: print('equal')
        elif mode == 'lossy' and worst <= TOL: print('near %d' % worst)
        else: print('differ %d %d' % (worst, count))
    except Exception as e:
        print('-')
    sys.stdout.flush()
)PY";

// Runs kCompare over the pairs; one answer per pair ("-" for those without one).
std::vector<std::string> ComparePairs(const fs::path& dir, const std::string& name, const std::vector<std::string>& pairs) {
    std::vector<std::string> answers;
    if (pairs.empty()) return answers;
    const fs::path jobfile = dir / name;
    {
        std::ofstream f(jobfile);
        for (const std::string& p : pairs) f << p << "\n";
    }
    std::istringstream in(
        RunProcess({"/usr/bin/python3", "-c", kCompare, std::to_string(kLossyTolerance), jobfile.string()}, 300s).out);
    for (std::string a; std::getline(in, a);) answers.push_back(a);
    answers.resize(pairs.size(), "-");
    return answers;
}

bool Agrees(const std::string& answer) { return answer == "equal" || answer.rfind("near", 0) == 0; }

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

// A picture that is not the same as pdfimages gives it, for mutool to judge.
struct Mismatch {
    int object = 0;
    std::string text;    // what differs
    std::string ours;    // our picture file; empty when there is none
    std::string theirs;  // pdfimages' picture file; empty when there is none
    std::string mode, bits;
    bool norecord = false;  // no picture record of that object and size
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

// The file `mutool extract` wrote for the object, whatever its kind; empty when none.
fs::path MutoolPicture(const fs::path& dir, int object) {
    char stem[32];
    std::snprintf(stem, sizeof stem, "image-%04d.", object);
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec))
        if (e.path().filename().string().rfind(stem, 0) == 0) return e.path();
    return {};
}

// Objects pdfimages lists once the annotations are dropped from a copy of the file.
std::set<int> ListedWithoutAnnotations(const fs::path& file, const std::optional<std::string>& password, const fs::path& dir) {
    const fs::path copy = dir / "noannots.pdf";
    std::vector<std::string> args = {"mutool", "run", kDropAnnots.string(), file.string(), copy.string()};
    if (password) args.push_back(*password);
    const ProcessResult dropped = RunProcess(args, 120s);
    const fs::path listed_file = dropped.Exited(0) && fs::exists(copy) ? copy : file;
    std::set<int> objects;
    for (const Listed& l : ParseList(RunProcess({"pdfimages", "-list", listed_file.string()}, 120s).out))
        objects.insert(l.object);
    return objects;
}

// Judges the mismatches with mutool: a listed reason holds when MuPDF gives our pixels or
// disagrees with poppler, or, for a picture without a record, when only annotations draw it.
void JudgeWithMutool(const std::string& name, const fs::path& file, const std::optional<std::string>& password,
                     const fs::path& dir, const std::vector<Mismatch>& mismatches, Outcome& o) {
    if (mismatches.empty()) return;
    std::vector<std::string> extract = WithPassword({"mutool", "extract", "-r"}, password, "-p");
    extract.insert(extract.begin(), {"/usr/bin/env", "-C", dir.string()});
    extract.push_back(file.string());
    bool anyrecordless = false;
    for (const Mismatch& m : mismatches) {
        extract.push_back(std::to_string(m.object));
        anyrecordless = anyrecordless || m.norecord;
    }
    RunProcess(extract, 300s);
    const std::set<int> without = anyrecordless ? ListedWithoutAnnotations(file, password, dir) : std::set<int>{};

    std::vector<std::string> pairs;
    std::vector<std::pair<int, int>> at(mismatches.size(), {-1, -1});  // (mutool-ours, mutool-pdfimages)
    for (size_t i = 0; i < mismatches.size(); ++i) {
        const Mismatch& m = mismatches[i];
        const fs::path mu = MutoolPicture(dir, m.object);
        if (mu.empty()) continue;
        if (!m.ours.empty()) {
            at[i].first = static_cast<int>(pairs.size());
            pairs.push_back(mu.string() + " " + m.ours + " " + m.mode + " " + m.bits);
        }
        if (!m.theirs.empty()) {
            at[i].second = static_cast<int>(pairs.size());
            pairs.push_back(m.theirs + " " + mu.string() + " " + m.mode + " " + m.bits);
        }
    }
    const std::vector<std::string> answers = ComparePairs(dir, "mutool.txt", pairs);
    for (size_t i = 0; i < mismatches.size(); ++i) {
        const Mismatch& m = mismatches[i];
        std::string verdict;
        bool confirmed = false;
        if (m.norecord) {
            confirmed = without.count(m.object) == 0;
            verdict = confirmed ? "drawn by an annotation appearance only" : "drawn by the page";
            if (confirmed) {
                // Annotation appearances are not read yet, so their pictures get no record.
                ++o.excepted;
                o.notes.push_back(m.text + " [mutool: " + verdict + "]");
                continue;
            }
        } else {
            const std::string ours = at[i].first >= 0 ? answers[static_cast<size_t>(at[i].first)] : "-";
            const std::string theirs = at[i].second >= 0 ? answers[static_cast<size_t>(at[i].second)] : "-";
            const Exception* e = FindException(name, m.object);
            if (m.ours.empty() && theirs == "-") {
                confirmed = true;
                verdict = "MuPDF has no picture either";
            } else if (e != nullptr && e->how == Confirm::MupdfSame) {
                confirmed = WithinBounds(ours, e->tolerance, e->samples);
                verdict = "MuPDF against ours: " + ours;
            } else if (e != nullptr) {
                confirmed = theirs != "-" && !Agrees(theirs);
                verdict = "MuPDF against poppler: " + theirs + ", against ours: " + ours;
            } else {
                verdict = "MuPDF against ours: " + ours + ", against poppler: " + theirs;
            }
        }
        const Exception* listed = FindException(name, m.object);
        const std::string text = m.text + " [mutool: " + verdict + "]";
        if (listed != nullptr && confirmed) {
            ++o.excepted;
            o.notes.push_back(text + " (" + listed->reason + ")");
        } else if (listed != nullptr) {
            o.problems.push_back(text + " (listed, but mutool does not bear out: " + listed->reason + ")");
        } else {
            o.problems.push_back(text);
        }
    }
}

Outcome Examine(const std::string& name, const fs::path& work) {
    Outcome o;
    o.name = name;
    const fs::path file = kCorpus / name;
    const std::optional<std::string> password = CorpusPassword(name);
    const fs::path dir = work / fs::path(name).filename().replace_extension();
    fs::create_directories(dir);
    std::vector<std::string> probeargs = {"/usr/bin/env", "PROBE_PICTURE_DIR=" + dir.string(), HALVORA_PROBE_PATH,
                                          file.string(), "--pictures"};
    if (password) probeargs.insert(probeargs.end(), {"--password", *password});
    const ProcessResult probed = RunProcess(probeargs, 300s);
    if (!probed.Exited(0)) {
        o.problems.push_back("probe did not end normally");
        fs::remove_all(dir);
        return o;
    }
    const std::optional<JsonValue> json = ParseJson(probed.out);
    const JsonValue* pictures = json ? json->Get("pictures") : nullptr;
    o.opened = json && json->Get("result") && json->Get("result")->number == 0;
    if (!o.opened) {
        fs::remove_all(dir);
        return o;
    }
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

    const ProcessResult list = RunProcess(WithPassword({"pdfimages", "-list", file.string()}, password, "-upw"), 120s);
    RunProcess(WithPassword({"pdfimages", "-png", file.string(), (dir / "img").string()}, password, "-upw"), 120s);
    if (anycmyk) RunProcess(WithPassword({"pdfimages", "-tiff", file.string(), (dir / "tif").string()}, password, "-upw"), 120s);
    const std::vector<Listed> listed = ParseList(list.out);

    std::vector<Mismatch> jobs, mismatches;
    for (const Listed& l : listed) {
        if (l.object <= 0) continue;  // inline images are no picture records
        ++o.listed;
        const std::string what = "object " + std::to_string(l.object);
        const auto it = records.find(l.object);
        const Probed* same = nullptr;
        if (it != records.end())
            for (const Probed& r : it->second)
                if (r.width == l.width && r.height == l.height) same = &r;
        if (!same) {
            Mismatch m;
            m.object = l.object;
            m.text = what + (it == records.end() ? " has no picture record" : " size differs");
            m.norecord = true;
            mismatches.push_back(m);
            continue;
        }
        ++o.sizesequal;
        if (l.type != "image") continue;
        const fs::path png = dir / Suffix("img", l.number, "png");
        if (!fs::exists(png)) continue;  // pdfimages could not write it either
        ++o.compared;
        const fs::path tif = dir / Suffix("tif", l.number, "tif");
        const bool cmyk = same->colorspace == "/DeviceCMYK" && fs::exists(tif);
        Mismatch m;
        m.object = l.object;
        m.theirs = (cmyk ? tif : png).string();
        m.mode = Mode(*same, cmyk);
        m.bits = std::to_string(same->bits);
        if (same->hash.empty()) {
            m.text = what + " not decoded";
            mismatches.push_back(m);
            continue;
        }
        m.ours = (dir / (std::to_string(same->index) + ".ppm")).string();
        jobs.push_back(m);
    }
    std::vector<std::string> pairs;
    for (const Mismatch& j : jobs) pairs.push_back(j.theirs + " " + j.ours + " " + j.mode + " " + j.bits);
    const std::vector<std::string> answers = ComparePairs(dir, "jobs.txt", pairs);
    for (size_t i = 0; i < jobs.size(); ++i) {
        Mismatch& j = jobs[i];
        if (answers[i] == "equal") {
            ++o.pixelsequal;
            continue;
        }
        if (answers[i].rfind("near", 0) == 0) {
            ++o.pixelsequal, ++o.near;
            continue;
        }
        j.text = "object " + std::to_string(j.object) + " pixels " + answers[i];
        if (j.mode == "icc") {
            ++o.icc;
            o.notes.push_back(j.text + " (ICC profile applied by pdfimages only)");
            continue;
        }
        mismatches.push_back(j);
    }
    JudgeWithMutool(name, file, password, dir, mismatches, o);
    fs::remove_all(dir);
    return o;
}

bool ToolsPresent() {
    return ToolPresent("pdfimages") && ToolPresent("mutool") &&
           RunProcess({"/usr/bin/python3", "-c", "import PIL"}, 30s).Exited(0);
}

// Half of kSample (all with HALVORA_PICTURE_SAMPLE_ALL) and a slice of the corpus's files up to
// 1.5 MB, both picked by the seed; every corpus file with HALVORA_FULL_CORPUS.
std::vector<std::string> Files() {
    std::vector<std::string> all;
    if (std::getenv("HALVORA_FULL_CORPUS") != nullptr) {
        for (const fs::path& f : CorpusFiles(kCorpus, 1)) all.push_back(CorpusName(f));
        return all;
    }
    std::vector<fs::path> curated;
    for (const char* name : kSample) curated.push_back(kCorpus / name);
    std::vector<fs::path> small;
    for (const fs::path& f : CorpusFiles(kCorpus, 1)) {
        std::error_code ec;
        if (fs::file_size(f, ec) <= 1'500'000 && !ec) small.push_back(f);
    }
    std::set<std::string> files;
    for (const fs::path& f : SampleOf(curated, std::getenv("HALVORA_PICTURE_SAMPLE_ALL") ? 1 : 2)) {
        if (fs::exists(f)) files.insert(CorpusName(f));
    }
    for (const fs::path& f : SampleOf(small, kCorpusSliceEvery)) files.insert(CorpusName(f));
    return {files.begin(), files.end()};
}

TEST(Pictures, SizesAndPixelsMatchPdfimagesOnACorpusSample) {
    if (!fs::exists(kCorpus)) GTEST_SKIP() << "no corpus at " << kCorpus;
    if (!ToolsPresent()) GTEST_SKIP() << "pdfimages, mutool or PIL is not installed";
    const fs::path work = ScratchFolder("halvora-pictures");
    ASSERT_FALSE(work.empty());

    const std::vector<std::string> files = Files();
    std::vector<Outcome> outcomes(files.size());
    std::atomic<size_t> next{0};
    std::vector<std::thread> pool;
    for (unsigned w = 0; w < CorpusWorkers(); ++w) {
        pool.emplace_back([&] {
            for (size_t i = next++; i < files.size(); i = next++) outcomes[i] = Examine(files[i], work);
        });
    }
    for (std::thread& t : pool) t.join();
    fs::remove_all(work);

    int listed = 0, sizes = 0, compared = 0, pixels = 0, near = 0, icc = 0, excepted = 0, withPictures = 0;
    for (const Outcome& o : outcomes) {
        if (!o.opened) {
            NotOpeningIsKnown(o.name, "the probe's reading");
            for (const std::string& p : o.problems) ADD_FAILURE() << o.name << ": " << p;
            continue;
        }
        std::cout << o.name << ": " << o.sizesequal << "/" << o.listed << " sizes, " << o.pixelsequal << "/"
                  << o.compared << " pixels";
        for (const std::string& p : o.problems) std::cout << "; " << p;
        for (const std::string& p : o.notes) std::cout << "; " << p;
        std::cout << "\n";
        withPictures += o.listed > 0;
        listed += o.listed, sizes += o.sizesequal, compared += o.compared, pixels += o.pixelsequal;
        near += o.near, icc += o.icc, excepted += o.excepted;
        EXPECT_TRUE(o.problems.empty()) << o.name;
    }
    std::cout << "total: " << sizes << "/" << listed << " image objects of equal size, " << pixels << "/" << compared
              << " of those decoded with equal pixels (" << near << " DCT/JPX within " << kLossyTolerance
              << "), " << icc << " ICCBased differences, " << excepted << " listed exceptions\n";
    // Every file of kSample has pictures pdfimages lists: half of them at least come to be compared.
    EXPECT_GE(withPictures, 20) << "files with pictures compared";
}

// 16-bit pictures behind PNG predictors (every row filter) and their plain decoded twins read as
// pdfimages decodes them. (png-filters-1-column declares one column for data coded with 32:
// poppler and MuPDF decode it differently, and ours follows MuPDF.)
TEST(Pictures, SixteenBitPicturesWithPngPredictors) {
    if (!fs::exists(kCorpus)) GTEST_SKIP() << "no corpus at " << kCorpus;
    if (!ToolsPresent()) GTEST_SKIP() << "pdfimages, mutool or PIL is not installed";
    const fs::path work = ScratchFolder("halvora-pictures-16");
    ASSERT_FALSE(work.empty());
    for (const char* name : {"qpdf/qpdf_qtest_qpdf_png-filters.pdf", "qpdf/qpdf_qtest_qpdf_png-filters-decoded.pdf"}) {
        ASSERT_TRUE(fs::exists(kCorpus / name)) << name;
        const Outcome o = Examine(name, work);
        EXPECT_TRUE(o.opened) << name;
        EXPECT_GE(o.compared, 12) << name;
        EXPECT_EQ(o.pixelsequal, o.compared) << name;
        EXPECT_TRUE(o.problems.empty()) << name << ": " << (o.problems.empty() ? "" : o.problems[0]);
    }
    fs::remove_all(work);
}

}  // namespace
}  // namespace pictures_test
}  // namespace halvora::integration
