// The drag of an annotation or of one of its handles: the start once the pointer left the press,
// the record following the pointer while it moves, and at the release the new rectangle, line
// ends or vertices with one undo state; the arrow keys move the selected annotation.
#include "edit/tools/page_gestures.h"

#include "edit/gestures/annotation_drag.h"
#include "edit/gestures/handle_zones.h"
#include "pdf/content/content_splice.h"
#include "edit/objects/view_geometry.h"
#include "model/document_state.h"
#include "model/modified_state.h"
#include "model/undo_ring.h"

namespace halvora {

namespace {

TComment* CurrentComment(TPageRec& page) {
    if (page.acomment < 1 || static_cast<uint32_t>(page.acomment) > page.comments.count) return nullptr;
    return &page.comments[static_cast<size_t>(page.acomment - 1)];
}

}  // namespace

AnnotationDrag PageGestures::AnnotationDragOf() const {
    AnnotationDrag d;
    d.dragmod = state.dragmod;
    d.grabbed = state.grabbedhandle;
    d.ausx = state.ausx;
    d.ausy = state.ausy;
    d.opointx = state.opointx;
    d.opointy = state.opointy;
    d.opointx2 = state.opointx2;
    d.opointy2 = state.opointy2;
    d.inknrtodrag = state.inknrtodrag;
    return d;
}

AnnotationDragView PageGestures::AnnotationViewOf(const PressValues& p) const {
    AnnotationDragView v;
    v.zoom = p.z;
    v.dpi = p.s;
    v.pageboxleft = PageViewOf(doc_, p.page).apagefx;
    v.grid = tools.useFormGrid;
    v.gridwidth = tools.gridwidth;
    return v;
}

void PageGestures::StartAnnotationDrag(const PressValues& p) {
    GestureState& g = state;
    g.canstartdragcomment = false;
    g.dragmod = handle::kMove;
    g.grabbedhandle = 0;
    g.ausx = g.canstartdragcommentx;
    g.ausy = g.canstartdragcommenty;
    TPageRec& page = doc_.pages[static_cast<size_t>(p.page - 1)];
    const TComment* com = CurrentComment(page);
    if (!com || (tools.fixFormFieldPosition && com->kind == kAnnotWidget)) return;
    g.draging = 1;
    RememberStartBoxes(page);
}

void PageGestures::AnnotationDragPreview(const PressValues& p) {
    TPageRec& page = doc_.pages[static_cast<size_t>(p.page - 1)];
    // The box follows the pointer, a move as well as a resize, so the drag shows where the
    // annotation goes; the release makes the change for good (every selected one for a move).
    if (TComment* com = CurrentComment(page)) {
        AnnotationDrag d = AnnotationDragOf();
        if (dragit(*com, d, AnnotationViewOf(p), p.X, p.Y)) state.annotmoved = true;
        if (state.dragmod != handle::kMove) state.dragmod = d.dragmod;
        state.grabbedhandle = d.grabbed;
    }
    view_.Repaint();
}

void PageGestures::EndAnnotationDrag(const PressValues& p) {
    GestureState& g = state;
    g.draging = 0;
    TPageRec& page = doc_.pages[static_cast<size_t>(p.page - 1)];
    AnnotationDrag d = AnnotationDragOf();
    const bool moved = p.X != g.ausx || p.Y != g.ausy || g.dragmod != handle::kMove;
    if (moved && ::halvora::EndAnnotationDrag(page, d, AnnotationViewOf(p), p.X, p.Y)) {
        for (TComment& c : page.comments) {
            if (c.selected || &c == CurrentComment(page)) c.comchanged = true;
        }
        if (routines.CommitAnnotationEdit) routines.CommitAnnotationEdit();
        SaveForUndo(doc_, p.page);
        SetStateToModified(doc_);
        view_.ContentChanged();
    } else {
        // Released where it was pressed: the box the drag showed goes back to its start.
        if (TComment* com = CurrentComment(page)) {
            com->x1 = com->ox1, com->y1 = com->oy1, com->x2 = com->ox2, com->y2 = com->oy2;
        }
        view_.Repaint();
    }
    g.annotmoved = false;
}

void PageGestures::RestoreDraggedAnnotations() {
    for (TPageRec& page : doc_.pages) {
        for (TComment& c : page.comments) {
            c.x1 = c.ox1;
            c.y1 = c.oy1;
            c.x2 = c.ox2;
            c.y2 = c.oy2;
        }
        TComment* com = CurrentComment(page);
        if (!com) continue;
        if (state.dragmod == handle::kLineStart || state.dragmod == handle::kLineEnd) {
            com->lline = {state.opointx, state.opointy, state.opointx2, state.opointy2};
        } else if (state.dragmod == handle::kVertex && state.inknrtodrag >= 0 &&
                   static_cast<uint32_t>(state.inknrtodrag) < ListsOf(*com).ink.count) {
            EditLists(*com).ink[static_cast<size_t>(state.inknrtodrag)] = TInkPoint{state.opointx, state.opointy};
        }
    }
}

bool PageGestures::MoveAnnotationByKey(int key, bool ctrl) {
    const int32_t n = CurrentPageNumber(doc_);
    if (n < 1 || static_cast<uint32_t>(n) > doc_.pages.count) return false;
    TPageRec& page = doc_.pages[static_cast<size_t>(n - 1)];
    TComment* com = CurrentComment(page);
    if (!com) return false;  // the view scrolls instead
    const ArrowKey k = key == Qt::Key_Up     ? ArrowKey::Up
                       : key == Qt::Key_Down ? ArrowKey::Down
                       : key == Qt::Key_Left ? ArrowKey::Left
                                             : ArrowKey::Right;
    PressValues p = lastPress_;
    p.page = n;
    if (ArrowKeyMove(*com, k, page.rotate, ctrl, AnnotationViewOf(p), tools.fixFormFieldPosition)) {
        com->comchanged = true;
        SaveForUndo(doc_, n);
        SetStateToModified(doc_);
        view_.ContentChanged();
    }
    return true;
}

}  // namespace halvora
