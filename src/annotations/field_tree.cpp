/*
 * Answers which field lists a given object among its /Kids, using a reverse map from kid to field.
 * The first lookup walks the tree down from the /Fields references and stores the map with its
 * built flag in the document's form state; later lookups only search that map. A kid keeps the
 * first field that reached it, and an object listed in /Fields itself never gets an entry.
 */
#include "annotations/field_tree.h"

#include "annotations/annotation_values.h"
#include "annotations/comment_entries.h"
#include "model/document_state.h"
#include "pdf/file/object_lookup.h"

#include <set>
#include <vector>

namespace halvora {

namespace {

using ObjRef = std::pair<int32_t, int32_t>;

// The references "n g R" among an array's tokens.
std::vector<ObjRef> References(const std::vector<std::string>& t) {
    std::vector<ObjRef> out;
    for (size_t i = 0; i + 2 < t.size(); ++i) {
        if (t[i + 2] != "R") continue;
        const auto obj = IntegerOf(t[i]);
        const auto gen = IntegerOf(t[i + 1]);
        if (obj && gen && *obj > 0) out.emplace_back(*obj, *gen);
        // With the loop's own step this passes the whole reference, so after "5 0 R" the next test
        // starts at the fourth token.
        i += 2;
    }
    return out;
}

void BuildKidParents(DocumentState& doc) {
    FormState& form = doc.form;
    form.kidparents.clear();
    // Set before the early return, so an empty /Fields also counts as built.
    form.kidparentsbuilt = true;
    if (form.fieldsentry.empty()) return;
    // Each object once: a /Kids cycle or a field listed twice ends there.
    std::vector<ObjRef> todo = References(ArrayTokens(doc, TDirEntry{form.fieldsentry}));
    std::set<ObjRef> seen(todo.begin(), todo.end());
    const int32_t lexpos = doc.fb.GetLexPos();
    while (!todo.empty()) {
        const ObjRef field = todo.back();
        todo.pop_back();
        const auto at = ObjectPosition(doc, field.first, field.second);
        if (!at) continue;
        ParsedObjectStack ps;
        for (const TDirEntry& e : ParseDictionaryEntriesAt(ps, doc.fb, *at)) {
            if (e.tokens.empty() || e.tokens[0] != "/Kids") continue;
            for (const ObjRef& kid : References(ArrayTokens(doc, e))) {
                if (!seen.insert(kid).second) continue;
                form.kidparents.emplace(kid, field);
                todo.push_back(kid);
            }
        }
    }
    // Parsing moves the lexer shared through doc.fb, so the caller's position is put back.
    doc.fb.SetLexPos(lexpos);
}

}  // namespace

std::optional<std::pair<int32_t, int32_t>> FieldOfKid(DocumentState& doc, std::pair<int32_t, int32_t> kid) {
    if (!doc.form.kidparentsbuilt) BuildKidParents(doc);
    const auto it = doc.form.kidparents.find(kid);
    if (it == doc.form.kidparents.end()) return std::nullopt;
    return it->second;
}

}  // namespace halvora
