// ClearAll: the document emptied for the next file.
#include "app/clear_all.h"

#include "app/document_state.h"
#include "app/record_copy.h"

namespace halvora {

void ClearAll(DocumentState& doc) {
    // TODO(pictures): release the picture records (bilder) once they exist.
    doc.undo.undopages.clear();
    doc.undo.EditUndogobacktothesavedstate1 = false;
    doc.interp.needloading = false;
    ClearTextList(doc.texte);
    ClearTextList(doc.Ltexte);
    // TODO(resources): empty the renaming lists ress and ressapp once they exist.
    doc.fontrecords.Clear();
    // TODO(resources): colour spaces, graphics states, properties, patterns and shadings.
    doc.ocprops.Clear();
    doc.catalog.Reset();
    ClearCopyTexte(doc);
    // Each page record owns its content, comments and undo ring.
    doc.pages.Clear();
    // TODO(page operations): empty the deleted-page marks (dels) once they exist.
}

}  // namespace halvora
