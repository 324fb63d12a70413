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
    // The appearance entries hold no interpreted objects yet, so both kinds of copy are alike.
    (void)withapptexte;
    CopyList(com.quads, newcom.quads);
    CopyList(com.ckids, newcom.ckids);
    CopyList(com.opts, newcom.opts);
    CopyList(com.apps, newcom.apps);
    CopyList(com.ink, newcom.ink);
    newcom.date = com.date;
    newcom.compos = com.compos;
    newcom.compossetted = com.compossetted;
    newcom.comobj = com.comobj;
    newcom.comgen = com.comgen;
    newcom.readed = com.readed;
    newcom.comsetted = com.comsetted;
    newcom.text = com.text;
    newcom.ischecked = com.ischecked;
    newcom.calcorder = com.calcorder;
}

void ClearCopyTexte(DocumentState& doc) {
    ClearTextList(doc.copytexte);
    doc.flags.EditPaste1 = false;
    doc.flags.PasteinBackBtn = false;
    doc.flags.PasteInPlaceBtn = false;
}

}  // namespace halvora
