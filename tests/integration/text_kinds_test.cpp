// Page text in the kinds of font real files set their text in, each file written here by the
// programs that write such files: cairo (through rsvg-convert) embeds subset CID TrueType fonts
// with Identity-H codes and a ToUnicode map, for Latin, Arabic-script and CJK text alike;
// ghostscript (through ps2pdf) writes Type 1 fonts with a Custom encoding, embedded as subsets or
// left out with a /Differences array; and TeX output comes from the corpus. The probe's text
// must hold the characters pdftotext reads (as multisets, blanks left out) and each word whole,
// in its order. Fonts whose bounding box is empty, inverted or missing must not lose their text.
#include "corpus_files.h"
#include "json_value.h"
#include "subprocess.h"
#include "text_counts.h"

#include "foundation/utf.h"
#include "test_paths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace halvora::integration {
namespace text_kinds_test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr double kThreshold = 0.98;

bool WriteFile(const fs::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary);
    out << bytes;
    return static_cast<bool>(out);
}

// A page of two lines of text, right-aligned so that right-to-left lines sit as they would.
std::string TwoLineSvg(const std::string& family, const std::string& first, const std::string& second) {
    auto line = [&](int y, const std::string& text) {
        return "<text x=\"880\" y=\"" + std::to_string(y) + "\" font-family=\"" + family +
               "\" font-size=\"20\" text-anchor=\"end\">" + text + "</text>";
    };
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"900\" height=\"200\">" + line(60, first) +
           line(120, second) + "</svg>";
}

// One page per entry, each shown in its own re-encoded standard font: the codes count up from 1
// in the order the glyph names first appear, so that a reader that ignores the encoding sees
// control characters.
struct Type1Page {
    std::string font;                 // a standard font's name
    std::vector<std::string> glyphs;  // glyph names shown, in order
};

std::string Type1PostScript(const std::vector<Type1Page>& pages) {
    std::string ps =
        "%!PS\n/reencode { exch findfont dup length dict begin { 1 index /FID ne { def } { pop pop } ifelse }"
        " forall /Encoding exch def currentdict end definefont pop } def\n";
    int n = 0;
    for (const Type1Page& page : pages) {
        std::map<std::string, int> codes;
        std::string shown;
        for (const std::string& g : page.glyphs) {
            const auto [it, added] = codes.try_emplace(g, static_cast<int>(codes.size()) + 1);
            char hex[3];
            std::snprintf(hex, sizeof hex, "%02x", it->second);
            shown += hex;
        }
        const std::string name = "/Custom" + std::to_string(++n);
        ps += "/Enc 256 array def 0 1 255 { Enc exch /.notdef put } for\n";
        for (const auto& [glyph, code] : codes) ps += "Enc " + std::to_string(code) + " /" + glyph + " put\n";
        ps += name + " /" + page.font + " Enc reencode\n" + name + " findfont 24 scalefont setfont\n72 700 moveto <" +
              shown + "> show\nshowpage\n";
    }
    return ps;
}

std::vector<std::string> Letters(const std::string& text) {
    static const std::map<char, std::string> named = {{' ', "space"}, {',', "comma"}, {'.', "period"}};
    std::vector<std::string> out;
    for (char c : text) {
        const auto it = named.find(c);
        out.push_back(it != named.end() ? it->second : std::string(1, c));
    }
    return out;
}

std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The same bytes with every font's /FontBBox array replaced by `value`, padded with blanks so that
// the cross-reference offsets stay right.
std::string WithFontBox(std::string bytes, const std::string& value) {
    const std::string key = "/FontBBox";
    for (size_t at = bytes.find(key); at != std::string::npos; at = bytes.find(key, at + key.size())) {
        const size_t open = bytes.find('[', at);
        const size_t close = bytes.find(']', open);
        if (open == std::string::npos || close == std::string::npos) return {};
        const size_t length = close + 1 - (at + key.size());
        if (value.size() + 1 > length) return {};
        bytes.replace(at + key.size(), length, " " + value + std::string(length - value.size() - 1, ' '));
    }
    return bytes;
}

