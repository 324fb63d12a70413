// The JBIG2 pictures of the corpus's bitmap-*.pdf, read by our reader and decoded through the
// picture path by our own decoder (jbig2dec switched off), by jbig2dec alone, and as a page
// shows them (ours first, jbig2dec only where ours reports damage), each compared pixel for
// pixel with what `pdfimages -png` gives. Prints the figures per file.
#include "jbig2_conformance.h"
#include "subprocess.h"

#include "model/document_state.h"
#include "pdf/file/bilevel/jbig2dec_decoder.h"
#include "pdf/file/object_lookup.h"
#include "pdf/file/open_with_prepass.h"
#include "pdf/resources/picture_decoding.h"
#include "pdf/resources/xobject_directory.h"
#include "platform/dib/dib_library.h"
#include "platform/headless_services.h"
#include "test_paths.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <unistd.h>

namespace halvora::integration {
namespace jbig2_test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const fs::path kCorpus = fs::path(HALVORA_CORPUS_DIR) / "pdfjs";

// jbig2dec 0.19 decodes these without a complaint to other pixels (mutool, which builds on it,
// gives the same wrong pixels); poppler and our decoder agree on the common picture. Since our
// decoder reports no damage on them, the page shows ours.
const std::set<std::string> kJbig2decWrong = {
    "bitmap-halftone-composite", "bitmap-refine-page-subrect", "bitmap-symbol-symhuffrefineone",
    "bitmap-symbol-texthuffrefinecustom", "bitmap-symbol-texthuffrefinecustomposdims",
};

// Black and white per pixel, rows from the top; empty when there is no picture.
struct Pixels {
    int32_t width = 0, height = 0;
    std::vector<uint8_t> black;
};

bool PixelIsBlack(const dib& d, const uint8_t* row, int32_t x) {
    const int32_t bits = DibBitCount(d);
    if (bits == 24 || bits == 32) {
        const uint8_t* p = row + static_cast<size_t>(x) * static_cast<size_t>(bits / 8);
        return p[0] + p[1] + p[2] < 3 * 128;
    }
    int32_t index = 0;
    if (bits == 8) {
        index = row[x];
    } else if (bits == 4) {
        index = (row[x / 2] >> (x % 2 == 0 ? 4 : 0)) & 15;
    } else {
        index = (row[x / 8] >> (7 - x % 8)) & 1;
    }
    const RGBQUAD& q = d.pmi->bmiColors[static_cast<size_t>(index)];
    return q.rgbRed + q.rgbGreen + q.rgbBlue < 3 * 128;
}

Pixels PixelsOf(const dib& d) {
    Pixels p;
    if (!d.poi || !d.pmi) return p;
    const int32_t bits = DibBitCount(d);
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) return p;
    p.width = DibWidth(d);
    p.height = DibHeight(d);
    p.black.reserve(static_cast<size_t>(p.width) * static_cast<size_t>(p.height));
    for (int32_t y = 0; y < p.height; ++y) {
        const uint8_t* row = d.TopRow(y);
        for (int32_t x = 0; x < p.width; ++x) p.black.push_back(PixelIsBlack(d, row, x) ? 1 : 0);
    }
    return p;
}

Pixels PixelsOf(const BilevelBitmap& b) {
    Pixels p{b.width, b.height, {}};
    for (int32_t y = 0; y < b.height; ++y) {
        for (int32_t x = 0; x < b.width; ++x) p.black.push_back(static_cast<uint8_t>(b.Get(x, y)));
    }
    return p;
}

// Pixels that differ; -1 when either is missing or the sizes differ.
int64_t Difference(const Pixels& a, const Pixels& b) {
    if (a.black.empty() || b.black.empty() || a.width != b.width || a.height != b.height) return -1;
    int64_t n = 0;
    for (size_t i = 0; i < a.black.size(); ++i) n += a.black[i] != b.black[i];
    return n;
}

fs::path WorkFolder() {
    static const fs::path folder = [] {
        const char* tmp = std::getenv("HALVORA_TEST_TMP");
        std::string templ = (fs::path(tmp ? tmp : fs::temp_directory_path().string()) / "jbig2-XXXXXX").string();
        fs::create_directories(fs::path(templ).parent_path());
        if (!mkdtemp(templ.data())) return fs::path();
        return fs::path(templ);
    }();
    return folder;
}

