// Redaction on real files, judged by poppler and MuPDF: on page 1 of the corpus files (a sample in
// CI, all with HALVORA_FULL_CORPUS) one word's area is redacted, and afterwards neither
// pdftotext -bbox finds a word there nor mutool trace a glyph drawn from the content there.
#include "corpus_files.h"
#include "mutool_trace.h"
#include "subprocess.h"
#include "test_paths.h"
#include "tool_worker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <mutex>
#include <optional>
#include <sstream>

namespace halvora::integration {
namespace redaction_corpus_test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr size_t kSampleEvery = 12;

// Files whose redaction is known to leave text, with the reason.
const std::map<std::string, std::string> kKnownLeaks = {};

// Boxes in points from the top-left corner of the crop box, as pdftotext and mutool give them.
struct Box {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    bool Meets(const Box& o) const { return x2 > o.x1 && x1 < o.x2 && y2 > o.y1 && y1 < o.y2; }
};

struct Word {
    Box box;
    std::string text;
};

double Attribute(const std::string& xml, size_t from, const std::string& key) {
    const size_t k = xml.find(key + "=\"", from);
    return k == std::string::npos ? 0 : std::strtod(xml.c_str() + k + key.size() + 2, nullptr);
}

// The words of page 1 and the page's height; nothing when pdftotext fails.
std::optional<std::pair<double, std::vector<Word>>> Words(const fs::path& pdf, const std::optional<std::string>& password) {
    const ProcessResult r =
        RunProcess(WithPassword({"pdftotext", "-q", "-bbox", "-cropbox", "-f", "1", "-l", "1", pdf.string(), "-"}, password, "-upw"),
                   120s);
    const size_t page = r.out.find("<page ");
    if (!r.Exited(0) || page == std::string::npos) return std::nullopt;
    std::vector<Word> words;
    for (size_t at = r.out.find("<word ", page); at != std::string::npos; at = r.out.find("<word ", at + 1)) {
        const size_t open = r.out.find('>', at), close = r.out.find("</word>", at);
        if (open == std::string::npos || close == std::string::npos) break;
        words.push_back({{Attribute(r.out, at, "xMin"), Attribute(r.out, at, "yMin"), Attribute(r.out, at, "xMax"),
                          Attribute(r.out, at, "yMax")},
                         r.out.substr(open + 1, close - open - 1)});
    }
    return std::pair{Attribute(r.out, page, "height"), std::move(words)};
}

// The area redacted over a word: a quarter of a character in from its ends and the middle third
// of its height, so that only this word's glyphs meet it whoever measures them.
Box AreaOver(const Word& w) {
    const double c = (w.box.x2 - w.box.x1) / static_cast<double>(w.text.size());
    const double h = w.box.y2 - w.box.y1;
    return {w.box.x1 + 0.25 * c, w.box.y1 + 0.35 * h, w.box.x2 - 0.25 * c, w.box.y2 - 0.35 * h};
}

bool Plain(const std::string& text) {
    return text.size() >= 3 && text.find('&') == std::string::npos &&
           std::any_of(text.begin(), text.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)); });
}

// A word from the middle of the page outward whose area meets no other word's box, and whose
// first glyph MuPDF draws where poppler puts the word (readers that disagree on a font without
// widths cannot judge).
std::optional<Word> WordToRedact(const std::vector<Word>& words, const std::vector<TraceMark>& marks) {
    std::vector<size_t> plain;
    for (size_t i = 0; i < words.size(); ++i)
        if (Plain(words[i].text)) plain.push_back(i);
    const auto middle = static_cast<long>(plain.size() / 2);
    std::vector<long> order(plain.size());
    for (size_t k = 0; k < order.size(); ++k) order[k] = static_cast<long>(k);
    std::stable_sort(order.begin(), order.end(), [&](long a, long b) { return std::abs(a - middle) < std::abs(b - middle); });
    for (const long k : order) {
        const Word& w = words[plain[static_cast<size_t>(k)]];
        const Box area = AreaOver(w);
        if (std::count_if(words.begin(), words.end(), [&](const Word& o) { return o.box.Meets(area); }) != 1) continue;
        const bool agree = std::any_of(marks.begin(), marks.end(), [&](const TraceMark& m) {
            return m.kind == "glyph" && w.text.rfind(m.text, 0) == 0 && !m.text.empty() && std::abs(m.x1 - w.box.x1) < 1.0 &&
                   m.y1 >= w.box.y1 && m.y1 <= w.box.y2;
        });
        if (agree) return w;
    }
    return std::nullopt;
}

bool PageOneUpright(const fs::path& pdf, const std::optional<std::string>& password) {
    const ProcessResult r = RunProcess(WithPassword({"pdfinfo", "-f", "1", "-l", "1", pdf.string()}, password, "-upw"), 60s);
    return r.Exited(0) && r.out.find("rot:   0") != std::string::npos;
}

struct Tally {
    int redacted = 0, formsreported = 0, notrun = 0, unjudged = 0;
    std::vector<std::string> leaks, notredacted;
};

