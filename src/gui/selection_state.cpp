/*
 * Answers the window's questions about the selection and hands its select commands to the editing
 * kernel; with no pages open, the two questions return zero or false before a selection page is
 * looked up.
 */
#include "gui/selection_state.h"

#include "edit/objects/selection.h"
#include "model/document_state.h"

namespace halvora {

int32_t SelectedObjectCount(DocumentState& doc) {
    if (doc.pages.count == 0) return 0;
    return CountSelected(doc, SelectionPage(doc));
}

bool SomethingToDelete(DocumentState& doc) {
    if (doc.pages.count == 0) return false;
    PruefeObObjekteAusgewaehlt(doc);
    return SelectedObjectCount(doc) > 0 || doc.objectedit.actions.deleteobjects;
}

void SelectAllObjects(DocumentState& doc) { EditSelectall1Click(doc); }

void SelectNoObjects(DocumentState& doc) { EditSelectnothing1Click(doc); }

}  // namespace halvora
