// Replacing a page's records in a destination list in one pass, and the selection carried over.
#include "pdf/content/interpreter_selection.h"

#include "model/document_state.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace halvora {

namespace {

void SelectAgain(DocumentState& doc, TDynaArray<ttext>& Gtexte, int32_t thepage) {
    const std::vector<int32_t>& wasselected = doc.interp.wasselected;
    if (wasselected.empty()) return;
    const int32_t highest = *std::max_element(wasselected.begin(), wasselected.end());
    std::vector<bool> chosen(static_cast<size_t>(highest) + 1, false);
    for (const int32_t ordinal : wasselected) chosen[static_cast<size_t>(ordinal)] = true;
    int32_t ordinal = 0;
    for (size_t i = Gtexte.count; i-- > 0 && ordinal < highest;) {
        ttext& t = Gtexte[i];
        if (t.page != thepage || !IsSelectableObject(t)) continue;
        ++ordinal;
        if (chosen[static_cast<size_t>(ordinal)]) {
            t.selected = true;
            doc.interp.globalrrepage = thepage;
        }
    }
}

// Appends the working records to a list that holds no record of the page. The growth step
// follows the list's size for this one append, so that long documents need few reallocations.
void AppendRecords(TDynaArray<ttext>& Gtexte, TDynaArray<ttext>& ltexte) {
    if (Gtexte.count == 0) {
        // Nothing to append to: the working list's storage becomes the list, record for record,
        // without moving each record. Both keep their own cursor binding and growth step.
        ttext** cursor = Gtexte.outeraobj;
        ttext** workingCursor = ltexte.outeraobj;
        const uint32_t step = Gtexte.buffersize;
        const uint32_t workingStep = ltexte.buffersize;
        Gtexte = std::move(ltexte);
        Gtexte.SetOwnerCursor(cursor);
        Gtexte.buffersize = step;
        ltexte.SetOwnerCursor(workingCursor);
        ltexte.buffersize = workingStep;
        if (workingCursor) *workingCursor = nullptr;
        if (Gtexte.count > 0) Gtexte.GetObject(Gtexte.count - 1);
        return;
    }
    const uint32_t step = Gtexte.buffersize;
    Gtexte.buffersize = std::max(step, Gtexte.count + ltexte.count);
    for (ttext& t : ltexte) *Gtexte.Add() = std::move(t);
    Gtexte.buffersize = step;
}

// Builds the list anew: the other pages' records in their order, then the working records.
void RebuildWithout(TDynaArray<ttext>& Gtexte, TDynaArray<ttext>& ltexte, int32_t thepage, uint32_t kept) {
    TDynaArray<ttext> rebuilt(Gtexte.outeraobj);
    const uint32_t step = Gtexte.buffersize;
    rebuilt.buffersize = std::max<uint32_t>(1, kept + ltexte.count);
    for (ttext& t : Gtexte) {
        if (t.page != thepage) *rebuilt.Add() = std::move(t);
    }
    for (ttext& t : ltexte) *rebuilt.Add() = std::move(t);
    rebuilt.buffersize = step;
    if (rebuilt.count == 0 && rebuilt.outeraobj) *rebuilt.outeraobj = nullptr;
    Gtexte = std::move(rebuilt);
}

}  // namespace

bool IsSelectableObject(const ttext& t) {
    switch (t.objtyp) {
        case kObjText: return t.textobj && !t.textobj->disptext.empty();
        case kObjPicture: return true;
        case kObjPath: return !IsStateMarker(t);
        default: return false;
    }
}

std::vector<int32_t> SelectedOrdinals(const DocumentState& doc, const TDynaArray<ttext>& Gtexte, int32_t thepage) {
    std::vector<int32_t> selected;
    if (!doc.interp.maintainselection) return selected;
    int32_t ordinal = 0;
    for (size_t i = Gtexte.count; i-- > 0;) {
        const ttext& t = Gtexte[i];
        if (t.page != thepage || !IsSelectableObject(t)) continue;
        ++ordinal;
        if (t.selected) selected.push_back(ordinal);
    }
    return selected;
}

bool ReleaseWhenOnlyPage(TDynaArray<ttext>& Gtexte, int32_t thepage) {
    if (Gtexte.count == 0 ||
        !std::all_of(Gtexte.begin(), Gtexte.end(), [thepage](const ttext& t) { return t.page == thepage; })) {
        return false;
    }
    Gtexte.Clear();
    return true;
}

void ReplacePageRecords(DocumentState& doc, TDynaArray<ttext>& Gtexte, TDynaArray<ttext>& ltexte, int32_t thepage,
                        std::vector<int32_t> selected) {
    doc.interp.wasselected = std::move(selected);
    const auto others = static_cast<uint32_t>(
        std::count_if(Gtexte.begin(), Gtexte.end(), [thepage](const ttext& t) { return t.page != thepage; }));
    if (others == Gtexte.count) {
        AppendRecords(Gtexte, ltexte);
    } else if (others == 0) {
        // Only this page's records were there: the working list takes their place as it is,
        // instead of every record being moved into a new list.
        Gtexte.Clear();
        AppendRecords(Gtexte, ltexte);
    } else {
        RebuildWithout(Gtexte, ltexte, thepage, others);
    }
    ltexte.Clear();
    if (doc.interp.maintainselection) SelectAgain(doc, Gtexte, thepage);
}

}  // namespace halvora