TEST(RedactionCorpus, NoCharacterOfTheAreaSurvives) {
    const fs::path corpus = HALVORA_CORPUS_DIR;
    if (!fs::is_directory(corpus)) GTEST_SKIP() << "no corpus";
    for (const char* tool : {"pdftotext", "pdfinfo", "mutool"})
        if (!ToolPresent(tool)) GTEST_SKIP() << tool << " is not installed";
    const fs::path folder = ScratchFolder("redaction-corpus");
    ASSERT_FALSE(folder.empty());
    const fs::path drop = fs::path(HALVORA_TESTS_DIR) / "integration" / "drop_annots.js";
    const std::vector<fs::path> files = CorpusFiles(corpus, kSampleEvery);
    std::mutex lock;
    Tally tally;
    ForEachFile(files, [&](size_t i) {
        const fs::path& file = files[i];
        const std::string name = CorpusName(file);
        const std::optional<std::string> password = CorpusPassword(name);
        const auto note = [&](int Tally::*what) {
            std::lock_guard<std::mutex> guard(lock);
            ++(tally.*what);
        };
        if (FilesThatDoNotOpen().count(name) || !PageOneUpright(file, password)) return note(&Tally::unjudged);
        const auto before = Words(file, password);
        const auto marks = TraceMarks(file, "1", password);
        if (!before || !marks) return note(&Tally::unjudged);
        const std::optional<Word> word = WordToRedact(before->second, *marks);
        if (!word) return note(&Tally::unjudged);
        const Box area = AreaOver(*word);
        const double height = before->first;
        const fs::path work = folder / std::to_string(i);
        fs::create_directories(work);
        const fs::path out = work / "out.pdf", steps = work / "steps.txt";
        {
            std::ostringstream step;
            step << "redact " << area.x1 << " " << height - area.y2 << " " << area.x2 << " " << height - area.y1 << "\n";
            std::ofstream(steps) << step.str();
        }
        std::vector<std::string> argv{HALVORA_EDIT_TOOL_PATH, file.string(), out.string(), "--steps", steps.string()};
        if (password) argv.insert(argv.end(), {"--password", *password});
        const ProcessResult run = RunTool(argv, 600s);
        {
            std::lock_guard<std::mutex> guard(lock);
            EXPECT_TRUE(run.started && !run.signaled && !run.timedout) << name << ": crashed or timed out";
        }
        if (!run.Exited(0) && !run.Exited(2)) {
            // The tool's error says why (a page it cannot decode, a failed save): listed.
            std::string why = run.err.substr(0, run.err.find_last_not_of("\n") + 1);
            why = why.substr(why.find_last_of('\n') + 1);
            std::lock_guard<std::mutex> guard(lock);
            ++tally.notrun;
            tally.notredacted.push_back(name + ": exit " + std::to_string(run.exitcode) + ": " + why);
            return;
        }
        // A form the redaction could not split was named to the user: its text stays by design.
        // (The tool names them on stderr: "not redacted: form Fm0; ...".)
        if (run.Exited(2) && (run.err.find(": form ") != std::string::npos || run.err.find("; form ") != std::string::npos))
            return note(&Tally::formsreported);
        // Annotations over the area are named too and stay; the page's own text is judged.
        fs::path judged = out;
        if (run.Exited(2)) {
            const fs::path bare = work / "bare.pdf";
            const ProcessResult dropped = RunProcess({"mutool", "run", drop.string(), out.string(), bare.string()}, 60s);
            if (dropped.Exited(0) && dropped.out.rfind("dropped", 0) == 0) judged = bare;
        }
        const auto after = Words(judged, std::nullopt);
        const auto drawn = TraceMarks(judged, "1");
        std::vector<std::string> left;
        if (!after || !drawn) left.push_back("the redacted file cannot be read");
        for (const Word& w : after ? after->second : std::vector<Word>{})
            if (w.box.Meets(area)) left.push_back("pdftotext word \"" + w.text + "\"");
        for (const TraceMark& m : drawn ? *drawn : std::vector<TraceMark>{}) {
            // A glyph of the word's characters starting in the area on the word's line.
            const bool ofword = !m.text.empty() && word->text.find(m.text) != std::string::npos;
            if (m.kind == "glyph" && ofword && m.x1 > area.x1 && m.x1 < area.x2 && m.y1 >= word->box.y1 &&
                m.y1 <= word->box.y2)
                left.push_back("glyph \"" + m.text + "\"");
        }
        std::lock_guard<std::mutex> guard(lock);
        ++tally.redacted;
        if (left.empty()) return;
        std::string what = name + " (\"" + word->text + "\"):";
        for (const std::string& l : left) what += " " + l;
        tally.leaks.push_back(what);
        if (!kKnownLeaks.count(name)) ADD_FAILURE() << "characters left in the redacted area of " << what;
    });
    std::cout << "redaction: " << tally.redacted << " files redacted, " << tally.leaks.size() << " with characters left; "
              << tally.formsreported << " with a form named as not redacted, " << tally.notrun << " not redacted, "
              << tally.unjudged << " without a word both readers place of " << files.size() << " files\n";
    for (const std::string& l : tally.leaks) std::cout << "  " << l << "\n";
    for (const std::string& n : tally.notredacted) std::cout << "  not redacted: " << n << "\n";
    EXPECT_GT(tally.redacted, static_cast<int>(files.size() / 3));
}

}  // namespace
}  // namespace redaction_corpus_test
}  // namespace halvora::integration
