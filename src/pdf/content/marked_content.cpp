// Marked content: BMC and BDC save the visibility and EMC puts it back; BDC with the tag /OC
// makes the content visible or hidden by the optional-content property it names.
#include "model/document_state.h"
#include "document/optional_content_visibility.h"
#include "foundation/utf.h"
#include "pdf/content/interpreter_state.h"
#include "pdf/content/xobject_operators.h"

namespace halvora {

namespace {

// The first property known on the page under the name, or null.
const TProperty* FindProperty(const DocumentState& doc, const std::u16string& name, int32_t thepage) {
    for (const TProperty& prop : doc.properties) {
        for (const TPicPage& p : prop.pages) {
            if (p.page + 1 == thepage && p.name == name) return &prop;
        }
    }
    return nullptr;
}

}  // namespace

void BeginMarkedContentOperator(TInterpState& st) { st.mcstack.push_back(st.visible); }

void BeginPropertiesContentOperator(TInterpState& st) {
    st.mcstack.push_back(st.visible);
    if (st.window.slot[4] != "/OC") return;
    // An inline property dictionary is not looked at.
    if (const TProperty* prop = FindProperty(st.doc, Latin1ToUtf16(st.window.slot[5]), st.thepage))
        st.visible = GetVisibleFormProp(st.doc, prop);
}

void EndMarkedContentOperator(TInterpState& st) {
    if (st.mcstack.empty()) return;
    st.visible = st.mcstack.back();
    st.mcstack.pop_back();
}

}  // namespace halvora
