// The choice between an annotation's appearance streams and the program's own drawing.
#include "annotations/appearance_choice.h"

#include "annotations/comment_links.h"

namespace halvora {

// Decides what the page shows for an annotation: a stored appearance, the program's own drawing or
// nothing. The /AS name and the checked state select one normal appearance. PaintSourceOf first
// drops hidden records, then weighs that selection against changes, kind and button type. Both
// public overloads share this rule and differ only in how the button type is looked up.
std::u16string AppearanceStateName(const TComment& c) {
    // The entry text is "/AS", CR LF, the name, CR LF.
    const size_t first = c.texts->appearstate.find(u"\r\n");
    if (first == std::u16string::npos) return {};
    const size_t start = first + 2;
    const size_t end = c.texts->appearstate.find(u"\r\n", start);
    return c.texts->appearstate.substr(start, end == std::u16string::npos ? std::u16string::npos : end - start);
}

// The first pass only learns whether a normal entry carries a state name. Once one does, the
// stateless entry no longer counts, and a wanted state without an entry gives null, which
// PaintSourceOf takes as own drawing.
const TComAppearance* NormalAppearanceToPaint(const TComment& c) {
    const TComAppearance* stateless = nullptr;
    bool states = false;
    for (const TComAppearance& a : c.apps) {
        if (a.kind != kAppNormal && a.kind != kAppAll) continue;
        if (a.statename.empty()) {
            if (stateless == nullptr) stateless = &a;
        } else {
            states = true;
        }
    }
    if (!states) return stateless;
    const std::u16string as = AppearanceStateName(c);
    std::u16string wanted = as.empty() ? std::u16string(u"/Off") : as;
    // A button switched on shows its on state whatever the stored /AS says.
    if (c.ischecked && (as.empty() || as == u"/Off")) wanted = c.checkedstate;
    for (const TComAppearance& a : c.apps) {
        if ((a.kind == kAppNormal || a.kind == kAppAll) && a.statename == wanted) return &a;
    }
    return nullptr;
}

namespace {

// The button type comes as a callable because it is needed only for an unchecked widget that no
// earlier test has settled.
template <class ButtonKindOf>
PaintSource PaintSourceOf(const TDynaArray<TComment>& coms, uint32_t index, ButtonKindOf&& buttonkind) {
    const TComment& c = coms[index];
    if (c.kind == kAnnotNone || (c.flags & (kFlagHidden | kFlagNoView)) != 0) return PaintSource::None;
    bool own = c.comchanged || NormalAppearanceToPaint(c) == nullptr || c.kind == kAnnotHighlight ||
               ((c.kind == kAnnotSquare || c.kind == kAnnotCircle) && c.caalphapresent);
    if (!own && c.kind == kAnnotWidget && !c.ischecked) {
        const int32_t button = buttonkind();
        own = button == kCheckBox || button == kRadioNoToggleOff || button == kRadioButton;
    }
    if (!own) return PaintSource::Appearance;
    // Reached only for own drawing; a popup with a usable stored appearance has already returned.
    if (c.kind == kAnnotPopup && !c.openit) return PaintSource::None;
    return PaintSource::Own;
}

}  // namespace

PaintSource AnnotationPaintSource(const TDynaArray<TComment>& coms, uint32_t index) {
    return PaintSourceOf(coms, index, [&] { return GetBtnType(coms, index); });
}

PaintSource AnnotationPaintSource(const TDynaArray<TComment>& coms, const ListParents& parents, uint32_t index) {
    return PaintSourceOf(coms, index, [&] { return GetBtnType(coms, parents, index); });
}

}  // namespace halvora
