// The text of the corpus against pdftotext. Each file runs through the probe (--text) in its own
// process; form XObjects are split into the page content there, so their text counts as the
// page's own. pdftotext also prints the text that annotation and form-field appearance streams
// draw; that text belongs to the annotations, not to the page content our page text holds, so
// pdftotext reads a copy with the annotations taken off the pages (drop_annots.js through
// `mutool run`) whenever the file has any. Per file, the characters of both texts (blanks left
// out) are compared as multisets: |A ∩ B| / |A ∪ B| must reach 98% for every file and in total,
// except for the files listed with the reason our decoding differs. Files the probe cannot open
// are listed, not compared.
#include "json_value.h"
#include "corpus_files.h"
#include "subprocess.h"

#include "foundation/utf.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <set>
#include <thread>

namespace halvora::integration {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const fs::path kCorpus = HALVORA_CORPUS_DIR;
const fs::path kDropAnnots = fs::path(HALVORA_TESTS_DIR) / "integration" / "drop_annots.js";

// Pages compared per file: the probe interprets every page, pdftotext is asked for as many.
constexpr int kPagesPerFile = 6;
constexpr double kThreshold = 0.98;
// Every fourth file of the sorted corpus keeps the run well within two minutes under the
// sanitizers on two cores; HALVORA_FULL_CORPUS set in the environment compares every file.
constexpr size_t kSampleEvery = 4;

// User passwords of the encrypted corpus files that need one to open.
const std::map<std::string, std::string> kPasswords = {
    {"qpdf/qpdf_qtest_qpdf_enc-R3,V2,U=view,O=master.pdf", "view"},
    {"qpdf/qpdf_qtest_qpdf_enc-XI-R6,V5,U=view,attachments,cleartext-metadata.pdf", "view"},
    {"qpdf/qpdf_qtest_qpdf_enc-XI-R6,V5,U=wwwww,O=wwwww.pdf", "wwwww"},
    {"qpdf/qpdf_qtest_qpdf_unfilterable-with-crypt.pdf", "attachment"},
};

// Why a file's text differs on purpose.
const char* const kOffPage = "pdftotext leaves out the text beyond the page edge; every text object counts here";
const char* const kIdentity = "Identity-H without ToUnicode: the text is the CIDs themselves";
const char* const kLatinTables =
    "Symbol and ZapfDingbats codes decode through the Latin tables, not the fonts' own encodings";
const char* const kOtherCodes = "pdftotext decodes this font's codes to other characters; ours are the font's own code table";
const char* const kCodeZero = "the ToUnicode map targets U+FFFF, which stands for the code 0";
const char* const kNoCodePage = "GBKp-EUC-H is not among the CMaps with a code page: the bytes show as single-byte codes";
const char* const kVariableCMap =
    "an embedded CMap with codes of one to three bytes (UTF-8): its mappings are not read, the bytes are one-byte codes";
const char* const kVisibilityExpression =
    "/VE visibility expressions are not read: a membership dictionary without /OCGs hides its content";
const char* const kUncoveredCode =
    "a code neither the ToUnicode map nor the encoding covers keeps its own value; pdftotext drops it";
const char* const kTrueTypeDefault =
    "a TrueType font without /Encoding decodes through PDFDocEncoding, the record's default; pdftotext takes "
    "StandardEncoding";
const char* const kGlyphNames =
    "glyph names outside the glyph list (one.oldstyle, f_f_i, Cnn, Gxx) leave the code to the base encoding; "
    "pdftotext derives characters from such names";
const char* const kEmptyMap = "Identity-H with a ToUnicode map that maps nothing: the text is the CIDs themselves";
const char* const kBuiltIn =
    "an embedded Type 1 program without /Encoding: its own encoding is not read, the codes decode through "
    "StandardEncoding";
const char* const kRangeArray =
    "a bfrange with an array of targets ends its block: those codes and the block's later lines keep no mapping";
const char* const kFirstRange =
    "a ToUnicode range crossing a byte boundary (<00ff> <01ff>) also covers later single mappings: the first range "
    "that covers a code decides here, pdftotext lets the later mapping win";
const char* const kPredefinedUCS =
    "the ToUnicode map takes its mappings from a predefined CMap (usecmap /Adobe-Korea1-UCS2), which is not loaded";
const char* const kNoTextObject = "text shown outside BT ... ET is not read";
const char* const kActualText = "/ActualText of marked content is not read: the glyphs shown count";
const char* const kExponent =
    "a font size in exponent form (1e2) is taken as a number here; pdftotext rejects the operand and drops the text";
const char* const kMixedCodes =
    "an embedded CMap mixing a one-byte code (<20>) with two-byte codes: the space is read as part of a two-byte code";
const char* const kDamagedStream =
    "a content stream with a wrong /Length and no endstream: its text is not read here, pdftotext searches on";

const std::map<std::string, const char*> kDecodingDiffers = {
    {"pdfjs/ShowText-ShadingPattern.pdf", kOffPage},
    {"pdfjs/ZapfDingbats.pdf", kLatinTables},
    {"pdfjs/arial_unicode_ab_cidfont.pdf", kCodeZero},
    {"pdfjs/arial_unicode_en_cidfont.pdf", kIdentity},
    {"pdfjs/bug1046314.pdf", kRangeArray},
    {"pdfjs/bug1771477.pdf", kIdentity},
    {"pdfjs/bug2013793.pdf", kRangeArray},
    {"pdfjs/bug859204.pdf", kBuiltIn},
    {"pdfjs/bug946506.pdf", kOffPage},
    {"pdfjs/complex_ttf_font.pdf", kIdentity},
    {"pdfjs/font_ascent_descent.pdf", kGlyphNames},
    {"pdfjs/issue10388_reduced.pdf", kNoTextObject},
    {"pdfjs/issue11016_reduced.pdf", kGlyphNames},
    {"pdfjs/issue11150_reduced.pdf", kLatinTables},
    {"pdfjs/issue13211.pdf", kFirstRange},
    {"pdfjs/issue13226.pdf", kActualText},
    {"pdfjs/issue14565.pdf", kBuiltIn},
    {"pdfjs/issue15516_reduced.pdf", kGlyphNames},
    {"pdfjs/issue16176.pdf", kIdentity},
    {"pdfjs/issue16538.pdf", kIdentity},
    {"pdfjs/issue2017r.pdf", kTrueTypeDefault},
    {"pdfjs/issue20232.pdf", kVariableCMap},
    {"pdfjs/issue2176.pdf", kGlyphNames},
    {"pdfjs/issue2884_reduced.pdf", kEmptyMap},
    {"pdfjs/issue3521.pdf", kNoCodePage},
    {"pdfjs/issue3566.pdf", kBuiltIn},
    {"pdfjs/issue4550.pdf", kGlyphNames},
    {"pdfjs/issue5010.pdf", kPredefinedUCS},
    {"pdfjs/issue6231_1.pdf", kBuiltIn},
    {"pdfjs/issue6721_reduced.pdf", kUncoveredCode},
    {"pdfjs/issue6901.pdf", kBuiltIn},
    {"pdfjs/issue7454.pdf", kOffPage},
    {"pdfjs/issue7580.pdf", kTrueTypeDefault},
    {"pdfjs/issue7901.pdf", kMixedCodes},
    {"pdfjs/issue9915_reduced.pdf", kOtherCodes},
    {"pdfjs/noembed-identity.pdf", kIdentity},
    {"pdfjs/sci-notation.pdf", kExponent},
    {"pdfjs/standard_fonts.pdf", kLatinTables},
    {"pdfjs/visibility_expressions.pdf", kVisibilityExpression},
    {"qpdf/compare-for-test_qtest_compare_diff-data-enc.pdf", kOffPage},
    {"qpdf/compare-for-test_qtest_compare_diff-data.pdf", kOffPage},
    {"qpdf/compare-for-test_qtest_compare_diff-id.pdf", kOffPage},
    {"qpdf/compare-for-test_qtest_compare_diff-stream-dict.pdf", kOffPage},
    {"qpdf/compare-for-test_qtest_compare_enc1.pdf", kOffPage},
    {"qpdf/compare-for-test_qtest_compare_ostream1.pdf", kOffPage},
    {"qpdf/compare-for-test_qtest_compare_ostream2.pdf", kOffPage},
    {"qpdf/compare-for-test_qtest_compare_zlib-9.pdf", kOffPage},
    {"qpdf/compare-for-test_qtest_compare_zlib-new-id.pdf", kOffPage},
    {"qpdf/compare-for-test_qtest_compare_zlib-new-id2.pdf", kOffPage},
    {"qpdf/compare-for-test_qtest_compare_zlib-ng.pdf", kOffPage},
    {"qpdf/qpdf_qtest_qpdf_fx-overlay-64.pdf", kOffPage},
    {"qpdf/qpdf_qtest_qpdf_fx-overlay-66.pdf", kOffPage},
    {"qpdf/qpdf_qtest_qpdf_xref-compressed-in-compressed.pdf", kDamagedStream},
};

using Counts = std::map<char32_t, int64_t>;

Counts NonBlankCharacters(const std::u16string& text) {
    Counts counts;
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        }
        // Direction marks are no characters of the text: pdftotext puts them around right-to-left runs.
        const bool directionmark =
            c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
        if (c <= 0x20 || c == 0xA0 || c == 0xFFFF || c == 0xFEFF || (c >= 0x2000 && c <= 0x200B) || c == 0x3000 ||
            c == 0x0C || directionmark) {
            continue;
        }
        // pdftotext spells the Latin ligatures out; so are ours counted.
        static const char* const kLigatures[] = {"ff", "fi", "fl", "ffi", "ffl", "st", "st"};
        if (c >= 0xFB00 && c <= 0xFB06) {
            for (const char* l = kLigatures[c - 0xFB00]; *l != '\0'; ++l) ++counts[static_cast<char32_t>(*l)];
            continue;
        }
        ++counts[c];
    }
    return counts;
}

