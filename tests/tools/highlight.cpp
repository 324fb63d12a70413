// "Highlight keywords" from the command line, for the benchmark: opens FILE, marks every keyword
// (up to ten) as the dialog's rows would, and prints the number of marks per keyword.
//   highlight FILE KEYWORD...
#include "model/comment_record.h"
#include "foundation/utf.h"
#include "model/document_state.h"
#include "pdf/file/open_with_prepass.h"
#include "platform/headless_services.h"
#include "render/keyword_highlights.h"

#include <cstdio>
#include <memory>
#include <vector>

int main(int argc, char** argv) {
    using namespace halvora;
    if (argc < 3 || argc > 12) {
        std::fputs("usage: highlight FILE KEYWORD... (up to ten keywords)\n", stderr);
        return 2;
    }
    HeadlessServices hs;
    auto doc = std::make_unique<DocumentState>(hs.services());
    if (!openthePDFnow(*doc, argv[1])) {
        std::fprintf(stderr, "highlight: %s does not open\n", argv[1]);
        return 1;
    }
    for (int k = 2; k < argc; ++k) {
        std::vector<KeywordRow> rows(10);
        rows[0].keyword = FromUtf8(argv[k]);
        std::printf("%s %d\n", argv[k], MarkKeywords(*doc, rows, u""));
    }
    return 0;
}
