// Visibility of optional-content groups and properties.
#include "document/optional_content_visibility.h"

#include "model/document_state.h"
#include "pdf/resources/optional_content_property.h"

namespace halvora {

// The first entry whose object and generation numbers both match decides.
bool getocgvisible(const DocumentState& doc, int32_t tobj, int32_t tgen) {
    for (const TOCGEntry& g : doc.ocprops.ocgs) {
        if (g.obj == tobj && g.gen == tgen) return g.visible;
    }
    // A group that ocprops does not list counts as visible.
    return true;
}

bool GetVisibleFormProp(const DocumentState& doc, const TProperty* aprop) {
    if (aprop == nullptr) return true;
    if (!aprop->isocmd) return getocgvisible(doc, aprop->obj, aprop->gen);
    if (aprop->ocgs.empty()) return false;
    bool anyon = false, anyoff = false;
    for (const TOCGEntry& g : aprop->ocgs) {
        if (getocgvisible(doc, g.obj, g.gen)) {
            anyon = true;
        } else {
            anyoff = true;
        }
    }
    // One visible and one hidden group set both flags, so the two "any" rules give true and the
    // two "all" rules false. An unknown vistype hides the content.
    switch (aprop->vistype) {
    case kVisAnyOn: return anyon;
    case kVisAllOn: return !anyoff;
    case kVisAnyOff: return anyoff;
    case kVisAllOff: return !anyon;
    default: return false;
    }
}

}  // namespace halvora
