// Registering ExtGState entries and reading the dictionaries.
#include "pdf/resources/ext_gstate_reader.h"

#include "model/document_state.h"
#include "pdf/file/object_lookup.h"
#include "model/parsed_object_stack.h"
#include "pdf/file/xref_table.h"
#include "pdf/resources/blend_mode_entry.h"
#include "pdf/resources/page_resource_indexes.h"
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
        const int32_t mode = BlendModeOfEntry(e.tokens);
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

void RegisterPageExtGState(DocumentState& doc, int32_t page, std::u16string_view name, int32_t pos,
                           RecordKeyIndex<int32_t>& gstates) {
    if (const auto* same = gstates.Find(doc.GStates, pos, [](const TGStateRec& g) { return g.pos; })) {
        for (const uint32_t i : *same) AddUse(doc.GStates[i], page, name);
        return;
    }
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

namespace {

// Visits the entries of record `number`'s dictionary through the file's own bytes; false when
// the record has none there.
template <typename Visit>
bool VisitOwnEntries(DocumentState& doc, int32_t number, Visit&& visit) {
    if (number < 1 || static_cast<uint32_t>(number) > doc.GStates.count) return false;
    const TGStateRec& g = doc.GStates[static_cast<uint32_t>(number - 1)];
    const std::span<const uint8_t> file = doc.fb.FileBytes();
    if (g.isnew || g.pos < 0 || static_cast<size_t>(g.pos) >= file.size()) return false;
    const auto length = static_cast<int32_t>(std::min<size_t>(file.size(), FileBuffer::kMaxLength));
    LexerRedirect redirect(doc.fb, file.data(), length);
    doc.fb.SetLexPos(g.pos);
    ParsedObjectStack ps;
    VisitDictionaryEntries(ps, doc.fb, visit);
    return true;
}

}  // namespace

std::optional<std::vector<std::string>> ExtGStateKeys(DocumentState& doc, int32_t number) {
    std::vector<std::string> keys;
    const bool read = VisitOwnEntries(doc, number, [&](const TDirEntry& e) {
        if (!e.tokens.empty()) keys.push_back(e.tokens[0]);
    });
    if (!read) return std::nullopt;
    return keys;
}

std::optional<GStateFont> ExtGStateFont(DocumentState& doc, int32_t number) {
    std::optional<GStateFont> font;
    VisitOwnEntries(doc, number, [&](const TDirEntry& e) {
        // [n g R size]
        const std::vector<std::string>& t = e.tokens;
        if (t.size() < 7 || t[0] != "/Font" || t[1] != "[" || t[4] != "R" || t[6] != "]") return;
        GStateFont f;
        if (TokenToInt(t[2], f.obj) && TokenToInt(t[3], f.gen) && TokenToReal(t[5], f.size) && f.obj > 0) font = f;
    });
    return font;
}

namespace {

// [[l1 l2 ...] phase]: lengths that are all non-negative numbers, or nothing.
bool ReadDashValue(const std::vector<std::string>& t, GStateLineStyle& style) {
    if (t.size() < 5 || t[1] != "[" || t[2] != "[" || t.back() != "]") return false;
    std::vector<float> lengths;
    size_t i = 3;
    for (; i < t.size() && t[i] != "]"; ++i) {
        float v = 0;
        if (!TokenToReal(t[i], v) || !(v >= 0)) return false;
        lengths.push_back(v);
    }
    float phase = 0;
    if (i + 3 != t.size() || !TokenToReal(t[i + 1], phase)) return false;
    style.dashset = true;
    style.dash = lengths.empty() ? TDashArray() : TDashArray(std::move(lengths));
    style.dashphase = phase;
    return true;
}

}  // namespace

GStateLineStyle ExtGStateLineStyle(DocumentState& doc, int32_t number) {
    GStateLineStyle style;
    VisitOwnEntries(doc, number, [&](const TDirEntry& e) {
        const std::vector<std::string>& t = e.tokens;
        if (t.size() < 2) return;
        float v = 0;
        int32_t n = 0;
        if (t[0] == "/LW" && t.size() == 2 && TokenToReal(t[1], v) && v >= 0) style.width = v;
        if (t[0] == "/LC" && t.size() == 2 && TokenToInt(t[1], n)) style.cap = n;
        if (t[0] == "/LJ" && t.size() == 2 && TokenToInt(t[1], n)) style.join = n;
        if (t[0] == "/D") ReadDashValue(t, style);
    });
    return style;
}

}  // namespace halvora
