// ClearAll: the document emptied for the next file.
#include "model/clear_all.h"

#include "model/document_state.h"
#include "model/record_copy.h"

namespace halvora {

void ClearAll(DocumentState& doc) {
    doc.pictures.Clear();
    doc.undo.undopages.clear();
    doc.undo.EditUndogobacktothesavedstate1 = false;
    doc.interp.needloading = false;
    ClearTextList(doc.texte);
    ClearTextList(doc.Ltexte);
    doc.merging.Clear();
    doc.fontrecords.Clear();
    doc.colour.colors.Clear();
    doc.patterns.Clear();
    doc.shadings.Clear();
    doc.GStates.Clear();
    doc.gstatepositions = {};
    doc.properties.Clear();
    doc.ocprops.Clear();
    doc.catalog.Reset();
    ClearCopyTexte(doc);
    // Each page record owns its content, comments and undo ring.
    doc.pages.Clear();
    doc.pagelist = {};
    doc.bookmarkpick = {};
    // TODO(page operations): empty the deleted-page marks (dels) once they exist.
}

}  // namespace halvora
