#include "edit/gestures/annotation_commit.h"

#include "annotations/comment_links.h"
#include "model/page_object.h"
#include "model/document_state.h"

#include <cmath>

namespace halvora {

namespace {

// A choice field stores the export value of the chosen option; no choice, no value.
std::u16string NewValue(const TComment& com, const AnnotationWindowValues& v) {
    if (com.texts->formtype != u"/Ch") return v.text;
    if (!v.choice || *v.choice < 0 || static_cast<uint32_t>(*v.choice) >= ListsOf(com).opts.count) return {};
    return ListsOf(com).opts[static_cast<size_t>(*v.choice)].value;
}

bool IsButtonWithState(int32_t b) { return b == kCheckBox || b == kRadioNoToggleOff || b == kRadioButton; }

}  // namespace

bool CopyAnnotationWindowValues(DocumentState& doc, int32_t pagenr, const AnnotationWindowValues& v) {
    if (pagenr < 1 || static_cast<uint32_t>(pagenr) > doc.pages.count) return false;
    TPageRec& page = doc.pages[static_cast<size_t>(pagenr - 1)];
    if (page.acomment < 1 || static_cast<uint32_t>(page.acomment) > page.comments.count) return false;
    const CommentPos at{static_cast<uint32_t>(pagenr - 1), static_cast<uint32_t>(page.acomment - 1)};
    const int32_t b = GetBtnType(page.comments, at.index);
    const bool widget = page.comments[at.index].kind == kAnnotWidget;
    // The window gives line ends as LF: the value keeps the ones the file stores (CR for a value
    // that had none).
    const std::u16string old = GetCommentText(doc, at);
    std::u16string value = NewValue(page.comments[at.index], v);
    if (page.comments[at.index].texts->formtype != u"/Ch") {
        const std::u16string_view stored = LineEndOf(InheritedValue(doc, CommentLocator(doc), at).value_or(u""));
        value = WithLineEnds(value, stored.empty() ? u"\r" : stored);
    }
    const bool samevalue = NormaliseLineBreaks(value) == old;
    const bool samecaption = v.caption == GetCommentCaption(doc, at);
    const bool samebutton = !v.buttoncaption || *v.buttoncaption == page.comments[at.index].texts->ca;
    // Nothing the window shows differs from the record: nothing is changed or stamped.
    if (samevalue && samecaption && samebutton && !v.fieldheight) return true;
    // A check box or radio button keeps its state through its own handler: its value here is no edit.
    if (!(widget && IsButtonWithState(b)) && !samevalue) ComChangeAllSiblings(page.comments, at.index);
    if (!samevalue) SetCommentText(doc, at, value);
    if (widget && v.fieldheight && std::isfinite(*v.fieldheight) && *v.fieldheight > 0) {
        const auto height = static_cast<float>(*v.fieldheight / 72.0);
        for (uint32_t i = 0; i < page.comments.count; ++i) {
            TComment& c = page.comments[i];
            if (i == at.index || (c.selected && c.kind == kAnnotWidget)) c.y2 = c.y1 + height;
        }
    }
    SetCommentCaption(doc, at, v.caption);
    TComment& com = page.comments[at.index];
    if (v.buttoncaption) com.texts.Edit().ca = *v.buttoncaption;
    com.date = NowAsDateTime();
    if (widget && b == kPushButton) com.comchanged = true;
    // The stored look no longer matches: the record is drawn from its values again.
    if (!widget) {
        for (TComAppearance& a : com.apps) ClearTextList(a.objects);
        com.apps.Clear();
    }
    if (com.kind == kAnnotPopup && com.parentsetted) {
        if (const auto parent = FindParent(doc, at, true)) {
            TComment& note = CommentAt(doc, *parent);
            const TComment& popup = CommentAt(doc, at);
            note.caption = popup.caption;
            note.captionsetted = popup.captionsetted;
            note.text = popup.text;
            note.color = popup.color;
            note.date = popup.date;
        }
    }
    return true;
}

}  // namespace halvora
