// The save's deliberate appearance changes, found with the program's own reading of the file.
#include "rebuilt_appearances.h"

#include "annotations/appearance_choice.h"
#include "annotations/comment_links.h"
#include "annotations/render_appearances.h"
#include "model/document_state.h"
#include "pdf/file/open_with_prepass.h"
#include "platform/headless_services.h"

#include <algorithm>
#include <memory>

namespace halvora::integration {

namespace {

bool PageRebuilds(const TDynaArray<TComment>& coms) {
    for (uint32_t k = 0; k < coms.count; ++k) {
        const TComment& c = coms[k];
        if (c.kind != kAnnotWidget) continue;
        const int32_t btn = GetBtnType(coms, k);
        if (c.apps.count == 0 || (btn == kPushButton && !KeepsIconAppearance(c, btn))) return true;
        const bool toggle = btn == kCheckBox || btn == kRadioButton || btn == kRadioNoToggleOff;
        if (toggle && AppearanceStateName(c) != (c.ischecked ? c.checkedstate : u"/Off")) return true;
    }
    return false;
}

}  // namespace

bool SaveRebuildsAppearances(const std::filesystem::path& file, bool anypage) {
    HeadlessServices hs;
    auto doc = std::make_unique<DocumentState>(hs.services());
    if (!openthePDFnow(*doc, file.string())) return false;
    const uint32_t pages = anypage ? doc->pages.count : std::min<uint32_t>(1, doc->pages.count);
    for (uint32_t p = 0; p < pages; ++p) {
        if (PageRebuilds(doc->pages[p].comments)) return true;
    }
    return false;
}

}  // namespace halvora::integration
