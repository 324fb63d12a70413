// Registering ExtGState entries and reading the dictionaries.
#include "pdf/resources/ext_gstate_reader.h"

#include "model/document_state.h"
#include "pdf/file/object_lookup.h"
#include "pdf/resources/resource_entry_values.h"
#include "pdf/resources/soft_mask_reader.h"

#include <algorithm>

namespace halvora {

namespace {

void AddUse(TGStateRec& g, int32_t page, std::u16string_view name) {
    TPicPage* use = g.pages.Add();
    use->page = page;
    use->name = name;
}

void ReadSoftMaskValue(DocumentState& doc, const TDirEntry& e, TGStateRec& g) {
    if (IsReferenceEntry(e)) {
        const auto pos = EntryValuePosition(doc, e);
        if (!pos) return;
        g.smaskpos = *pos;
        g.smasksetted = true;
    } else if (EntryToken(e, 1) == "<<") {
        g.smaskpos = e.valuepos;
        g.smasksetted = true;
    } else if (EntryToken(e, 1) == "/None") {
        g.smasknone = true;
    }
}

void VisitExtGStateEntry(DocumentState& doc, const TDirEntry& e, TGStateRec& g) {
    if (e.tokens.size() < 2) return;
    const std::string& key = e.tokens[0];
    const std::string& value = e.tokens[1];
    if (key == "/BM") {
        const int32_t mode = BlendModeNumber(value);
        if (mode >= 0) {
            g.blendmode = mode;
            g.blendsetted = true;
        }
    } else if (key == "/CA") {
        g.salphasetted = TokenToReal(value, g.salpha) || g.salphasetted;
    } else if (key == "/ca") {
        g.alphasetted = TokenToReal(value, g.alpha) || g.alphasetted;
    } else if (key == "/SMask") {
        ReadSoftMaskValue(doc, e, g);
    } else if (key == "/AIS") {
        g.ais = value == "true";
    } else if (key == "/TK") {
        g.tk = value == "true";
    }
}

void ReadOneExtGState(DocumentState& doc, TGStateRec& g) {
    FileBuffer& fb = doc.fb;
    fb.SetLexPos(g.pos);
    VisitDictionaryEntries(doc.parse, fb, [&](const TDirEntry& e) { VisitExtGStateEntry(doc, e, g); });
    if (g.smasksetted) {
        fb.SetLexPos(g.smaskpos);
        ReadInSMask(doc, g.smask);
    }
}

// The records whose pos is pos, in list order.
const std::vector<uint32_t>& RecordsAt(DocumentState& doc, int32_t pos) {
    TGStatePositions& index = doc.gstatepositions;
    const auto agrees = [&](const std::vector<uint32_t>& v) {
        return std::all_of(v.begin(), v.end(), [&](uint32_t i) { return i < index.indexed && doc.GStates[i].pos == pos; });
    };
    if (index.indexed > doc.GStates.count || (index.at.contains(pos) && !agrees(index.at[pos]))) index = {};
    for (; index.indexed < doc.GStates.count; ++index.indexed) {
        index.at[doc.GStates[index.indexed].pos].push_back(index.indexed);
    }
    return index.at[pos];
}

}  // namespace

void RegisterPageExtGState(DocumentState& doc, int32_t page, std::u16string_view name, int32_t pos) {
    const std::vector<uint32_t>& same = RecordsAt(doc, pos);
    for (const uint32_t i : same) AddUse(doc.GStates[i], page, name);
    if (!same.empty()) return;
    TGStateRec* g = doc.GStates.Add();
    g->pos = pos;
    AddUse(*g, page, name);
}

void AppendMergedExtGState(DocumentState& doc, std::u16string_view newname, int32_t pos) {
    TGStateRec* g = doc.GStates.Add();
    g->allpages = true;
    g->pos = pos;
    for (int32_t page = 0; page < static_cast<int32_t>(doc.pages.count); ++page) AddUse(*g, page, newname);
}

void ReadInExtGState(DocumentState& doc) {
    // By index: reading a soft mask appends picture records, never graphics states, but the
    // index keeps the loop safe whatever a reader appends.
    for (size_t i = 0; i < doc.GStates.count; ++i) {
        if (doc.GStates[i].interpreted || doc.GStates[i].isnew) continue;
        doc.GStates[i].interpreted = true;
        ReadOneExtGState(doc, doc.GStates[i]);
    }
}

}  // namespace halvora
