// Deep copies of annotation records; emptying the object clipboard.
#include "model/record_copy.h"

#include "model/document_state.h"

namespace halvora {

namespace {

template <class T>
void CopyList(const TDynaArray<T>& from, TDynaArray<T>& to) {
    to.Clear();
    for (const T& item : from) *to.Add() = item;
}

}  // namespace

void CopyComment(const TComment& com, TComment& newcom, bool withapptexte) {
    // The plain fields in one assignment, so that no field is forgotten; then the owned lists.
    static_cast<TCommentFields&>(newcom) = com;
    CopyList(com.quads, newcom.quads);
    CopyList(com.ckids, newcom.ckids);
    CopyList(com.opts, newcom.opts);
    CopyList(com.ink, newcom.ink);
    for (TComAppearance& a : newcom.apps) ClearTextList(a.objects);
    newcom.apps.Clear();
    for (const TComAppearance& a : com.apps) {
        TComAppearance* copy = newcom.apps.Add();
        static_cast<TComAppearanceFields&>(*copy) = a;
        if (!withapptexte) continue;
        for (const ttext& t : a.objects) *copy->objects.Add() = CopyPageObject(t);
    }
}

void ClearCopyTexte(DocumentState& doc) {
    ClearTextList(doc.copytexte);
    doc.flags.EditPaste1 = false;
    doc.flags.PasteinBackBtn = false;
    doc.flags.PasteInPlaceBtn = false;
}

}  // namespace halvora