struct Kind {
    const char* name;
    // Writes the file at its path; false when the writing program failed.
    std::function<bool(const fs::path&)> write;
    std::vector<std::string> words;  // UTF-8, each expected whole in our text
};

bool FromSvg(const fs::path& pdf, const std::string& svg) {
    const fs::path source = fs::path(pdf).replace_extension(".svg");
    return WriteFile(source, svg) &&
           RunProcess({"rsvg-convert", "-f", "pdf", "-o", pdf.string(), source.string()}, 60s).Exited(0);
}

bool FromPostScript(const fs::path& pdf, const std::string& ps, bool embed) {
    const fs::path source = fs::path(pdf).replace_extension(".ps");
    std::vector<std::string> args = {"ps2pdf"};
    if (!embed) args.push_back("-dEmbedAllFonts=false");
    args.insert(args.end(), {source.string(), pdf.string()});
    return WriteFile(source, ps) && RunProcess(args, 120s).Exited(0);
}

const std::string kLatinFirst = "Un bœuf, un cœur, l’Œuvre naïve — façade Łódź";
const std::string kLatinSecond = "ő ű ğ ş Straße";

bool LatinWithFontBox(const fs::path& pdf, const std::string& box) {
    const fs::path plain = fs::path(pdf).replace_extension(".plain.pdf");
    if (!FromSvg(plain, TwoLineSvg("DejaVu Sans", kLatinFirst, kLatinSecond))) return false;
    const std::string changed = WithFontBox(ReadBytes(plain), box);
    return !changed.empty() && WriteFile(pdf, changed);
}

const std::vector<Type1Page> kType1Pages = {
    {"Times-Roman", Letters("The ") + std::vector<std::string>{"fi"} + Letters("ne ") +
                        std::vector<std::string>{"oe"} + Letters("uvre, page one.")},
    {"Helvetica", Letters("Second page, its own font.")},
};

std::vector<Kind> Kinds() {
    return {
        {"CID TrueType, Latin", [](const fs::path& p) { return FromSvg(p, TwoLineSvg("DejaVu Sans", kLatinFirst, kLatinSecond)); },
         {"bœuf", "cœur", "Œuvre", "naïve", "Łódź", "Straße"}},
        {"CID TrueType, Arabic",
         [](const fs::path& p) { return FromSvg(p, TwoLineSvg("DejaVu Sans", "النص العربي في الملف", "مرحبا بالعالم")); },
         {"العربي", "الملف", "بالعالم"}},
        {"CID TrueType, Urdu",
         [](const fs::path& p) { return FromSvg(p, TwoLineSvg("DejaVu Sans", "اردو زبان میں پاکستان", "ٹھیک ڈاک گھر")); },
         {"اردو", "میں", "پاکستان", "ٹھیک", "گھر"}},
        {"CID TrueType, Chinese and Japanese",
         [](const fs::path& p) { return FromSvg(p, TwoLineSvg("IPAGothic", "中文文本和日本語のテキスト", "漢字と仮名")); },
         {"中文文本", "日本語", "テキスト", "漢字"}},
        {"Type 1, Custom encoding, embedded subsets",
         [](const fs::path& p) { return FromPostScript(p, Type1PostScript(kType1Pages), true); },
         {"The", "œuvre", "Second", "font"}},
        {"Type 1, standard fonts not embedded, /Differences",
         [](const fs::path& p) { return FromPostScript(p, Type1PostScript(kType1Pages), false); },
         {"The", "œuvre", "Second", "font"}},
        {"font box empty", [](const fs::path& p) { return LatinWithFontBox(p, "[ 0 0 0 0 ]"); }, {"bœuf", "Straße"}},
        {"font box inverted", [](const fs::path& p) { return LatinWithFontBox(p, "[ 1793 1232 -1020 -462 ]"); },
         {"bœuf", "Straße"}},
        {"font box not an array", [](const fs::path& p) { return LatinWithFontBox(p, "null"); }, {"bœuf", "Straße"}},
        {"font box out of range", [](const fs::path& p) { return LatinWithFontBox(p, "[ 9e99 -9e99 1e308 1 ]"); },
         {"bœuf", "Straße"}},
    };
}

