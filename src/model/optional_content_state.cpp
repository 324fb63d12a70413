// The optional-content state's list cursor and its reset.
#include "model/optional_content_state.h"

namespace halvora {

// Ties the top-level order list to the member cursor, whose address stays valid because the state
// cannot be copied.
OptionalContentState::OptionalContentState() { ocddir.order.elements.SetOwnerCursor(&aelement); }

void OptionalContentState::Clear() {
    ocgs.Clear();
    OCDpropsetted = false;
    OCDproppos = 0;
    ocddir.name.reset();
    ocddir.creator.reset();
    ocddir.listmode = 0;
    ocddir.basestate = 0;
    ocddir.son.Clear();
    ocddir.soff.Clear();
    ocddir.order.name.reset();
    ocddir.order.elements.Clear();
    // Reset after the lists are emptied, so the cursor cannot keep pointing at an element that is
    // gone; nested lists go with the elements owning them.
    aelement = nullptr;
}

}  // namespace halvora
