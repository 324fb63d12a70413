// The font records of the corpus against pdffonts: every record that pdffonts lists under the same
// object must agree on name, type, embedding and ToUnicode. Each file runs through the probe
// (--fonts) in its own process; records pdffonts does not list (or lists without an object) are
// not compared. The run prints the figures per file and in total.
#include "json_value.h"
#include "corpus_files.h"
#include "subprocess.h"
#include "tool_worker.h"

#include "foundation/utf.h"
#include "test_paths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <thread>

namespace halvora::integration {
namespace fonts_test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const fs::path kCorpus = HALVORA_CORPUS_DIR;

// Every fourth file of the sorted corpus keeps the run within two minutes under the sanitizers
// on two cores; HALVORA_FULL_CORPUS set in the environment compares every file.
constexpr size_t kSampleEvery = 4;

// Records whose fields differ from pdffonts on purpose: "file#obj field", with the reason.
const std::map<std::string, std::string> kFontDiffers = {
    {"pdfjs/issue11740_reduced.pdf#8 type", "declared /Type0; pdffonts reports the embedded program's type"},
    {"pdfjs/issue4668.pdf#89 type", "declared /TrueType with a /Type1C program: the program's /Subtype decides our type"},
};

// One row of pdffonts.
struct OracleFont {
    std::string name, type, emb, uni;
    int obj = 0, gen = 0;
};

std::string Trim(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    while (!s.empty() && s.front() == ' ') s.erase(0, 1);
    return s;
}

// The type texts pdffonts prints, longest first where one ends another.
constexpr const char* kOracleTypes[] = {"CID TrueType (OT)", "CID Type 0C (OT)", "CID TrueType", "CID Type 0C",
                                        "CID Type 0", "TrueType (OT)", "Type 1C (OT)", "TrueType", "Type 1C",
                                        "Type 1", "Type 3", "unknown"};

// A row is read from its end: the last six words are encoding, emb, sub, uni, object and
// generation; before them stands one of the type texts, and the name is all that comes first. A
// name longer than its column pushes the others right, so the header's columns cannot be trusted.
std::optional<OracleFont> ParsePdfFontsRow(const std::string& line) {
    std::string rest = Trim(line);
    std::vector<std::string> tail;
    for (int k = 0; k < 6; ++k) {
        const size_t cut = rest.find_last_of(' ');
        if (cut == std::string::npos) return std::nullopt;
        tail.insert(tail.begin(), rest.substr(cut + 1));
        rest = Trim(rest.substr(0, cut));
    }
    OracleFont f;
    for (const char* type : kOracleTypes) {
        const std::string t = type;
        if (rest.size() > t.size() && rest.compare(rest.size() - t.size(), t.size(), t) == 0 &&
            rest[rest.size() - t.size() - 1] == ' ') {
            f.type = t;
            f.name = Trim(rest.substr(0, rest.size() - t.size()));
            break;
        }
    }
    if (f.type.empty()) return std::nullopt;
    f.emb = tail[1];
    f.uni = tail[3];
    try {
        f.obj = std::stoi(tail[4]);
        f.gen = std::stoi(tail[5]);
    } catch (const std::exception&) {
        return std::nullopt;
    }
    return f;
}

std::vector<OracleFont> ParsePdfFonts(const std::string& out) {
    std::istringstream in(out);
    std::string line;
    std::getline(in, line);  // the header
    std::getline(in, line);  // its dashes
    std::vector<OracleFont> fonts;
    while (std::getline(in, line)) {
        if (auto f = ParsePdfFontsRow(line)) fonts.push_back(*f);
    }
    return fonts;
}

// pdffonts' type column as our subtype number: 1 Type1 (and 1C), 2 TrueType, 3 Type3, 4 Type0.
int OracleSubtype(const std::string& type) {
    if (type.rfind("CID", 0) == 0) return 4;
    if (type.rfind("Type 1", 0) == 0) return 1;
    if (type.rfind("TrueType", 0) == 0) return 2;
    if (type.rfind("Type 3", 0) == 0) return 3;
    return 0;
}

// The probe writes a name's bytes as the Latin-1 characters they are, in UTF-8; pdffonts prints
// the bytes themselves.
std::string NameBytes(const std::string& utf8) {
    std::string out;
    for (const char16_t c : FromUtf8(utf8)) out += c < 0x100 ? static_cast<char>(c) : '?';
    return out;
}

// #xx escapes of a name decoded, the slash dropped, as pdffonts prints names.
std::string PrintedName(const std::string& utf8) {
    const std::string name = NameBytes(utf8);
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

constexpr const char* kFields[] = {"name", "type", "embedded", "tounicode"};
constexpr size_t kFieldCount = std::size(kFields);

struct FileResult {
    std::string rel;
    bool opened = false;
    std::string problem;                    // the probe did not end cleanly
    int compared = 0;                       // records found in both lists
    int agreed = 0;                         // records agreeing on every field
    std::vector<std::string> unmatched;     // pdffonts rows with an object we have no record of
    std::array<int, kFieldCount> fieldok{};  // per field: records that agree (or are excused)
    std::vector<std::string> mismatches;    // "obj field (ours ..., pdffonts ...)"
    std::vector<std::string> excused;
    int type3embedded = 0;                  // Type3 records pdffonts calls embedded
    bool oraclefonts = false;               // pdffonts listed fonts
};

std::string Bool(bool b) { return b ? "yes" : "no"; }

void CompareRecord(const JsonValue& f, const OracleFont& o, FileResult& r) {
    const int obj = o.obj;
    const std::string ours[kFieldCount] = {PrintedName(f.Get("name")->text),
                                          std::to_string(static_cast<int>(f.Get("subtype")->number)),
                                          Bool(f.Get("embedded")->boolean), Bool(f.Get("tounicode")->boolean)};
    const std::string theirs[kFieldCount] = {o.name, std::to_string(OracleSubtype(o.type)), o.emb, o.uni};
    bool all = true;
    for (size_t k = 0; k < kFieldCount; ++k) {
        bool same = ours[k] == theirs[k];
        // pdffonts prints "[none]" for a font without /BaseFont.
        if (k == 0 && theirs[k] == "[none]" && ours[k].empty()) same = true;
        // pdffonts counts a Type3 font's glyph procedures as embedded; our flag means that the
        // descriptor names a font program, which a Type3 font never has.
        if (k == 2 && theirs[1] == "3" && !same) {
            ++r.type3embedded;
            same = true;
        }
        const std::string text = std::to_string(obj) + " " + kFields[k] + " (ours " + ours[k] + ", pdffonts " +
                                 (k == 1 ? o.type : theirs[k]) + ")";
        if (!same) {
            const auto why = kFontDiffers.find(r.rel + "#" + std::to_string(obj) + " " + kFields[k]);
            if (why != kFontDiffers.end()) {
                r.excused.push_back(text + ": " + why->second);
                same = true;
            } else {
                r.mismatches.push_back(text);
            }
        }
        if (same) ++r.fieldok[k];
        all = all && same;
    }
    ++r.compared;
    if (all) ++r.agreed;
}

void CompareFile(const fs::path& file, FileResult& r) {
    std::vector<std::string> probeArgs = {HALVORA_PROBE_PATH, file.string(), "--fonts"};
    std::vector<std::string> fontsArgs = {"pdffonts"};
    if (const auto pw = CorpusPassword(r.rel); pw && !pw->empty()) {
        probeArgs.insert(probeArgs.end(), {"--password", *pw});
        fontsArgs.insert(fontsArgs.end(), {"-upw", *pw});
    }
    fontsArgs.push_back(file.string());
    const ProcessResult oracle = RunProcess(fontsArgs, 60s);
    if (!oracle.Exited(0)) return;
    const std::vector<OracleFont> theirs = ParsePdfFonts(oracle.out);
    if (theirs.empty()) return;
    r.oraclefonts = true;
    const ProcessResult probe = RunTool(probeArgs, 120s);
    if (!probe.Exited(0)) {
        r.problem = "probe did not end cleanly";
        return;
    }
    const auto json = ParseJson(probe.out);
    const JsonValue* fonts = json ? json->Get("fonts") : nullptr;
    r.opened = fonts != nullptr && fonts->IsArray();
    if (!r.opened) return;  // pdffonts read fonts; the file must then be known not to open here
    std::set<std::pair<int, int>> done;
    for (const OracleFont& o : theirs) {
        if (o.obj <= 0 || !done.insert({o.obj, o.gen}).second) continue;
        const auto it = std::find_if(fonts->items.begin(), fonts->items.end(), [&](const JsonValue& f) {
            return static_cast<int>(f.Get("obj")->number) == o.obj && static_cast<int>(f.Get("gen")->number) == o.gen;
        });
        if (it == fonts->items.end()) {
            r.unmatched.push_back(std::to_string(o.obj) + " " + o.type + " " + o.name);
            continue;
        }
        CompareRecord(*it, o, r);
    }
}

std::vector<fs::path> CorpusFiles() { return integration::CorpusFiles(kCorpus, kSampleEvery); }

TEST(FontsAgainstPdffonts, RecordsAgreeOnNameTypeEmbeddingAndToUnicode) {
    if (!fs::is_directory(kCorpus)) GTEST_SKIP() << "no corpus at " << kCorpus;
    if (!RunProcess({"pdffonts", "-v"}, 30s).started) GTEST_SKIP() << "poppler-utils are not installed";
    const std::vector<fs::path> files = CorpusFiles();
    std::vector<FileResult> results(files.size());
    std::atomic<size_t> next{0};
    const unsigned workers = CorpusWorkers();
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

    int filescompared = 0, compared = 0, agreed = 0, unmatched = 0, type3embedded = 0;
    std::array<int, kFieldCount> fieldok{};
    for (const FileResult& r : results) {
        EXPECT_TRUE(r.problem.empty()) << r.rel << ": " << r.problem;
        // pdffonts listed fonts, so the probe had a file to compare.
        if (r.oraclefonts && r.problem.empty() && !r.opened) NotOpeningIsKnown(r.rel, "the probe");
        if (r.compared == 0 && r.unmatched.empty()) continue;
        if (r.compared > 0) ++filescompared;
        compared += r.compared;
        agreed += r.agreed;
        unmatched += static_cast<int>(r.unmatched.size());
        type3embedded += r.type3embedded;
        for (size_t k = 0; k < kFieldCount; ++k) fieldok[k] += r.fieldok[k];
        std::cout << "  " << r.rel << ": " << r.agreed << "/" << r.compared << " records agree";
        std::cout << "\n";
        for (const std::string& u : r.unmatched) std::cout << "    not among ours: " << u << "\n";
        for (const std::string& e : r.excused) std::cout << "    excused: " << e << "\n";
        for (const std::string& m : r.mismatches) {
            std::cout << "    differs: " << m << "\n";
            ADD_FAILURE() << r.rel << " font " << m;
        }
    }
    std::cout << "files compared: " << filescompared << " of " << files.size() << ", records: " << agreed << "/"
              << compared << " agree on every field";
    for (size_t k = 0; k < kFieldCount; ++k) std::cout << ", " << kFields[k] << " " << fieldok[k] << "/" << compared;
    std::cout << "; Type3 records pdffonts calls embedded (glyph procedures, no font program): " << type3embedded
              << "; pdffonts rows without a record of ours: " << unmatched << "\n";
    // About half the corpus files have fonts pdffonts lists.
    EXPECT_GE(filescompared, static_cast<int>(files.size() / 3)) << "files whose fonts were compared";
}

}  // namespace
}  // namespace fonts_test
}  // namespace halvora::integration
