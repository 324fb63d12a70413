// The probe's "annotations" of a page: every annotation record in list order with what was read
// of it, its appearance, how it is painted and, for form fields, the field it belongs to.
#include "annotations/appearance_choice.h"
#include "annotations/comment_links.h"
#include "foundation/utf.h"
#include "model/document_state.h"
#include "probe_sections.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

namespace probe {

namespace {

using namespace halvora;

// Gives a JSON array, so object 12 of generation 0 becomes [12, 0].
std::string Ref(int32_t obj, int32_t gen) { return "[" + std::to_string(obj) + ", " + std::to_string(gen) + "]"; }

// Callers put the result into the JSON as it is, so the quotes and escapes have to come from
// JsonString.
std::string Text(const std::u16string& s) { return JsonString(ToUtf8(s)); }

// PDF units to the thousandth, so that inches turned back read as written.
std::string Units(double v) { return JsonNumber(std::round(v * 1000.0) / 1000.0); }

// The nearest record up the tree (the record itself first) for which `has` holds.
template <class Has>
const TComment* Nearest(const DocumentState& doc, const CommentLocator& locator, CommentPos at, Has&& has) {
    // Parent links come from the file and may form a ring, so every visited position is
    // remembered. With A under B and B under A, the third insert fails and the walk ends without a
    // match.
    std::set<std::pair<uint32_t, uint32_t>> passed;
    std::optional<CommentPos> current = at;
    while (current && passed.insert({current->page, current->index}).second) {
        const TComment& c = CommentAt(doc, *current);
        if (has(c)) return &c;
        // Empty when the record has no parent to go to, which ends the loop.
        current = locator.Parent(c);
    }
    return nullptr;
}

std::string AppearanceJson(const TComment& c) {
    int counts[3] = {0, 0, 0};
    std::vector<std::u16string> states;
    for (const TComAppearance& a : c.apps) {
        // The range test keeps other kinds from indexing outside counts; a kAppAll appearance
        // serves all three and raises each count.
        if (a.kind >= 0 && a.kind < 3) ++counts[a.kind];
        if (a.kind == kAppAll) ++counts[0], ++counts[1], ++counts[2];
        // Keeps the order of first occurrence: a state with both a normal and a down appearance is
        // listed once.
        if (!a.statename.empty() && std::find(states.begin(), states.end(), a.statename) == states.end()) {
            states.push_back(a.statename);
        }
    }
    std::string s = "{\"normal\": " + std::to_string(counts[0]) + ", \"rollover\": " + std::to_string(counts[1]) +
                    ", \"down\": " + std::to_string(counts[2]) + ", \"states\": [";
    for (size_t i = 0; i < states.size(); ++i) s += (i ? ", " : "") + Text(states[i]);
    // Null when there is no normal appearance to paint; "objects" is then 0.
    const TComAppearance* shown = NormalAppearanceToPaint(c);
    return s + "], \"objects\": " + std::to_string(shown ? shown->objects.count : 0) + "}";
}

// One sign is enough. A widget counts even without a form type of its own, since the type may
// stand on a parent.
bool IsField(const TComment& c) {
    return c.kind == kAnnotWidget || c.fromparent || ListsOf(c).ckids.count > 0 || !c.texts->formtype.empty();
}

// Type, flags and value are each looked up the tree on their own, so they may come from different
// records, while "checked" is read from the record itself.
std::string FieldJson(const DocumentState& doc, const CommentLocator& locator, const ListParents& parents,
                      CommentPos at) {
    const TComment& c = CommentAt(doc, at);
    const TComment* typed = Nearest(doc, locator, at, [](const TComment& r) { return !r.texts->formtype.empty(); });
    // A value of 0 reads as not set, so the search goes on upwards; 0 is printed when no record on
    // the way has flags.
    const TComment* flagged = Nearest(doc, locator, at, [](const TComment& r) { return r.ffflags != 0; });
    const std::optional<std::u16string> value = InheritedValue(doc, locator, at);
    std::string s = "{\"name\": " + Text(getCompleteCommentCaption(doc, locator, at));
    s += ", \"type\": " + (typed ? Text(typed->texts->formtype) : std::string("null"));
    s += ", \"flags\": " + std::to_string(flagged ? flagged->ffflags : 0);
    s += ", \"value\": " + (value ? Text(*value) : std::string("null"));
    // The index counts within this page's list, so `parents` must have been built from the same
    // page's comments.
    s += ", \"button\": " + std::to_string(GetBtnType(doc.pages[at.page].comments, parents, at.index));
    s += ", \"checked\": " + std::string(c.ischecked ? "true" : "false");
    return s + "}";
}

// The names carry their JSON quotes already; None leaves the switch for the final return.
const char* PaintedName(PaintSource p) {
    switch (p) {
        case PaintSource::Appearance: return "\"appearance\"";
        case PaintSource::Own: return "\"own\"";
        case PaintSource::None: break;
    }
    return "\"none\"";
}

}  // namespace

// Only reads the records. The locator looks across pages for parents, so the caller reads the
// annotations of all pages before building it.
std::string PageAnnotationsJson(DocumentState& doc, const CommentLocator& locator, int32_t pageIndex) {
    const auto p = static_cast<uint32_t>(pageIndex);
    const TPageRec& page = doc.pages[p];
    // A box may name its corners in either order, so the larger y is taken as the top.
    const float top = CommentPageTop(page.croppresent, std::max(page.cropbox.y1, page.cropbox.y2),
                                     std::max(page.mediabox.y1, page.mediabox.y2));
    // Built once for the page and shared by the paint source and the button type of every record.
    const ListParents parents(page.comments);
    std::string s = "[";
    for (uint32_t k = 0; k < page.comments.count; ++k) {
        const TComment& c = page.comments[k];
        if (k > 0) s += ", ";
        s += "{\"object\": " + (c.comsetted ? Ref(c.comobj, c.comgen) : std::string("null"));
        s += ", \"source\": " + std::string(c.fromparent ? "\"parent\"" : "\"annots\"");
        s += ", \"subtype\": " + (c.subtype.empty() ? std::string("null") : Text(c.subtype));
        s += ", \"kind\": " + std::to_string(c.kind);
        // Records hold inches measured down from the page top; PDF units run upwards at 72 to the
        // inch. With top 792, y1 = 1 and y2 = 2 the rectangle runs from 648 to 720, which is why
        // y2 gives the lower edge and comes first.
        s += ", \"rect\": [" + Units(c.x1 * 72.0) + ", " + Units(top - c.y2 * 72.0) + ", " + Units(c.x2 * 72.0) +
             ", " + Units(top - c.y1 * 72.0) + "]";
        s += ", \"flags\": " + std::to_string(c.flags);
        s += ", \"appearance\": " + AppearanceJson(c);
        s += ", \"painted\": " + std::string(PaintedName(AnnotationPaintSource(page.comments, parents, k)));
        s += ", \"popup\": " + (c.popupsetted && !c.popupflex ? Ref(c.popupobj, c.popupgen) : std::string("null"));
        s += ", \"parent\": " + (c.parentsetted && !c.parentflex ? Ref(c.parentobj, c.parentgen) : std::string("null"));
        // Other annotations get no "field" key at all, not a null.
        if (IsField(c)) s += ", \"field\": " + FieldJson(doc, locator, parents, {p, k});
        s += "}";
    }
    return s + "]";
}

}  // namespace probe