struct Overlap {
    int64_t common = 0;
    int64_t all = 0;
    int64_t ours = 0;
    int64_t theirs = 0;
    double Ratio() const { return all == 0 ? 1.0 : double(common) / double(all); }
};

Overlap Jaccard(const Counts& a, const Counts& b) {
    Overlap o;
    std::set<char32_t> keys;
    for (const auto& [c, n] : a) keys.insert(c);
    for (const auto& [c, n] : b) keys.insert(c);
    for (const char32_t c : keys) {
        const auto ia = a.find(c), ib = b.find(c);
        const int64_t na = ia == a.end() ? 0 : ia->second, nb = ib == b.end() ? 0 : ib->second;
        o.common += std::min(na, nb);
        o.all += std::max(na, nb);
        o.ours += na;
        o.theirs += nb;
    }
    return o;
}

struct FileResult {
    std::string rel;
    bool compared = false;
    bool notopened = false;
    Overlap overlap;
    std::string problem;
};

// The file pdftotext reads: a decrypted copy in `scratch` without the pages' annotations when
// the file has some, else the file itself.
fs::path WithoutAnnotations(const fs::path& file, const std::string* password, const fs::path& scratch) {
    std::vector<std::string> args = {"mutool", "run", kDropAnnots.string(), file.string(), scratch.string()};
    if (password != nullptr) args.push_back(*password);
    const ProcessResult mutool = RunProcess(args, 60s);
    if (mutool.Exited(0) && mutool.out.rfind("dropped", 0) == 0 && fs::exists(scratch)) return scratch;
    return file;
}

