// The resource entries of forms and patterns: where an owner's sub-dictionaries lie, one entry
// with a new name per resource, and the entries that name a resource met before.
#include "pdf/resources/resource_merging.h"

#include "model/document_state.h"
#include "foundation/utf.h"
#include "pdf/file/object_lookup.h"
#include "pdf/file/xref_table.h"

#include <map>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

namespace halvora {

TResourceDictPositions ReadResourceDictPositions(DocumentState& doc, int32_t frespos) {
    TResourceDictPositions r;
    for (const TDirEntry& e : ParseDictionaryEntriesAt(doc.parse, doc.fb, frespos)) {
        if (e.tokens.empty()) continue;
        const std::string& key = e.tokens[0];
        int32_t* pos = nullptr;
        bool* setted = nullptr;
        if (key == "/Font") {
            pos = &r.fontpos, setted = &r.fontsetted;
        } else if (key == "/XObject" && !r.objsetted) {
            pos = &r.objpos, setted = &r.objsetted;
        } else if (key == "/ColorSpace") {
            pos = &r.colorpos, setted = &r.colorsetted;
        } else if (key == "/Shading") {
            pos = &r.shadpos, setted = &r.shadsetted;
        } else if (key == "/Pattern") {
            pos = &r.pattpos, setted = &r.pattsetted;
        } else if (key == "/ExtGState") {
            pos = &r.extgpos, setted = &r.extgsetted;
        } else {
            continue;
        }
        if (const std::optional<int32_t> p = EntryValuePosition(doc, e)) {
            *pos = *p;
            *setted = true;
        }
    }
    return r;
}

std::u16string NewRessName(RessState& state, uint32_t number) {
    std::u16string name = u"/";
    for (int i = 0; i < 5; ++i) name += static_cast<char16_t>(u'a' + state.namerandom() % 26);
    return name + Latin1ToUtf16(std::to_string(number));
}

void ParseKind(DocumentState& doc, int32_t kindofobj, int32_t thedirpos, int32_t nrtoset, bool setispattern) {
    RessState& rs = doc.merging;
    for (const TDirEntry& e : ParseDictionaryEntriesAt(doc.parse, doc.fb, thedirpos)) {
        if (e.tokens.size() < 2) continue;
        int32_t obj = 0, gen = 0;
        if (IsReferenceEntry(e)) {
            if (!TokenToInt(e.tokens[1], obj) || !TokenToInt(e.tokens[2], gen)) continue;
        } else if (e.tokens[1] == "<<" && kindofobj != kRessExtGState) {
            continue;  // a dictionary written in place stays with its owner
        } else {
            // A value written in place; graphics states are often dictionaries written so, and
            // without an entry of their own the form's name would find another owner's state.
            obj = kRessDirectValue;
            gen = e.valuepos;
        }
        TRessEntry* r = rs.ress.Add();
        r->kind = kindofobj;
        r->obj = obj;
        r->gen = gen;
        r->nrtoset = nrtoset;
        r->setispattern = setispattern;
        r->oldname = Latin1ToUtf16(e.tokens[0]);
        r->newname = NewRessName(rs, rs.ress.count);
    }
}

void ParseBildRessourcen(DocumentState& doc) {
    if (doc.pictures.abild) ParseRessourcen(doc, *doc.pictures.abild);
}

void DeepParseBildRessourcen(DocumentState& doc) {
    TBild* b = doc.pictures.abild;
    if (!b) return;
    DeepParseRessourcen(doc, *b, doc.pictures.bilder.aobjnr, false);
}

void MarkDuplicateRess(DocumentState& doc) {
    TDynaArray<TRessEntry>& ress = doc.merging.ress;
    // The first entry of each object, and of each value written in place (kind and position).
    std::unordered_map<int32_t, uint32_t> objects;
    std::map<std::pair<int32_t, int32_t>, uint32_t> direct;
    for (uint32_t i = 0; i < ress.count; ++i) {
        TRessEntry& r = ress[i];
        std::optional<uint32_t> earlier;
        if (r.obj == kRessDirectValue) {
            const auto [it, inserted] = direct.emplace(std::make_pair(r.kind, r.gen), i);
            if (!inserted) earlier = it->second;
        } else if (r.obj > 0) {
            const auto [it, inserted] = objects.emplace(r.obj, i);
            if (!inserted) earlier = it->second;
        }
        if (!earlier) continue;
        r.duplicate = true;
        r.newname = ress[*earlier].newname;
    }
}

}  // namespace halvora
