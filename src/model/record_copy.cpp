// Deep copies of annotation records; emptying the object clipboard.
#include "model/record_copy.h"

#include "model/document_state.h"

#include <algorithm>
#include <cstdint>

namespace halvora {

namespace {

// The copy's growth step is the source's length for this one fill, so it holds its records and no
// more: an undo state copies every annotation of its page, and a whole step of 100 records for a
// list of one quadrilateral made each state of a page with 30,000 links cost 100 MB.
template <class T>
void CopyList(const TDynaArray<T>& from, TDynaArray<T>& to) {
    to.Clear();
    const uint32_t step = to.buffersize;
    to.buffersize = std::max<uint32_t>(1, from.count);
    for (const T& item : from) *to.Add() = item;
    to.buffersize = step;
}

template <class T>
bool SameList(const TDynaArray<T>& a, const TDynaArray<T>& b) {
    return a.count == b.count && std::equal(a.begin(), a.end(), b.begin());
}

bool SameAppearanceFields(const TComAppearance& a, const TComAppearance& b) {
    return static_cast<const TComAppearanceFields&>(a) == static_cast<const TComAppearanceFields&>(b);
}

}  // namespace

bool SameWithoutAppearanceObjects(const TComment& a, const TComment& b) {
    const TCommentLists& la = ListsOf(a);
    const TCommentLists& lb = ListsOf(b);
    return static_cast<const TCommentFields&>(a) == static_cast<const TCommentFields&>(b) &&
           SameList(a.quads, b.quads) && SameList(la.ckids, lb.ckids) && SameList(la.opts, lb.opts) &&
           SameList(la.ink, lb.ink) && a.apps.count == b.apps.count &&
           std::equal(a.apps.begin(), a.apps.end(), b.apps.begin(), SameAppearanceFields);
}

void CopyComment(const TComment& com, TComment& newcom, bool withapptexte) {
    // The plain fields in one assignment, so that no field is forgotten; then the owned lists.
    static_cast<TCommentFields&>(newcom) = com;
    CopyList(com.quads, newcom.quads);
    if (com.lists) {
        TCommentLists& lists = EditLists(newcom);
        CopyList(com.lists->ckids, lists.ckids);
        CopyList(com.lists->opts, lists.opts);
        CopyList(com.lists->ink, lists.ink);
    } else {
        newcom.lists.reset();
    }
    for (TComAppearance& a : newcom.apps) ClearTextList(a.objects);
    newcom.apps.Clear();
    const uint32_t step = newcom.apps.buffersize;
    newcom.apps.buffersize = std::max<uint32_t>(1, com.apps.count);
    for (const TComAppearance& a : com.apps) {
        TComAppearance* copy = newcom.apps.Add();
        static_cast<TComAppearanceFields&>(*copy) = a;
        if (!withapptexte) continue;
        for (const ttext& t : a.objects) *copy->objects.Add() = CopyPageObject(t);
    }
    newcom.apps.buffersize = step;
}

void ClearCopyTexte(DocumentState& doc) {
    ClearTextList(doc.copytexte);
    doc.flags.EditPaste1 = false;
    doc.flags.PasteinBackBtn = false;
    doc.flags.PasteInPlaceBtn = false;
}

}  // namespace halvora