// The probe's text of every page, or nothing with the reason in `problem`.
std::u16string ProbeText(const fs::path& pdf, std::string& problem) {
    const ProcessResult run = RunProcess({HALVORA_PROBE_PATH, pdf.string(), "--text"}, 120s);
    const auto json = run.Exited(0) ? ParseJson(run.out) : std::nullopt;
    const JsonValue* pages = json ? json->Get("pages") : nullptr;
    if (!pages || !pages->IsArray() || pages->items.empty()) {
        problem = "the probe read no pages";
        return {};
    }
    std::u16string text;
    for (const JsonValue& page : pages->items) {
        if (const JsonValue* t = page.Get("text")) text += FromUtf8(t->text);
    }
    return text;
}

void ExpectAgreement(const std::string& name, const fs::path& pdf, const std::vector<std::string>& words) {
    const ProcessResult theirs = RunProcess({"pdftotext", "-q", "-raw", pdf.string(), "-"}, 60s);
    ASSERT_TRUE(theirs.Exited(0)) << name << ": pdftotext failed";
    std::string problem;
    const std::u16string ours = ProbeText(pdf, problem);
    ASSERT_TRUE(problem.empty()) << name << ": " << problem;
    const Overlap overlap = Jaccard(NonBlankCharacters(ours), NonBlankCharacters(FromUtf8(theirs.out)));
    EXPECT_GT(overlap.theirs, 0) << name << ": pdftotext read nothing, so nothing was compared";
    EXPECT_GE(overlap.Ratio(), kThreshold) << name << ": ours " << overlap.ours << " characters, pdftotext "
                                           << overlap.theirs << ", common " << overlap.common;
    for (const std::string& word : words) {
        EXPECT_NE(ours.find(FromUtf8(word)), std::u16string::npos) << name << ": \"" << word << "\" not read whole";
    }
}

TEST(TextKinds, EachKindOfFontReadsAsPdftotextReadsIt) {
    for (const char* tool : {"pdftotext", "rsvg-convert", "ps2pdf"}) {
        if (!ToolPresent(tool)) GTEST_SKIP() << tool << " is not installed";
    }
    const fs::path scratch = ScratchFolder("halvora-text-kinds");
    ASSERT_FALSE(scratch.empty());
    int index = 0;
    for (const Kind& kind : Kinds()) {
        const fs::path pdf = scratch / ("kind" + std::to_string(++index) + ".pdf");
        ASSERT_TRUE(kind.write(pdf)) << kind.name << ": the file could not be written";
        ExpectAgreement(kind.name, pdf, kind.words);
    }
    std::error_code ec;
    fs::remove_all(scratch, ec);
}

// TeX output: subset Type 1 fonts (CMR, CMSY...) with Custom encodings, words parted by TJ numbers.
TEST(TextKinds, TexPaperReadsWhole) {
    const fs::path paper = fs::path(HALVORA_CORPUS_DIR) / "pdfjs" / "tracemonkey.pdf";
    if (!fs::is_regular_file(paper)) GTEST_SKIP() << "no corpus file " << paper;
    if (!ToolPresent("pdftotext")) GTEST_SKIP() << "pdftotext is not installed";
    ExpectAgreement("tracemonkey.pdf", paper, {"Experimentation,", "Trace-based", "Just-in-Time"});
}

}  // namespace
}  // namespace text_kinds_test
}  // namespace halvora::integration
