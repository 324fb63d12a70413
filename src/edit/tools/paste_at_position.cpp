/*
 * Puts the gestures into a selection move that runs without a held button, on request after
 * pasting the object clipboard. The frame is refreshed before anything else, because the start
 * point and both preview frames are copied from it.
 */
#include "edit/tools/paste_at_position.h"

#include "edit/gestures/handle_zones.h"
#include "edit/objects/delete_copy_paste.h"
#include "edit/tools/page_gestures.h"
#include "model/document_state.h"
#include "model/modified_state.h"

namespace halvora {

bool PasteAndFollowPointer(DocumentState& doc, PageGestures& gestures) {
    const bool pasted = doc.copytexte.count > 0 && PasteObjects(doc, false);
    if (pasted) SetStateToModified(doc);
    FollowPointerWithSelection(gestures);
    return pasted;
}

void FollowPointerWithSelection(PageGestures& gestures) {
    gestures.RefreshSelectionRect();
    GestureState& g = gestures.state;
    // The press that ends this move only ends it; its release drops the objects.
    g.inmoveselectedobjectsSpecial = true;
    g.incanmoveselectedobjects = false;
    g.inmoveselectedobjects = true;
    g.inmoveselecteddragmod2 = handle::kMove;
    g.inmoveselectedglobalrre = g.globalrre;
    g.inmoveselectedglobalrrenew = g.globalrre;
    // No press started this move, so the frame's top-left corner stands in for the press point.
    g.moveselectedobjectsstartx = g.globalrre.left;
    g.moveselectedobjectsstarty = g.globalrre.top;
    g.inmoveselectedRotXstart = g.inmoveselectedRotX;
    g.inmoveselectedRotYstart = g.inmoveselectedRotY;
    g.inmoveselectedRotwink = 0;
}

}  // namespace halvora