void CompareFile(const fs::path& file, const fs::path& scratch, FileResult& r) {
    const auto password = kPasswords.find(r.rel);
    const std::string* pw = password != kPasswords.end() ? &password->second : nullptr;
    std::vector<std::string> oracle = {"pdftotext", "-q", "-raw", "-l", std::to_string(kPagesPerFile)};
    std::vector<std::string> probe = {HALVORA_PROBE_PATH, file.string(), "--text"};
    if (pw != nullptr) {
        oracle.insert(oracle.end(), {"-upw", *pw});
        probe.insert(probe.end(), {"--password", *pw});
    }
    oracle.insert(oracle.end(), {WithoutAnnotations(file, pw, scratch).string(), "-"});
    const ProcessResult theirtext = RunProcess(oracle, 60s);
    std::error_code ec;
    fs::remove(scratch, ec);
    if (!theirtext.Exited(0)) return;
    const Counts theirs = NonBlankCharacters(FromUtf8(theirtext.out));
    if (theirs.empty()) return;  // a file without text
    const ProcessResult ourtext = RunProcess(probe, 120s);
    r.compared = true;
    if (!ourtext.Exited(0)) {
        r.problem = "probe did not end cleanly";
        return;
    }
    const auto json = ParseJson(ourtext.out);
    const JsonValue* result = json ? json->Get("result") : nullptr;
    const JsonValue* list = json ? json->Get("pages") : nullptr;
    if (!result || result->number != 0 || !list || !list->IsArray() || list->items.empty()) {
        r.compared = false;
        r.notopened = true;
        return;
    }
    std::u16string ours;
    for (size_t i = 0; i < list->items.size() && i < static_cast<size_t>(kPagesPerFile); ++i) {
        if (const JsonValue* t = list->items[i].Get("text")) ours += FromUtf8(t->text);
    }
    r.overlap = Jaccard(NonBlankCharacters(ours), theirs);
}

