#include "render/nested_form_blends.h"

#include "model/document_state.h"
#include "model/parsed_object_stack.h"
#include "pdf/file/object_lookup.h"
#include "pdf/resources/blend_mode_entry.h"
#include "render/paint_session.h"
#include "render/transparency.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace halvora {

namespace {

class FormScan {
public:
    explicit FormScan(PaintSession& s) : s_(s), doc_(s.doc) {}

    // Whether the form whose dictionary lies at pos, or a form it places, blends; inherited is
    // where the resources of the form that places it lie (0 for none).
    bool FormBlends(int32_t pos, int32_t inherited) {
        if (pos <= 0 || path_.size() >= static_cast<size_t>(kMaxPaintDepth) ||
            std::find(path_.begin(), path_.end(), pos) != path_.end())
            return false;
        bool form = false;
        std::optional<int32_t> resources;
        for (const TDirEntry& e : ParseDictionaryEntriesAt(doc_.parse, doc_.fb, pos)) {
            const std::string& key = EntryToken(e, 0);
            if (key == "/Subtype") form = EntryToken(e, 1) == "/Form";
            if (key == "/Resources") resources = EntryValuePosition(doc_, e);
        }
        if (!form) return false;
        const int32_t own = resources.value_or(inherited);
        // The answer depends on the inherited resources only where the form has none of its own.
        const auto key = std::make_pair(pos, resources ? 0 : inherited);
        if (const auto it = s_.formblends.find(key); it != s_.formblends.end()) return it->second;
        path_.push_back(pos);
        const bool blends = ResourcesBlend(own);
        path_.pop_back();
        s_.formblends.emplace(key, blends);
        return blends;
    }

    // Whether the resource dictionary at pos names a blending graphics state, or a form that blends.
    bool ResourcesBlend(int32_t pos) {
        if (pos <= 0) return false;
        std::optional<int32_t> states, xobjects;
        for (const TDirEntry& e : ParseDictionaryEntriesAt(doc_.parse, doc_.fb, pos)) {
            const std::string& key = EntryToken(e, 0);
            if (key == "/ExtGState") states = EntryValuePosition(doc_, e);
            if (key == "/XObject" && !xobjects) xobjects = EntryValuePosition(doc_, e);
        }
        if (states && AnyEntry(*states, [&](int32_t state) { return StateBlends(state); })) return true;
        return xobjects && AnyEntry(*xobjects, [&](int32_t form) { return FormBlends(form, pos); });
    }

private:
    // Whether test holds for the object of any entry of the dictionary at pos.
    template <typename Test>
    bool AnyEntry(int32_t pos, Test test) {
        if (pos <= 0) return false;
        for (const TDirEntry& e : ParseDictionaryEntriesAt(doc_.parse, doc_.fb, pos)) {
            if (e.tokens.size() < 2) continue;
            if (const std::optional<int32_t> at = EntryValuePosition(doc_, e); at && test(*at)) return true;
        }
        return false;
    }

    // A /BM the graphics state reader takes that is not Normal or Compatible.
    bool StateBlends(int32_t pos) {
        if (pos <= 0) return false;
        for (const TDirEntry& e : ParseDictionaryEntriesAt(doc_.parse, doc_.fb, pos)) {
            if (EntryToken(e, 0) == "/BM" && BlendModeOfEntry(e.tokens) > kBlendCompatible) return true;
        }
        return false;
    }

    PaintSession& s_;
    DocumentState& doc_;
    std::vector<int32_t> path_;  // the forms being looked into, outermost first
};

// Where the resources lie that a form without its own uses when the group places it: the group's,
// or the page's when the group has none either (its names are then the page's).
int32_t InheritedResources(const PaintSession& s, const TBild& group) {
    if (group.fressetted) return group.frespos;
    const int32_t page = s.thepage - 1;
    if (page < 0 || static_cast<uint32_t>(page) >= s.doc.pages.count) return 0;
    const TPageRec& record = s.doc.pages[static_cast<uint32_t>(page)];
    return record.hasres ? record.respos : 0;
}

}  // namespace

bool PlacedFormsBlend(PaintSession& s, const TDynaArray<ttext>& list, const TBild& group) {
    auto& bilder = s.doc.pictures.bilder;
    std::optional<FormScan> scan;
    for (size_t i = 0; i < list.count; ++i) {
        const ttext& t = list[i];
        if (t.objtyp != kObjPicture || t.bildnr < 0 || static_cast<uint32_t>(t.bildnr) >= bilder.count) continue;
        const TBild& b = bilder[static_cast<uint32_t>(t.bildnr)];
        if (!b.isform || b.pos <= 0) continue;
        if (!scan) scan.emplace(s);
        if (scan->FormBlends(b.pos, InheritedResources(s, group))) return true;
    }
    return false;
}

}  // namespace halvora
