// Registering /Properties entries and reading the property dictionaries.
#include "pdf/resources/optional_content_property_reader.h"

#include "model/document_state.h"
#include "pdf/file/object_lookup.h"
#include "pdf/file/pdf_string.h"
#include "pdf/file/xref_table.h"
#include "pdf/resources/page_resource_indexes.h"

namespace halvora {

namespace {

void AddUse(TProperty& prop, int32_t page, std::u16string_view name) {
    TPicPage* use = prop.pages.Add();
    use->page = page;
    use->name = name;
}

void AddGroup(TProperty& prop, const std::string& objtoken, const std::string& gentoken) {
    TOCGEntry* g = prop.ocgs.Add();
    if (!TokenToInt(objtoken, g->obj)) g->obj = 0;
    if (!TokenToInt(gentoken, g->gen)) g->gen = 0;
}

// /OCGs: an array of references taken in threes (a triple that is no reference is skipped), or
// a single reference, which names a list of one group.
void ReadGroups(const TDirEntry& e, TProperty& prop) {
    const auto& t = e.tokens;
    if (IsReferenceEntry(e)) {
        AddGroup(prop, t[1], t[2]);
        return;
    }
    if (t.size() < 6 || t[1] != "[") return;
    const size_t last = t.size() - 1;  // the closing bracket
    for (size_t i = 2; i + 2 < last; i += 3) {
        if (t[i + 2] == "R") AddGroup(prop, t[i], t[i + 1]);
    }
}

void VisitPropertyEntry(const TDirEntry& e, TProperty& prop) {
    if (e.tokens.size() < 2) return;
    const std::string& key = e.tokens[0];
    const std::string& value = e.tokens[1];
    if (key == "/Type") {
        prop.isocmd = value == "/OCMD";
    } else if (key == "/P") {
        if (value == "/AnyOn") prop.vistype = kVisAnyOn;
        if (value == "/AllOn") prop.vistype = kVisAllOn;
        if (value == "/AnyOff") prop.vistype = kVisAnyOff;
        if (value == "/AllOff") prop.vistype = kVisAllOff;
    } else if (key == "/Name") {
        prop.name = InterPretString(value);
    } else if (key == "/OCGs") {
        ReadGroups(e, prop);
    } else if (key == "/VE" && value == "[") {
        prop.visibility.assign(e.tokens.begin() + 1, e.tokens.end());
    }
}

}  // namespace

void RegisterPageProperty(DocumentState& doc, int32_t page, std::u16string_view name, int32_t pos, int32_t obj,
                          int32_t gen) {
    RecordKeyIndex<int32_t> fresh;
    RegisterPageProperty(doc, page, name, pos, obj, gen, fresh);
}

void RegisterPageProperty(DocumentState& doc, int32_t page, std::u16string_view name, int32_t pos, int32_t obj,
                          int32_t gen, RecordKeyIndex<int32_t>& properties) {
    if (const auto* same = properties.Find(doc.properties, pos, [](const TProperty& p) { return p.pos; })) {
        for (const uint32_t i : *same) AddUse(doc.properties[i], page, name);
        return;
    }
    TProperty* prop = doc.properties.Add();
    prop->pos = pos;
    prop->obj = obj;
    prop->gen = gen;
    AddUse(*prop, page, name);
}

void ReadOneProperty(DocumentState& doc, TProperty& prop) {
    doc.fb.SetLexPos(prop.pos);
    VisitDictionaryEntries(doc.parse, doc.fb, [&](const TDirEntry& e) { VisitPropertyEntry(e, prop); });
}

void ReadInProperties(DocumentState& doc) {
    for (TProperty& prop : doc.properties) {
        if (prop.interpreted) continue;
        prop.interpreted = true;
        ReadOneProperty(doc, prop);
    }
}

}  // namespace halvora
