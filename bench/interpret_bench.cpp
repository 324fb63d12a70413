// Benchmark (not a test): interprets one page of 100,000 path operators (moves, lines, curves,
// rectangles and painting operators in equal shares) and prints the best time of a few rounds.
// usage: interpret_bench [ROUNDS]
#include "model/document_state.h"
#include "pdf/content/interpreter.h"
#include "platform/headless_services.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

using namespace halvora;

namespace {

// Ten operators per round: m l l c v y h re f S.
std::string PathContent(int operators) {
    std::string s;
    for (int i = 0; i < operators / 10; ++i) {
        const std::string x = std::to_string(i % 500);
        s += x + " 10 m " + x + " 20 l 30 " + x + " l 1 2 3 4 5 6 c 7 8 9 10 v 11 12 13 14 y h ";
        s += x + " 5 20.5 30.25 re f 0 0 m S\n";
    }
    return s;
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const std::string content = PathContent(100000);
    HeadlessServices hs;
    DocumentState doc{hs.services()};
    doc.interp.donotsaveundointerpret = true;
    TPageRec* page = doc.pages.Add();
    double best = 1e9;
    size_t records = 0;
    for (int r = 0; r < rounds; ++r) {
        page->content.assign(content.begin(), content.end());
        page->contentlen = static_cast<int32_t>(content.size());
        const auto t0 = std::chrono::steady_clock::now();
        InterPretPage(doc, page->content, page->contentlen, 1, false, false, nullptr, doc.texte, doc.Ltexte, false,
                      false, 0, 0);
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
        records = doc.texte.count;
    }
    std::printf("100000 path operators (%zu bytes): %zu records, best of %d rounds %.3f s\n", content.size(), records,
                rounds, best);
    return best < 1.0 ? 0 : 1;
}
