// Every JBIG2 picture of the corpus's bitmap-*.pdf (and the two jbig2_*.pdf) decoded by our
// decoder and compared pixel for pixel with poppler's (pdfimages). The picture's stream and
// globals are taken out of the PDF with qpdf at test time.
#include "bilevel_test_support.h"
#include "pdf/file/bilevel/bilevel_filters.h"
#include "pdf/file/bilevel/jbig2_decoder.h"
#include "pdf/file/bilevel/jbig2dec_decoder.h"
#include "test_paths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <stdlib.h>
#include <filesystem>
#include <set>

namespace halvora {
namespace {

namespace fs = std::filesystem;
using bilevel_test::Bytes;
using bilevel_test::PixelDifference;
using bilevel_test::ReadFileBytes;
using bilevel_test::ReadPbm;

const fs::path kCorpus = fs::path(HALVORA_CORPUS_DIR) / "pdfjs";

// The bitmap-*.pdf files are variants of one test picture, each coded with other JBIG2 tools.
// Poppler gets these wrong (it reports errors for most of them), so they are compared with
// poppler's picture of the plain file instead of their own.
const std::set<std::string> kPopplerMisdecodes = {
    "bitmap-composite-and-xnor-halftone", "bitmap-halftone-composite",
    "bitmap-halftone-skip-dummy", "bitmap-halftone-skip-grid",
    "bitmap-halftone-skip-grid-template1", "bitmap-halftone-skip-grid-template2",
    "bitmap-halftone-skip-grid-template3", "bitmap-refine-customat-tpgron",
    "bitmap-refine-template1-tpgron", "bitmap-refine-tpgron",
    "bitmap-symbol-context-reuse", "bitmap-symbol-symhuff-texthuff",
    "bitmap-symbol-symhuff-texthuffB10B13", "bitmap-symbol-symhuffB5B3-texthuffB7B9B12",
    "bitmap-symbol-symhuffcustom-texthuffcustom", "bitmap-symbol-symhuffrefine-textrefine",
    "bitmap-symbol-symhuffrefineseveral",
    "bitmap-symbol-symhuffuncompressed-texthuff",
};
const std::string kPlainPicture = "bitmap-symbol";

// Poppler cannot read a stream that starts with a JBIG2 file header; jbig2dec in embedded mode
// cannot either. It is compared with jbig2dec's picture of the same stream without the header.
const std::string kFileHeader = "jbig2_file_header";

// Files whose generic, symbol and halftone coding jbig2dec decodes as poppler does: the
// outside decoder's wrapper must give the same picture for them.
const std::set<std::string> kJbig2decAgrees = {
    "bitmap-template1", "bitmap-template2-tpgdon", "bitmap-customat", "bitmap-mmr", "bitmap-symbol",
    "bitmap-symbol-textrefine", "bitmap-halftone", "bitmap-halftone-10bpp-mmr", "bitmap-p32-eof",
    "bitmap-stripe-initially-unknown-height", "jbig2_symbol_offset",
};

struct Extracted {
    Bytes stream, globals;
    int32_t width = 0, height = 0;
    BilevelBitmap poppler;
};

bool ToolsPresent() {
    static const bool present = std::system("command -v qpdf >/dev/null 2>&1 && command -v pdfimages >/dev/null 2>&1 "
                                            "&& test -x /usr/bin/python3") == 0;
    return present;
}

// The folder the extracted pictures go to: the test tree's own under CTest, else a private
// folder made for this run.
fs::path WorkFolder() {
    static const fs::path folder = [] {
        if (const char* tmp = std::getenv("HALVORA_TEST_TMP")) return fs::path(tmp) / "bilevel";
        std::string templ = (fs::temp_directory_path() / "halvora-bilevel-XXXXXX").string();
        if (!mkdtemp(templ.data())) return fs::path();
        return fs::path(templ);
    }();
    return folder;
}

// Runs the fixture script once per file into the work folder.
std::optional<Extracted> Extract(const std::string& name) {
    if (WorkFolder().empty()) return std::nullopt;
    const fs::path dir = WorkFolder() / name;
    if (!fs::exists(dir / "stream.jb2")) {
        const std::string cmd = "/usr/bin/python3 '" + std::string(HALVORA_FIXTURES_DIR) +
                                "/bilevel/extract_jbig2.py' '" + (kCorpus / (name + ".pdf")).string() + "' '" +
                                dir.string() + "' >/dev/null 2>&1";
        if (std::system(cmd.c_str()) != 0) return std::nullopt;
    }
    Extracted e;
    e.stream = ReadFileBytes((dir / "stream.jb2").string());
    e.globals = ReadFileBytes((dir / "globals.jb2").string());
    std::ifstream info(dir / "info.txt");
    info >> e.width >> e.height;
    e.poppler = ReadPbm((dir / "expected.pbm").string());
    return e;
}

std::vector<std::string> CorpusFiles() {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(kCorpus, ec)) {
        const std::string stem = entry.path().stem().string();
        if (entry.path().extension() == ".pdf" && (stem.rfind("bitmap-", 0) == 0 || stem.rfind("jbig2_", 0) == 0)) {
            names.push_back(stem);
        }
    }
    std::sort(names.begin(), names.end());
    if (names.empty()) names.push_back("");  // one test that skips: the corpus is absent
    return names;
}

class Jbig2Corpus : public testing::TestWithParam<std::string> {};

TEST_P(Jbig2Corpus, OurDecoderMatchesTheReferencePicture) {
    const std::string name = GetParam();
    if (name.empty()) GTEST_SKIP() << "corpus absent: " << kCorpus;
    if (!ToolsPresent()) GTEST_SKIP() << "qpdf, pdfimages or /usr/bin/python3 missing";
    const std::optional<Extracted> e = Extract(name);
    ASSERT_TRUE(e) << "could not extract the JBIG2 picture of " << name;

    int32_t composed = 0;
    bool damaged = true;
    const std::optional<BilevelBitmap> ours = DecodeJbig2File(e->stream, e->globals, 1, composed, {}, &damaged);
    ASSERT_TRUE(ours) << "no page composed";
    EXPECT_EQ(composed, 1);
    EXPECT_FALSE(damaged) << "a sound stream must not be handed to the outside decoder";
    EXPECT_EQ(ours->width, e->width);
    EXPECT_EQ(ours->height, e->height);

    BilevelBitmap expected = e->poppler;
    if (kPopplerMisdecodes.count(name)) {
        const std::optional<Extracted> plain = Extract(kPlainPicture);
        ASSERT_TRUE(plain);
        expected = plain->poppler;
    } else if (name == kFileHeader) {
        ASSERT_GT(e->stream.size(), 13u);
        const Bytes headerless(e->stream.begin() + 13, e->stream.end());
        const std::optional<BilevelBitmap> theirs = DecodeJbig2WithJbig2dec(headerless, {});
        if (!theirs) GTEST_SKIP() << "built without jbig2dec";
        expected = *theirs;
    }
    EXPECT_EQ(PixelDifference(*ours, expected), 0);

    if (kJbig2decAgrees.count(name) && Jbig2decAvailable()) {
        const std::optional<BilevelBitmap> theirs = DecodeJbig2WithJbig2dec(e->stream, e->globals);
        ASSERT_TRUE(theirs);
        EXPECT_EQ(PixelDifference(*theirs, e->poppler), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Files, Jbig2Corpus, testing::ValuesIn(CorpusFiles()),
                         [](const testing::TestParamInfo<std::string>& param) {
                             std::string n = param.param.empty() ? "absent" : param.param;
                             for (char& c : n) {
                                 if (!isalnum(static_cast<unsigned char>(c))) c = '_';
                             }
                             return n;
                         });

// The filter form: 0 = black, cut or padded to the picture's size.
TEST(Jbig2Filter, SamplesAreTheInvertedPageAtThePictureSize) {
    if (CorpusFiles().front().empty() || !ToolsPresent()) GTEST_SKIP() << "corpus or tools absent";
    const std::optional<Extracted> e = Extract(kPlainPicture);
    ASSERT_TRUE(e);
    Bytes samples = e->stream;
    ASSERT_EQ(JBIG2DecodeFilter(samples, e->globals, e->width, e->height), FilterResult::Decoded);
    BilevelBitmap page(e->width, e->height, 0);
    ASSERT_EQ(samples.size(), page.bits.size());
    page.bits = samples;
    for (uint8_t& v : page.bits) v = static_cast<uint8_t>(~v);
    page.ClearPadding();
    EXPECT_EQ(PixelDifference(page, e->poppler), 0);

    // A picture wider and taller than the page: the rest is white (1).
    samples = e->stream;
    ASSERT_EQ(JBIG2DecodeFilter(samples, e->globals, e->width + 9, e->height + 2), FilterResult::Decoded);
    const size_t stride = (static_cast<size_t>(e->width) + 9 + 7) / 8;
    EXPECT_EQ(samples.size(), stride * static_cast<size_t>(e->height + 2));
    EXPECT_EQ(samples.back(), 0xFF);

    Bytes garbage{1, 2, 3};
    EXPECT_EQ(JBIG2DecodeFilter(garbage, {}, 10, 10), FilterResult::NotDecoded);
    EXPECT_EQ(garbage, (Bytes{1, 2, 3}));
}

}  // namespace
}  // namespace halvora
