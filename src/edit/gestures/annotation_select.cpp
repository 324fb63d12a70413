/*
 * Carries out the selection of an annotation, including what a click on it sets off. The record is
 * first made current, which may move it within the page's list, and is then marked selected, so
 * later steps must use the index returned by the first step. A click on a popup's close box only
 * toggles the popup and ends there, while a click on a check box or radio button also changes its
 * state and that of its siblings. Selection by index goes through the same path with a pointer
 * position that hits no close box.
 */
#include "edit/gestures/annotation_select.h"

#include "annotations/comment_links.h"
#include "edit/gestures/predicates.h"
#include "model/document_state.h"
#include "model/modified_state.h"

namespace halvora {

namespace {

TPageRec* PageWith(DocumentState& doc, int32_t pagenr, int32_t xx) {
    // Pages count from 1 and annotations from 0. Both are checked here so that the callers can
    // index without further tests.
    if (pagenr < 1 || static_cast<uint32_t>(pagenr) > doc.pages.count) return nullptr;
    TPageRec& page = doc.pages[static_cast<size_t>(pagenr - 1)];
    if (xx < 0 || static_cast<uint32_t>(xx) >= page.comments.count) return nullptr;
    return &page;
}

// The record becomes the page's current annotation; with reorder it moves to the end of the list
// first. Returns its index then.
uint32_t MakeCurrent(TPageRec& page, uint32_t idx, const AnnotationSelectOptions& o) {
    // Choosing a record that is already selected leaves the others selected, so a group survives a
    // click on one of its members.
    if (!o.ctrl && !page.comments[idx].selected) {
        for (TComment& c : page.comments) c.selected = false;
    }
    if (o.reorder) {
        // Moving in steps of one neighbour keeps the order of the rest: taking B out of A B C D
        // gives A C D B.
        for (uint32_t i = idx; i + 1 < page.comments.count; ++i) {
            page.comments.Change(static_cast<int32_t>(i), static_cast<int32_t>(i + 1));
        }
        idx = page.comments.count - 1;
    }
    page.acomment = static_cast<int32_t>(idx + 1);
    return idx;
}

// Marks the record selected; a record with a popup shows the popup's open state.
void MarkSelected(DocumentState& doc, int32_t pagenr, uint32_t idx) {
    TComment& com = doc.pages[static_cast<size_t>(pagenr - 1)].comments[idx];
    com.selected = true;
    if (com.kind == kAnnotPopup || com.kind == kAnnotWidget) return;
    if (const auto popup = FindPopup(doc, {static_cast<uint32_t>(pagenr - 1), idx})) {
        com.openit = CommentAt(doc, *popup).openit;
    }
}

bool InCloseBox(const TComment& popup, const HandleView& v, int32_t x, int32_t y) {
    const auto top = CommentPixelY(v, popup.y1), right = CommentPixelX(v, popup.x2);
    // The close box is an 11 pixel square near the upper right corner, at a fixed size whatever
    // the zoom. An edge without a pixel position counts as no hit.
    return top && right && PointInBoxInt(x, y, *right - 15, *top + 4, *right - 4, *top + 15);
}

}  // namespace

AnnotationSelection SelectAnnot(DocumentState& doc, int32_t pagenr, int32_t xx, const AnnotationSelectOptions& o) {
    TPageRec* page = PageWith(doc, pagenr, xx);
    if (page == nullptr) return AnnotationSelection::None;
    MarkSelected(doc, pagenr, MakeCurrent(*page, static_cast<uint32_t>(xx), o));
    return AnnotationSelection::Selected;
}

AnnotationSelection SelectComment(DocumentState& doc, int32_t pagenr, int32_t xx, int32_t x, int32_t y,
                                  const AnnotationSelectOptions& o, const HandleView& v) {
    TPageRec* page = PageWith(doc, pagenr, xx);
    if (page == nullptr) return AnnotationSelection::None;
    const uint32_t idx = MakeCurrent(*page, static_cast<uint32_t>(xx), o);
    TComment& com = page->comments[idx];
    if (com.kind == kAnnotPopup && InCloseBox(com, v, x, y)) {
        com.openit = !com.openit;
        com.comchanged = true;
        SetStateToModified(doc);
        // Returns before MarkSelected, so the popup is current but its selected mark is not set by
        // this click.
        return AnnotationSelection::PopupToggled;
    }
    MarkSelected(doc, pagenr, idx);
    if (!o.nocheckcheckbox) {
        const int32_t button = GetBtnType(page->comments, idx);
        if (button == kCheckBox || button == kRadioNoToggleOff || button == kRadioButton) {
            if (button != kCheckBox) UncheckOptionssiblings(page->comments, idx);
            // A kRadioNoToggleOff button is on after every click, while the other two kinds flip.
            // The siblings are updated afterwards, once the new state is in the record.
            com.ischecked = button == kRadioNoToggleOff || !com.ischecked;
            ComChangeAllSiblings(page->comments, idx);
            SetStateToModified(doc);
        }
    }
    return AnnotationSelection::Selected;
}

AnnotationSelection SelectFieldnr(DocumentState& doc, int32_t pagenr, int32_t xx, bool nocheckcheckbox, bool reorder) {
    TPageRec* page = PageWith(doc, pagenr, xx);
    if (page == nullptr) return AnnotationSelection::None;
    AnnotationSelectOptions o;
    o.reorder = reorder;
    const int32_t kind = page->comments[static_cast<size_t>(xx)].kind;
    // These kinds are selected without the close box and button handling.
    if (kind == kAnnotStrikeOut || kind == kAnnotHighlight || kind == kAnnotUnderline) {
        return SelectAnnot(doc, pagenr, xx, o);
    }
    o.nocheckcheckbox = nocheckcheckbox;
    // A click far outside the page: never on a popup's close box.
    HandleView v;
    v.zoom = doc.view.zoomed;
    v.dpi = doc.interp.screendpi;
    return SelectComment(doc, pagenr, xx, -10000000, -1000000, o, v);
}

void InstallUndoFieldSelection(DocumentState& doc) {
    // Restoring a selection during undo must neither toggle a button nor change the order of the
    // records, hence true and false. The callback refers to doc itself, so it must not be called
    // after doc is gone.
    doc.undo.selectfield = [&doc](int32_t pagenr, int32_t index) { SelectFieldnr(doc, pagenr, index, true, false); };
}

}  // namespace halvora
