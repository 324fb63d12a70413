// The save's deliberate appearance changes, found with the program's own reading of the file.
#include "rebuilt_appearances.h"

#include "annotations/render_appearances.h"
#include "model/document_state.h"
#include "pdf/file/open_with_prepass.h"
#include "platform/headless_services.h"

#include <algorithm>
#include <memory>

namespace halvora::integration {

namespace {

// Only form widgets count; another kind of annotation without an appearance does not.
bool PageRebuilds(const TDynaArray<TComment>& coms) {
    for (const TComment& c : coms) {
        if (c.kind == kAnnotWidget && c.apps.count == 0) return true;
    }
    return false;
}

}  // namespace

bool SaveRebuildsAppearances(const std::filesystem::path& file, bool anypage) {
    // Declared before doc, so it is destroyed after the document built on its services.
    HeadlessServices hs;
    auto doc = std::make_unique<DocumentState>(hs.services());
    // A file that does not open gives false too, just like one whose form asks for nothing.
    if (!openthePDFnow(*doc, file.string()) || !FormNeedsAppearances(*doc)) return false;
    // A document without pages gives 0 here, so pages[0] is not touched.
    const uint32_t pages = anypage ? doc->pages.count : std::min<uint32_t>(1, doc->pages.count);
    for (uint32_t p = 0; p < pages; ++p) {
        if (PageRebuilds(doc->pages[p].comments)) return true;
    }
    return false;
}

}  // namespace halvora::integration
