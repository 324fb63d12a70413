// The end of a drag of the object selection: a click without movement toggles rotate mode; a
// move (with Shift, Ctrl and Alt rules and the question when it is dropped on another page), a
// resize, a rotation or a skew becomes one matrix applied to the selected objects.
#include "edit/tools/page_gestures.h"

#include "edit/gestures/handle_zones.h"
#include "pdf/content/content_splice.h"
#include "edit/objects/delete_copy_paste.h"
#include "edit/objects/hit_geometry.h"
#include "pdf/content/matrix_maths.h"
#include "edit/objects/view_geometry.h"
#include "edit/gestures/selection_drag.h"
#include "edit/tools/gesture_geometry.h"
#include "model/document_state.h"

namespace halvora {

namespace {

// The question when objects are dropped on another page.
constexpr int32_t kMoveToOtherPage = 171;
constexpr int32_t kMoveObjectsCaption = 172;

}  // namespace

void PageGestures::EndSelectionDrag(const PressValues& p) {
    GestureState& g = state;
    g.inmoveselectedobjects = false;
    const SelectionDrag drag = DragOfPress(g);
    if (TogglesRotateMode(drag.handle, g.inmoveselectedglobalrre, g.inmoveselectedglobalrrenew) &&
        p.X == g.moveselectedobjectsstartx && p.Y == g.moveselectedobjectsstarty) {
        // A click on the selection switches between resize handles and rotate and skew handles.
        g.inmoveselectedrotate = !g.inmoveselectedrotate;
        if (g.inmoveselectedrotate) {
            const PixelPoint c = RectCentre(g.globalrre);
            g.inmoveselectedRotX = c.x;
            g.inmoveselectedRotY = c.y;
        }
        view_.Repaint();
        return;
    }
    const PixelPoint at = ConstrainPointer(drag, DragKeys{p.shift(), p.ctrl(), p.alt()}, PixelPoint{p.X, p.Y});
    if (drag.handle == handle::kNone || drag.handle == handle::kMove) {
        EndSelectionMove(p, at.x - drag.press.x, at.y - drag.press.y);
        return;
    }
    SelectionRelease r;
    r.drag = drag;
    r.last = g.inmoveselectedglobalrrenew;
    r.pointer = at;
    if (drag.handle == handle::kRotate) r.wink = g.haswink ? std::optional<float>(g.inmoveselectedRotwink) : std::nullopt;
    r.view = PageViewOf(doc_, p.page);
    const std::optional<TMatrixx> m = SelectionReleaseMatrix(r);
    if (drag.handle != handle::kRotationCentre) g.globalrre = g.inmoveselectedglobalrrenew;
    if (!m) {
        // Nothing defined to do: the centre moved, a resize to or from nothing, no angle.
        view_.Repaint();
        return;
    }
    ApplyToSelection(*m);
}

void PageGestures::EndSelectionMove(const PressValues& p, int32_t dx, int32_t dy) {
    GestureState& g = state;
    SelectionRelease r;
    r.drag = DragOfPress(g);
    r.pointer = PixelPoint{r.drag.press.x + dx, r.drag.press.y + dy};
    TRect moved = g.inmoveselectedglobalrre;
    moved.left += dx;
    moved.right += dx;
    moved.top += dy;
    moved.bottom += dy;
    if (!p.alt()) {
        // The moved frame snaps onto the edges of nearby text.
        const TRect before = moved;
        SnapRectToObjects(TextRectsOf(doc_, p.page), moved);
        r.snap = PixelPoint{moved.left - before.left, moved.top - before.top};
    }
    r.last = moved;
    r.view = PageViewOf(doc_, p.page);

    // Dropped on another page: the objects may go there.
    const int32_t p0 = p.page;
    view_.ChangePageWithClick(p.origY);
    const int32_t p1 = CurrentPageNumber(doc_);
    if (p1 != p0 && p1 >= 1) {
        view_.SetPageNumber(p0);
        const int32_t answer = view_.AskYesNoCancel(doc_.translation.LanguageMessage(kMoveToOtherPage),
                                                    doc_.translation.LanguageMessage(kMoveObjectsCaption));
        if (answer < 0) {
            // Cancel leaves the objects where they are.
            view_.Repaint();
            return;
        }
        if (answer == 1) {
            const std::optional<int32_t> top0 = view_.PageTopRow(p0), top1 = view_.PageTopRow(p1);
            const int32_t sx0 = view_.ScrollX(), sy0 = view_.ScrollY();
            CopyObjectClick(doc_);
            if (DelSelectedObjects(doc_)) {
                view_.SetPageNumber(p1);
                if (PasteObjects(doc_, false) && top0 && top1) {
                    // The pasted objects stand where they stood on their old page: the distance
                    // between the two pages' tops is part of the move.
                    r.pointer.y -= *top1 - *top0;
                    r.view = PageViewOf(doc_, p1);
                }
                view_.SetScroll(sx0, sy0);
            }
            view_.ContentChanged();
        }
    }
    g.globalrre = moved;
    if (const std::optional<TMatrixx> m = SelectionReleaseMatrix(r)) ApplyToSelection(*m);
    else view_.Repaint();
}

}  // namespace halvora
