// The keys of the page view: Escape ends a drag, Delete removes the selection, the arrows move
// the selected annotation (or scroll), and the Ctrl shortcuts of the edit commands.
#include "edit/tools/page_gestures.h"

#include "edit/objects/delete_copy_paste.h"
#include "edit/objects/selection.h"
#include "model/document_state.h"
#include "model/modified_state.h"
#include "model/text_marking_state.h"
#include "edit/undo_states.h"

namespace halvora {

// Puts back what the drag previews changed and then clears the flags. The restoring steps test
// those flags, so they have to come before the lines that reset them.
void PageGestures::CancelGesture() {
    GestureState& g = state;
    if (g.inmoveselectedobjects) g.globalrre = g.inmoveselectedglobalrre;
    // Dragging handle 10 moves the rotation centre and not the rectangle, so the centre needs its
    // own way back.
    if (g.inmoveselectedobjects && g.inmoveselecteddragmod2 == 10) {
        g.inmoveselectedRotX = g.inmoveselectedRotXstart;
        g.inmoveselectedRotY = g.inmoveselectedRotYstart;
    }
    g.inmoveselectedobjects = false;
    g.incanmoveselectedobjects = false;
    g.inzeigerselect = false;
    g.indragLinePoint = false;
    g.canstartdragcomment = false;
    if (g.draging == 1) RestoreDraggedAnnotations();
    g.draging = 0;
    g.ziehen = false;
    // A shape or stroke being placed is dropped.
    g.addpicmode = 0;
    g.inaddbrushcords = false;
    // A text marking is dropped with its blue marks.
    if (g.textmarking) {
        g.textmarking = false;
        TextMarkingState& m = view_.Marking();
        // The page number is kept aside because markingpage is zeroed before the repaint that
        // wipes the marks.
        const int32_t page = m.markingpage;
        m.textmarking = false;
        m.markingpage = 0;
        if (page >= 1) view_.RepaintPage(page);
    }
    g.angletext.clear();
    view_.Repaint();
}

// Z, C and V count only with Ctrl, so that plain letters remain free for typing. The arrows are
// not claimed here although KeyDown handles them.
bool PageGestures::IsViewKey(int key, Qt::KeyboardModifiers mods) {
    const bool ctrl = mods.testFlag(Qt::ControlModifier);
    switch (key) {
        case Qt::Key_Escape:
        case Qt::Key_Delete: return true;
        case Qt::Key_Z:
        case Qt::Key_C:
        case Qt::Key_V: return ctrl;
        default: return false;
    }
}

// Returns true when the key is used up, which may be so even if nothing changed; false leaves it
// to the caller.
bool PageGestures::KeyDown(int key, Qt::KeyboardModifiers mods) {
    const bool ctrl = mods.testFlag(Qt::ControlModifier);
    switch (key) {
        case Qt::Key_Escape:
            CancelGesture();
            return true;
        case Qt::Key_Delete: {
            bool changed = false;
            // Annotations and page objects are both tried in one key press, and changed gathers
            // the results so that the view is refreshed once at most.
            if (routines.DeleteAnnotations) changed = routines.DeleteAnnotations();
            // The count comes first, so DelSelectedObjects runs only when the selection's page has
            // selected objects.
            if (CountSelected(doc_, SelectionPage(doc_)) > 0 && DelSelectedObjects(doc_)) {
                SetStateToModified(doc_);
                changed = true;
            }
            if (changed) {
                view_.ContentChanged();
                SelectionChanged();
            }
            return true;
        }
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_Left:
        case Qt::Key_Right:
            return MoveAnnotationByKey(key, ctrl);
        case Qt::Key_Z:
            if (!ctrl) return false;
            // With nothing to undo, the key is still used up but the page is not drawn again.
            if (UndoPossible(doc_)) {
                RckgngigmachenbiszumgespeichertenZustand1Click(doc_);
                view_.ContentChanged();
                SelectionChanged();
                // The annotation window shows the annotation undo selected again.
                if (routines.AnnotationSelectionChanged) routines.AnnotationSelectionChanged();
            }
            return true;
        case Qt::Key_C:
            if (!ctrl) return false;
            CopyObjectClick(doc_);
            return true;
        case Qt::Key_V:
            // An empty copy list leaves Ctrl+V to the caller, whereas a paste that fails still
            // uses up the key.
            if (!ctrl || doc_.copytexte.count == 0) return false;
            if (PasteObjects(doc_, false)) {
                SetStateToModified(doc_);
                view_.ContentChanged();
                SelectionChanged();
            }
            return true;
        default:
            return false;
    }
}

}  // namespace halvora