// The first picture of the file's first page as `pdfimages -png` writes it.
Pixels PdfimagesPicture(const std::string& name) {
    const fs::path prefix = WorkFolder() / name;
    const ProcessResult r = RunProcess(
        {"pdfimages", "-png", "-f", "1", "-l", "1", (kCorpus / (name + ".pdf")).string(), prefix.string()}, 60s);
    const fs::path png = prefix.string() + "-000.png";
    Pixels p;
    if (!r.Exited(0) || !fs::exists(png)) return p;
    std::ifstream in(png, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    dib d;
    OpenDibFromMemory(d, bytes, kOpenByContent);
    p = PixelsOf(d);
    FreeDib(d);
    fs::remove(png);
    return p;
}

struct Decoded {
    Pixels ours, jbig2dec, shown;
};

// The fields of the JBIG2 picture path, taken from the record as the picture loader takes them.
PictureDecodeFields FieldsOf(const TBild& b) {
    PictureDecodeFields f;
    f.pos2 = b.pos2;
    f.len = b.len;
    f.filter = b.filter;
    f.filters = b.filters;
    f.filterssetted = b.filterssetted;
    f.width = b.width;
    f.height = b.height;
    f.bpp = b.bpp;
    f.isimage = b.isimage;
    f.FarbMODE = b.FarbMODE;
    f.imagemask = b.imagemask;
    f.jbig2globalslensetted = b.jbig2globalslensetted;
    f.jbig2globalsbuf = b.jbig2globalsbuf;
    f.jbig2globalslen = b.jbig2globalslen;
    return f;
}

Pixels DecodeThroughPicturePath(DocumentState& doc, const TBild& b, bool use_jbig2dec) {
    PictureDecodeFields f = FieldsOf(b);
    PictureDecodeContext ctx;
    ctx.fb = &doc.fb;
    ctx.object_position = [&doc](int32_t obj, int32_t gen) { return ObjectPosition(doc, obj, gen); };
    ctx.use_jbig2dec = use_jbig2dec;
    LoadOnePicture(f, ctx);
    Pixels p = PixelsOf(f.di);
    FreeDib(f.di);
    return p;
}

// The stream bytes of the record as the picture path reads them, for jbig2dec alone.
std::vector<uint8_t> StreamBytes(DocumentState& doc, const TBild& b) {
    FileBuffer& fb = doc.fb;
    fb.SetLexPos(b.pos2);
    if (fb.ReadToken() != "stream") return {};
    const int64_t left = static_cast<int64_t>(fb.flen) - fb.fpos;
    if (left <= 0 || fb.fpos < 0 || b.len <= 0) return {};
    return std::vector<uint8_t>(fb.fi + fb.fpos, fb.fi + fb.fpos + std::min<int64_t>(b.len, left));
}

// Opens the file and decodes its first JBIG2 picture three ways; nullopt when it has none.
std::optional<Decoded> DecodeFile(const std::string& name) {
    HeadlessServices hs;
    DocumentState doc(hs.services());
    if (!openthePDFnow(doc, (kCorpus / (name + ".pdf")).string())) return std::nullopt;
    ReadPicturesAndSoftMasks(doc);
    for (TBild& b : doc.pictures.bilder) {
        if (!b.isimage || b.filter != kImageFilterJBIG2) continue;
        Decoded d;
        d.ours = DecodeThroughPicturePath(doc, b, false);
        d.shown = DecodeThroughPicturePath(doc, b, true);
        const std::vector<uint8_t> stream = StreamBytes(doc, b);
        const size_t globals = std::min<size_t>(b.jbig2globalsbuf.size(), static_cast<size_t>(std::max(b.jbig2globalslen, 0)));
        if (auto page = DecodeJbig2WithJbig2dec(stream, std::span<const uint8_t>(b.jbig2globalsbuf.data(), globals))) {
            d.jbig2dec = PixelsOf(*page);
        }
        return d;
    }
    return std::nullopt;
}

std::vector<std::string> BitmapFiles() {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(kCorpus, ec)) {
        const std::string stem = entry.path().stem().string();
        if (entry.path().extension() == ".pdf" && stem.rfind("bitmap-", 0) == 0) names.push_back(stem);
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::string Figure(int64_t difference) {
    return difference < 0 ? "none" : difference == 0 ? "exact" : std::to_string(difference) + " px differ";
}

TEST(Jbig2Pictures, OurDecoderFirstGivesEveryConformancePicture) {
    const std::vector<std::string> files = BitmapFiles();
    if (files.empty()) GTEST_SKIP() << "no bitmap-*.pdf at " << kCorpus;
    if (!RunProcess({"pdfimages", "-v"}, 20s).started) GTEST_SKIP() << "pdfimages is not installed";
    ASSERT_FALSE(WorkFolder().empty());
    const Pixels plain = PdfimagesPicture(kPlainFile);
    ASSERT_FALSE(plain.black.empty()) << "pdfimages gave no picture for " << kPlainFile;

    int ours_exact = 0, jbig2dec_exact = 0, shown_exact = 0;
    for (const std::string& name : files) {
        SCOPED_TRACE(name);
        const bool wrong = kPdfimagesWrong.count(name) != 0;
        const Pixels expected = wrong ? plain : PdfimagesPicture(name);
        ASSERT_FALSE(expected.black.empty()) << "pdfimages gave no picture";
        const std::optional<Decoded> d = DecodeFile(name);
        ASSERT_TRUE(d) << "no JBIG2 picture found by our reader";
        const int64_t ours = Difference(d->ours, expected);
        const int64_t theirs = Difference(d->jbig2dec, expected);
        const int64_t shown = Difference(d->shown, expected);
        ours_exact += ours == 0;
        jbig2dec_exact += theirs == 0;
        shown_exact += shown == 0;
        std::printf("%-45s ours: %-16s jbig2dec: %-16s page: %-16s%s\n", name.c_str(), Figure(ours).c_str(),
                    Figure(theirs).c_str(), Figure(shown).c_str(), wrong ? " (against the plain picture)" : "");
        EXPECT_EQ(ours, 0) << "our decoder";
        EXPECT_EQ(shown, 0) << "the picture path, ours first";
        // jbig2dec's figure is printed only: the page no longer rests on it.
        if (kJbig2decWrong.count(name) != 0 && theirs == 0) std::printf("  jbig2dec now decodes %s right\n", name.c_str());
    }
    std::printf("%zu files: ours exact %d, jbig2dec exact %d, picture path exact %d\n", files.size(), ours_exact,
                jbig2dec_exact, shown_exact);
    std::error_code ec;
    fs::remove_all(WorkFolder(), ec);
}

}  // namespace
}  // namespace jbig2_test
}  // namespace halvora::integration
