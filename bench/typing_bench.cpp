// Benchmark (not a test): typing with reflow into the heaviest text page of the given files (the
// page with the most text runs among their first pages): 200 characters typed one by one into a
// run in the middle of the page, each keystroke timed (the edit, the rewrite of the run and the
// moves of the rest of its line; the window's repaint is not part of it).
// usage: typing_bench FILE...
#include "pdf/content/content_splice.h"
#include "edit/text/text_flow.h"
#include "edit/text/typing.h"
#include "model/document_state.h"
#include "pdf/file/open_with_prepass.h"
#include "platform/headless_services.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

using namespace halvora;

namespace {

constexpr int kPagesLooked = 20;
constexpr int kKeystrokes = 200;

struct Found {
    std::string file;
    int32_t page = 0;
    size_t runs = 0;
};

size_t TextRuns(const DocumentState& doc, int32_t page) {
    size_t n = 0;
    for (const ttext& t : doc.texte) n += t.page == page && t.objtyp == kObjText && t.textobj && !t.textobj->codetext.empty();
    return n;
}

}  // namespace

int main(int argc, char** argv) {
    Found best;
    for (int i = 1; i < argc; ++i) {
        HeadlessServices hs;
        DocumentState doc{hs.services()};
        if (!openthePDFnow(doc, argv[i])) continue;
        const auto pages = static_cast<int32_t>(std::min<uint32_t>(doc.pages.count, kPagesLooked));
        for (int32_t p = 1; p <= pages; ++p) {
            InterpretPageAgain(doc, p - 1);
            const size_t n = TextRuns(doc, p);
            if (n > best.runs) best = {argv[i], p, n};
        }
    }
    if (best.runs == 0) {
        std::fprintf(stderr, "typing_bench: no page with text\n");
        return 1;
    }
    HeadlessServices hs;
    DocumentState doc{hs.services()};
    doc.interp.donotsaveundointerpret = true;
    if (!openthePDFnow(doc, best.file)) return 1;
    doc.view.pageed = best.page;
    InterpretPageAgain(doc, best.page - 1);
    // A run in the middle of the page's runs with a few characters, upright.
    std::vector<int32_t> runs;
    for (size_t i = 0; i < doc.texte.count; ++i) {
        const ttext& t = doc.texte[i];
        if (t.page == best.page && t.objtyp == kObjText && t.textobj && t.textobj->codetext.size() >= 4 &&
            t.textobj->disptext.size() == t.textobj->codetext.size() &&
            ClassOfAngle(RunAngle(t)) == TextClass::Upright) {
            runs.push_back(static_cast<int32_t>(i));
        }
    }
    if (runs.empty()) return 1;
    const int32_t run = runs[runs.size() / 2];
    CaretModel c;
    c.cursorpage = best.page;
    PlaceCaret(c, TellMeCursorObjNr(doc, c, run), 1);
    c.reflow = true;
    FindMaxx(doc, c, false, run, false, 0, 0);
    if (!StartTyping(doc, c)) return 1;
    std::vector<double> ms;
    int typed = 0;
    // The run's own characters, so that a subset font can show every one.
    const std::u16string own = doc.texte[static_cast<size_t>(run)].textobj->disptext;
    for (int k = 0; k < kKeystrokes; ++k) {
        const auto start = std::chrono::steady_clock::now();
        typed += TypeChar(doc, c, own[static_cast<size_t>(k) % own.size()]).changed;
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::vector<double> sorted = ms;
    std::sort(sorted.begin(), sorted.end());
    const double median = sorted[sorted.size() / 2], worst = sorted.back();
    std::printf("%-50s page %d: %zu runs, %d typed, median %.2f ms, max %.2f ms\n", best.file.c_str(), best.page,
                best.runs, typed, median, worst);
    return median < 30 && worst < 100 && typed == kKeystrokes ? 0 : 2;
}
