// Fuzz target of the classic opening and its repair: any bytes as a PDF file, opened through the
// cross-reference table (rebuilt by scanning when it does not fit), the trailer chain, the page
// tree, outlines, names and the page resources; when pages were read, the first page's content is
// decoded on first use and interpreted.
#include "fuzz_document.h"


extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    halvora::fuzzing::FuzzDocument f;
    if (!f.Open(std::string_view(reinterpret_cast<const char*>(data), size))) return 0;
    f.InterpretFirstPage();
    return 0;
}
