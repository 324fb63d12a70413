// Marked content: BMC and BDC save the visibility and EMC puts it back; BDC with the tag /OC
// makes the content visible or hidden by the optional-content property it names, and BDC with an
// inline dictionary holding /ActualText gives the text that replaces what the span shows.
#include "model/document_state.h"
#include "pdf/content/optional_content_visibility.h"
#include "foundation/utf.h"
#include "pdf/file/pdf_string.h"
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

// The value token of key in the tokens of an inline dictionary (keys and values in turn, a nested
// dictionary's tokens included), or null.
const std::string* InlineDictionaryValue(const std::vector<std::string>& tokens, std::string_view key) {
    size_t i = 0;
    while (i + 1 < tokens.size()) {
        const size_t value = i + 1;
        size_t next = value + 1;
        if (tokens[value] == "<<") {
            for (int32_t depth = 1; next < tokens.size() && depth > 0; ++next) {
                if (tokens[next] == "<<") ++depth;
                if (tokens[next] == ">>") --depth;
            }
        }
        if (tokens[i] == key) return &tokens[value];
        i = next;
    }
    return nullptr;
}

void BeginActualText(TInterpState& st) {
    if (st.actualtext) return;  // the outer span's text stands for everything inside it
    const std::string* value = InlineDictionaryValue(st.inlinedict, "/ActualText");
    if (value == nullptr || value->empty() || ((*value)[0] != '(' && (*value)[0] != '<')) return;
    st.actualtext = InterPretString(*value);
    st.actualtextdepth = st.mcstack.size();
    st.actualtextgiven = false;
}

}  // namespace

void BeginMarkedContentOperator(TInterpState& st) { st.mcstack.push_back(st.visible); }

void BeginPropertiesContentOperator(TInterpState& st) {
    st.mcstack.push_back(st.visible);
    if (st.window.slot(5).starts_with("<<")) {
        BeginActualText(st);
        return;
    }
    if (st.window.slot(4) != "/OC") return;
    if (const TProperty* prop = FindProperty(st.doc, Latin1ToUtf16(st.window.slot(5)), st.thepage))
        st.visible = GetVisibleFormProp(st.doc, prop);
}

void EndMarkedContentOperator(TInterpState& st) {
    if (st.mcstack.empty()) return;
    st.visible = st.mcstack.back();
    st.mcstack.pop_back();
    if (st.actualtext && st.mcstack.size() < st.actualtextdepth) st.actualtext.reset();
}

}  // namespace halvora
