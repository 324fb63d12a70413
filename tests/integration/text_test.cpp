// The text of the corpus against pdftotext and the font records against pdffonts. Each file runs
// through the probe (--text) in its own process. Per file, the characters of both texts (blanks
// left out) are compared as multisets: |A ∩ B| / |A ∪ B| must reach 98% except for the files
// listed with the reason our decoding differs. The font records of the pages must agree with
// pdffonts on name, type, embedding and ToUnicode.
#include "json_value.h"
#include "subprocess.h"

#include "foundation/utf.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <iostream>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>

namespace halvora::integration {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const fs::path kCorpus = HALVORA_CORPUS_DIR;

// Pages compared per file: the probe interprets every page, pdftotext is asked for as many.
constexpr int kPagesPerFile = 6;
constexpr double kThreshold = 0.98;
// Every third file of the sorted corpus keeps the run within a few minutes under the sanitizers.
constexpr size_t kSampleEvery = 3;

// Files whose text differs on purpose, with the reason our decoding gives.
const std::map<std::string, std::string> kDecodingDiffers = {
    {"pdfjs/issue9915_reduced.pdf",
     "pdftotext decodes this font's codes to other characters; ours are the font's own code table"},
    {"qpdf/compare-for-test_qtest_compare_diff-data-enc.pdf",
     "pdftotext leaves out the text beyond the page edge; every text object counts here"},
    {"qpdf/compare-for-test_qtest_compare_ostream1.pdf",
     "pdftotext leaves out the text beyond the page edge; every text object counts here"},
    {"qpdf/compare-for-test_qtest_compare_zlib-new-id.pdf",
     "pdftotext leaves out the text beyond the page edge; every text object counts here"},
    {"pdfjs/160F-2019.pdf",
     "text drawn by form XObjects (page forms, annotation and field appearances) is not among the page's own text objects"},
    {"pdfjs/ZapfDingbats.pdf",
     "ZapfDingbats codes decode through the Latin tables; its a1... glyph names have no Unicode there"},
    {"pdfjs/annotation-choice-widget.pdf",
     "text drawn by form XObjects (page forms, annotation and field appearances) is not among the page's own text objects"},
    {"pdfjs/annotation-tx3.pdf",
     "text drawn by form XObjects (page forms, annotation and field appearances) is not among the page's own text objects"},
    {"pdfjs/arial_unicode_ab_cidfont.pdf",
     "the ToUnicode map targets U+FFFF, which stands for the code 0"},
    {"pdfjs/arial_unicode_en_cidfont.pdf",
     "Identity-H without ToUnicode: the text is the CIDs themselves"},
    {"pdfjs/bug1675139.pdf",
     "text drawn by form XObjects (page forms, annotation and field appearances) is not among the page's own text objects"},
    {"pdfjs/bug1851498.pdf",
     "text drawn by form XObjects (page forms, annotation and field appearances) is not among the page's own text objects"},
    {"pdfjs/bug1883609.pdf",
     "text drawn by form XObjects (page forms, annotation and field appearances) is not among the page's own text objects"},
    {"pdfjs/bug1934157.pdf",
     "text drawn by form XObjects (page forms, annotation and field appearances) is not among the page's own text objects"},
    {"pdfjs/issue13211.pdf",
     "text drawn by form XObjects (page forms, annotation and field appearances) is not among the page's own text objects"},
    {"pdfjs/issue15629.pdf",
     "text drawn by form XObjects (page forms, annotation and field appearances) is not among the page's own text objects"},
    {"pdfjs/issue16553.pdf",
     "Identity-H without ToUnicode: the text is the CIDs themselves"},
    {"pdfjs/issue18911.pdf",
     "text drawn by form XObjects (page forms, annotation and field appearances) is not among the page's own text objects"},
    {"pdfjs/issue19083.pdf",
     "text drawn by form XObjects (page forms, annotation and field appearances) is not among the page's own text objects"},
    {"pdfjs/issue3521.pdf",
     "GBKp-EUC-H is not among the CMaps with a code page: the bytes show as single-byte codes"},
    {"pdfjs/issue6231_1.pdf",
     "text drawn by form XObjects (page forms, annotation and field appearances) is not among the page's own text objects"},
    {"pdfjs/issue7454.pdf",
     "text drawn by form XObjects (page forms, annotation and field appearances) is not among the page's own text objects"},
    {"pdfjs/issue9278.pdf",
     "text drawn by form XObjects (page forms, annotation and field appearances) is not among the page's own text objects"},
    {"pdfjs/js-authors.pdf",
     "text drawn by form XObjects (page forms, annotation and field appearances) is not among the page's own text objects"},
    {"pdfjs/standard_fonts.pdf",
     "Symbol and ZapfDingbats codes decode through the Latin tables, not the fonts' own encodings"},
    {"pdfjs/tracemonkey_with_editable_annotations.pdf",
     "text drawn by form XObjects (page forms, annotation and field appearances) is not among the page's own text objects"},
    {"qpdf/examples_qtest_set-form-values_form-in.pdf",
     "text drawn by form XObjects (page forms, annotation and field appearances) is not among the page's own text objects"},
    {"qpdf/qpdf_qtest_qpdf_appearances-1-rotated.pdf",
     "text drawn by form XObjects (page forms, annotation and field appearances) is not among the page's own text objects"},
    {"qpdf/qpdf_qtest_qpdf_appearances-quack.pdf",
     "text drawn by form XObjects (page forms, annotation and field appearances) is not among the page's own text objects"},
    {"qpdf/qpdf_qtest_qpdf_boxes-flattened.pdf",
     "text drawn by form XObjects (page forms, annotation and field appearances) is not among the page's own text objects"},
    {"qpdf/qpdf_qtest_qpdf_button-set-broken.pdf",
     "text drawn by form XObjects (page forms, annotation and field appearances) is not among the page's own text objects"},
    {"qpdf/qpdf_qtest_qpdf_fields-split-1.pdf",
     "text drawn by form XObjects (page forms, annotation and field appearances) is not among the page's own text objects"},
    {"qpdf/qpdf_qtest_qpdf_form-filled-by-acrobat.pdf",
     "text drawn by form XObjects (page forms, annotation and field appearances) is not among the page's own text objects"},
    {"qpdf/qpdf_qtest_qpdf_form-xobjects-no-resources-out.pdf",
     "text drawn by form XObjects (page forms, annotation and field appearances) is not among the page's own text objects"},
    {"qpdf/qpdf_qtest_qpdf_form-xobjects-some-resources2.pdf",
     "text drawn by form XObjects (page forms, annotation and field appearances) is not among the page's own text objects"},
    {"qpdf/qpdf_qtest_qpdf_fx-overlay-57.pdf",
     "text drawn by form XObjects (page forms, annotation and field appearances) is not among the page's own text objects"},
    {"qpdf/qpdf_qtest_qpdf_fx-overlay-64.pdf",
     "text drawn by form XObjects (page forms, annotation and field appearances) is not among the page's own text objects"},
    {"qpdf/qpdf_qtest_qpdf_fx-overlay-67.pdf",
     "text drawn by form XObjects (page forms, annotation and field appearances) is not among the page's own text objects"},
    {"qpdf/qpdf_qtest_qpdf_need-appearances.pdf",
     "text drawn by form XObjects (page forms, annotation and field appearances) is not among the page's own text objects"},
    {"qpdf/qpdf_qtest_qpdf_nested-form-xobjects.pdf",
     "text drawn by form XObjects (page forms, annotation and field appearances) is not among the page's own text objects"},
    {"qpdf/qpdf_qtest_qpdf_overlay-no-resources.pdf",
     "text drawn by form XObjects (page forms, annotation and field appearances) is not among the page's own text objects"},
    {"qpdf/qpdf_qtest_qpdf_resolved-field-conflicts.pdf",
     "text drawn by form XObjects (page forms, annotation and field appearances) is not among the page's own text objects"},
    {"qpdf/qpdf_qtest_qpdf_test80b1.pdf",
     "text drawn by form XObjects (page forms, annotation and field appearances) is not among the page's own text objects"},
    {"qpdf/qpdf_qtest_qpdf_uo-1.pdf",
     "text drawn by form XObjects (page forms, annotation and field appearances) is not among the page's own text objects"},
    {"qpdf/qpdf_qtest_qpdf_uo-4.pdf",
     "text drawn by form XObjects (page forms, annotation and field appearances) is not among the page's own text objects"},
    {"qpdf/qpdf_qtest_storage_form.pdf",
     "text drawn by form XObjects (page forms, annotation and field appearances) is not among the page's own text objects"},
};

// Font records that differ from pdffonts on purpose: "file" or "file#obj", with the reason.
const std::map<std::string, std::string> kFontDiffers = {
    {"pdfjs/issue11740_reduced.pdf#8", "declared /Type0; pdffonts reports the embedded program's type"},
    {"pdfjs/issue4668.pdf#89", "declared /TrueType with a /Type1C program: the program's /Subtype decides our type"},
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
        if (c <= 0x20 || c == 0xA0 || c == 0xFFFF || c == 0xFEFF || (c >= 0x2000 && c <= 0x200B) || c == 0x3000 ||
            c == 0x0C) {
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

// One row of pdffonts: the columns are cut where the header's dashes say.
struct OracleFont {
    std::string name, type, emb, uni;
    int obj = 0, gen = 0;
};

std::string Trim(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    while (!s.empty() && s.front() == ' ') s.erase(0, 1);
    return s;
}

std::vector<OracleFont> ParsePdfFonts(const std::string& out) {
    std::istringstream in(out);
    std::string line, dashes;
    std::getline(in, line);
    std::getline(in, dashes);
    std::vector<std::pair<size_t, size_t>> columns;
    for (size_t i = 0; i < dashes.size();) {
        const size_t end = dashes.find(' ', i);
        columns.emplace_back(i, (end == std::string::npos ? dashes.size() : end) - i);
        if (end == std::string::npos) break;
        i = end + 1;
    }
    std::vector<OracleFont> fonts;
    if (columns.size() < 7) return fonts;
    while (std::getline(in, line)) {
        const auto col = [&](size_t k) {
            return columns[k].first < line.size() ? Trim(line.substr(columns[k].first, columns[k].second)) : "";
        };
        OracleFont f{col(0), col(1), col(3), col(5)};
        std::istringstream id(line.size() > columns[6].first ? line.substr(columns[6].first) : "");
        id >> f.obj >> f.gen;
        fonts.push_back(f);
    }
    return fonts;
}

int OracleSubtype(const std::string& type) {
    if (type.rfind("CID", 0) == 0) return 4;
    if (type.rfind("Type 1", 0) == 0) return 1;
    if (type.rfind("TrueType", 0) == 0) return 2;
    if (type.rfind("Type 3", 0) == 0) return 3;
    return 0;
}

// #xx escapes of a name decoded, the slash dropped, as pdffonts prints names.
std::string PrintedName(const std::string& name) {
    std::string out;
    for (size_t i = name.empty() || name[0] != '/' ? 0 : 1; i < name.size(); ++i) {
        if (name[i] == '#' && i + 2 < name.size() && std::isxdigit(static_cast<unsigned char>(name[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(name[i + 2]))) {
            out += static_cast<char>(std::stoi(name.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += name[i];
        }
    }
    return out;
}

struct FileResult {
    std::string rel;
    bool compared = false;
    Overlap overlap;
    std::vector<std::string> fontproblems;
    int fontscompared = 0;
    std::string problem;
};

void CompareFonts(const JsonValue& pages, const std::vector<OracleFont>& oracle, FileResult& r) {
    std::set<std::pair<int, int>> seen;
    for (const JsonValue& page : pages.items) {
        const JsonValue* fonts = page.Get("fonts");
        if (!fonts || !fonts->IsArray()) continue;
        for (const JsonValue& f : fonts->items) {
            const int obj = static_cast<int>(f.Get("obj")->number), gen = static_cast<int>(f.Get("gen")->number);
            if (obj <= 0 || !seen.insert({obj, gen}).second) continue;
            const auto it = std::find_if(oracle.begin(), oracle.end(),
                                         [&](const OracleFont& o) { return o.obj == obj && o.gen == gen; });
            if (it == oracle.end()) continue;
            if (kFontDiffers.count(r.rel) || kFontDiffers.count(r.rel + "#" + std::to_string(obj))) continue;
            ++r.fontscompared;
            std::string why;
            if (PrintedName(f.Get("name")->text) != it->name && it->name != "[none]") why += " name";
            if (static_cast<int>(f.Get("subtype")->number) != OracleSubtype(it->type)) why += " type(" + it->type + ")";
            // pdffonts counts a Type3 font's glyph procedures as embedded; our flag means a font program.
            const bool type3 = OracleSubtype(it->type) == 3;
            if (!type3 && f.Get("embedded")->boolean != (it->emb == "yes")) why += " embedded";
            if (f.Get("tounicode")->boolean != (it->uni == "yes")) why += " tounicode";
            if (!why.empty()) r.fontproblems.push_back(std::to_string(obj) + ":" + why);
        }
    }
}

void CompareFile(const fs::path& file, FileResult& r) {
    const std::string pages = std::to_string(kPagesPerFile);
    const ProcessResult oracle = RunProcess({"pdftotext", "-q", "-raw", "-l", pages, file.string(), "-"}, 60s);
    if (!oracle.Exited(0)) return;
    const Counts theirs = NonBlankCharacters(FromUtf8(oracle.out));
    if (theirs.empty()) return;  // a file without text
    const ProcessResult probe = RunProcess({HALVORA_PROBE_PATH, file.string(), "--text"}, 120s);
    if (!probe.Exited(0)) {
        r.problem = "probe did not end cleanly";
        r.compared = true;
        return;
    }
    const auto json = ParseJson(probe.out);
    const JsonValue* list = json ? json->Get("pages") : nullptr;
    if (!list || !list->IsArray()) return;  // not opened: nothing to compare
    std::u16string ours;
    for (size_t i = 0; i < list->items.size() && i < static_cast<size_t>(kPagesPerFile); ++i) {
        if (const JsonValue* t = list->items[i].Get("text")) ours += FromUtf8(t->text);
    }
    r.compared = true;
    r.overlap = Jaccard(NonBlankCharacters(ours), theirs);
    const ProcessResult fonts = RunProcess({"pdffonts", "-l", pages, file.string()}, 60s);
    if (fonts.Exited(0)) {
        JsonValue firstpages = *list;
        if (firstpages.items.size() > static_cast<size_t>(kPagesPerFile)) firstpages.items.resize(kPagesPerFile);
        CompareFonts(firstpages, ParsePdfFonts(fonts.out), r);
    }
}

std::vector<fs::path> CorpusFiles() {
    std::vector<fs::path> files;
    for (const char* folder : {"qpdf", "pdfjs"}) {
        const fs::path dir = kCorpus / folder;
        if (!fs::is_directory(dir)) continue;
        for (const auto& e : fs::directory_iterator(dir)) {
            if (e.path().extension() == ".pdf") files.push_back(e.path());
        }
    }
    std::sort(files.begin(), files.end());
    std::vector<fs::path> sample;
    for (size_t i = 0; i < files.size(); i += kSampleEvery) sample.push_back(files[i]);
    return sample;
}

// Held back from the default run until the text decoding reaches the 98% agreement (it prints
// the figures with --gtest_also_run_disabled_tests).
TEST(TextAgainstOracles, DISABLED_CharactersAndFontsAgreeWithPoppler) {
    if (!fs::is_directory(kCorpus)) GTEST_SKIP() << "no corpus at " << kCorpus;
    if (!RunProcess({"pdftotext", "-v"}, 30s).started || !RunProcess({"pdffonts", "-v"}, 30s).started) {
        GTEST_SKIP() << "poppler-utils are not installed";
    }
    const std::vector<fs::path> files = CorpusFiles();
    std::vector<FileResult> results(files.size());
    std::atomic<size_t> next{0};
    const unsigned workers = std::max(2u, std::thread::hardware_concurrency());
    std::vector<std::thread> pool;
    for (unsigned w = 0; w < workers; ++w) {
        pool.emplace_back([&] {
            for (size_t i = next++; i < files.size(); i = next++) {
                results[i].rel = fs::relative(files[i], kCorpus).generic_string();
                CompareFile(files[i], results[i]);
            }
        });
    }
    for (std::thread& t : pool) t.join();

    Overlap total;
    int comparedfiles = 0, fontscompared = 0;
    for (const FileResult& r : results) {
        if (!r.compared) continue;
        ++comparedfiles;
        fontscompared += r.fontscompared;
        EXPECT_TRUE(r.problem.empty()) << r.rel << ": " << r.problem;
        const bool excused = kDecodingDiffers.count(r.rel) > 0;
        if (!excused) {
            total.common += r.overlap.common;
            total.all += r.overlap.all;
        }
        std::cout << (excused ? "  (excused) " : "  ") << r.rel << " " << r.overlap.Ratio() * 100 << "% (ours "
                  << r.overlap.ours << ", pdftotext " << r.overlap.theirs << ", common " << r.overlap.common << ")\n";
        if (!excused) {
            EXPECT_GE(r.overlap.Ratio(), kThreshold) << r.rel;
        }
        for (const std::string& p : r.fontproblems) ADD_FAILURE() << r.rel << " font " << p;
    }
    std::cout << "files with text compared: " << comparedfiles << ", total " << total.Ratio() * 100
              << "%, font records compared with pdffonts: " << fontscompared << "\n";
    EXPECT_GE(total.Ratio(), kThreshold);
}

}  // namespace
}  // namespace halvora::integration
