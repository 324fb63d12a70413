// The progress call of long operations.
#include "model/progress_status.h"

#include "model/document_state.h"

namespace halvora {

void SetProStatus(DocumentState& doc, int32_t pro) {
    if (doc.flags.inpaint) return;
    doc.view.StatusPosition = pro;
    doc.services().progress.step(pro);
}

}  // namespace halvora