std::vector<fs::path> CorpusFiles() { return integration::CorpusFiles(kCorpus, kSampleEvery); }

TEST(TextAgainstOracles, CharactersAgreeWithPdftotext) {
    if (!fs::is_directory(kCorpus)) GTEST_SKIP() << "no corpus at " << kCorpus;
    if (!RunProcess({"pdftotext", "-v"}, 30s).started) GTEST_SKIP() << "poppler-utils are not installed";
    if (!RunProcess({"mutool", "-v"}, 30s).started) GTEST_SKIP() << "mutool is not installed";
    const fs::path scratch = ScratchFolder("halvora-text");
    ASSERT_FALSE(scratch.empty());
    const std::vector<fs::path> files = CorpusFiles();
    std::vector<FileResult> results(files.size());
    std::atomic<size_t> next{0};
    const unsigned workers = std::max(2u, std::thread::hardware_concurrency());
    std::vector<std::thread> pool;
    for (unsigned w = 0; w < workers; ++w) {
        pool.emplace_back([&] {
            for (size_t i = next++; i < files.size(); i = next++) {
                results[i].rel = fs::relative(files[i], kCorpus).generic_string();
                CompareFile(files[i], scratch / (std::to_string(i) + ".pdf"), results[i]);
            }
        });
    }
    for (std::thread& t : pool) t.join();
    std::error_code ec;
    fs::remove_all(scratch, ec);

    Overlap total;
    int comparedfiles = 0, excusedfiles = 0;
    for (const FileResult& r : results) {
        if (r.notopened) std::cout << "  (not opened) " << r.rel << "\n";
        if (!r.compared) continue;
        ++comparedfiles;
        EXPECT_TRUE(r.problem.empty()) << r.rel << ": " << r.problem;
        const auto excuse = kDecodingDiffers.find(r.rel);
        const bool excused = excuse != kDecodingDiffers.end();
        if (excused) {
            ++excusedfiles;
        } else {
            total.common += r.overlap.common;
            total.all += r.overlap.all;
            EXPECT_GE(r.overlap.Ratio(), kThreshold) << r.rel;
        }
        std::cout << (excused ? "  (excused) " : "  ") << r.rel << " " << r.overlap.Ratio() * 100 << "% (ours "
                  << r.overlap.ours << ", pdftotext " << r.overlap.theirs << ", common " << r.overlap.common << ")"
                  << (excused ? std::string(": ") + excuse->second : std::string()) << "\n";
    }
    std::cout << "files with text compared: " << comparedfiles << " (" << excusedfiles
              << " excused), total over the others " << total.Ratio() * 100 << "%\n";
    EXPECT_GE(total.Ratio(), kThreshold);
}

}  // namespace
}  // namespace halvora::integration
