// Fuzz target of the classic opening and its repair: any bytes as a PDF file, opened through the
// cross-reference table (rebuilt by scanning when it does not fit), the trailer chain, the page
// tree, outlines, names and the page resources; when pages were read, the first page's content is
// decoded on first use and interpreted.
#include "fuzz_document.h"

#include "pdf/content/interpreter.h"
#include "pdf/file/page_content.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    halvora::fuzzing::FuzzDocument f;
    if (!f.Open(std::string_view(reinterpret_cast<const char*>(data), size))) return 0;
    halvora::DocumentState& doc = *f.doc;
    doc.interp.donotsaveundointerpret = true;
    halvora::TPageRec& page = doc.pages[0];
    if (halvora::LoadPageContent(doc, page)) {
        halvora::InterPretPage(doc, page.content, page.contentlen, 1, false, false, nullptr, doc.texte, doc.Ltexte,
                               false, false, 0, 0);
    }
    return 0;
}
