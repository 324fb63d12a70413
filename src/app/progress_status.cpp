// The progress call of long operations.
#include "app/progress_status.h"

#include "app/document_state.h"

namespace halvora {

void SetProStatus(DocumentState& doc, int32_t pro) {
    if (doc.flags.inpaint) return;
    doc.view.StatusPosition = pro;
    doc.services().progress.step(pro);
}

}  // namespace halvora
