// The press of the Pointer and Selection tools: a handle of the selected annotation, a handle or
// the frame of the object selection, a vertex of a selected path, an annotation, or the page
// object under the pointer; a press on empty space starts a rubber band.
#include "edit/tools/page_gestures.h"

#include "edit/gestures/annotation_drag.h"
#include "edit/gestures/handle_zones.h"
#include "pdf/content/content_splice.h"
#include "edit/objects/hit_geometry.h"
#include "edit/objects/selection.h"
#include "edit/tools/gesture_geometry.h"
#include "model/document_state.h"
#include "model/modified_state.h"
#include "pdf/content/interpreter_selection.h"

namespace halvora {

// Turns a press of the two pointer tools into gesture state that later events read. The press is
// stored in lastPress_ first, because HitSelectionHandles builds its handle view from it. If no
// handle of the current annotation is hit, or the Selection tool is active,
// PointerHitTestAndSelect takes over. It tries the selection's handles and frame, annotations,
// path vertices, selected objects and finally a new selection, and the first that applies ends the
// press. The start values kept here are what EndVertexDrag, EndRubberBand and the selection drag
// work from at the release.
void PageGestures::PointerToolMouseDown(const PressValues& p) {
    lastPress_ = p;
    TPageRec& page = doc_.pages[static_cast<size_t>(p.page - 1)];
    const AnnotationHandleHit hit = setdragmod(HandleViewOf(doc_, p, tools), HandledComment(page), p.X, p.Y);
    state.dragmod = hit.dragmod;
    state.ausx = hit.ausx;
    state.ausy = hit.ausy;
    state.opointx = hit.opointx;
    state.opointy = hit.opointy;
    state.opointx2 = hit.opointx2;
    state.opointy2 = hit.opointy2;
    state.inknrtodrag = hit.inknrtodrag;
    view_.SetCursorCode(hit.cursor);
    // The Selection tool never drags annotation handles.
    if (hit.dragmod <= 0 || !tools.Is("Zeiger1Btn")) return PointerHitTestAndSelect(p);

    // acomment is 1-based with 0 for none, so a positive dragmod has to imply a current
    // annotation; otherwise the index would be 0 - 1.
    TComment& com = page.comments[static_cast<size_t>(page.acomment - 1)];
    // With fixFormFieldPosition on, a widget does not start a drag here, but the button toggle
    // below still works.
    if (!(tools.fixFormFieldPosition && com.kind == kAnnotWidget)) state.draging = 1;
    state.grabbedhandle = hit.dragmod;
    RememberStartBoxes(page);
    if (hit.togglesbutton) {
        com.ischecked = !com.ischecked;
        com.comchanged = true;
        SetStateToModified(doc_);
    }
    if (com.kind == kAnnotPopup && PressInCloseBox(p, com)) com.openit = !com.openit;
    view_.Repaint();
}

// Besides dragmod2 this overwrites ausx and ausy, which the annotation test of the same press has
// just set. The page comes from lastPress_ and only the point from the arguments.
void PageGestures::HitSelectionHandles(int32_t x, int32_t y) {
    const PressValues& p = lastPress_;
    const HandleView hv = HandleViewOf(doc_, p, tools);
    const SelectionHandleHit hit =
        state.inmoveselectedrotate
            ? setdragmod3(hv, state.globalselected, state.globalrre, state.inmoveselectedRotX, state.inmoveselectedRotY, x, y)
            : setdragmod2(hv, state.globalselected, state.globalrre, x, y);
    state.dragmod2 = hit.dragmod2;
    state.ausx = hit.ausx;
    state.ausy = hit.ausy;
    if (hit.cursor) view_.SetCursorCode(*hit.cursor);
}

// dragmod2 must be set before the call, since its value is copied as the handle of the whole drag;
// later hit tests may then rewrite dragmod2 freely. The frame is kept twice, as the start and as
// the copy to be changed.
void PageGestures::StartSelectionMove(const PressValues& p, bool rotationFields) {
    state.inmoveselectedobjects = true;
    state.inmoveselecteddragmod2 = state.dragmod2;
    state.inmoveselectedglobalrre = state.globalrre;
    state.inmoveselectedglobalrrenew = state.globalrre;
    state.moveselectedobjectsstartx = p.X;
    state.moveselectedobjectsstarty = p.Y;
    if (rotationFields) {
        state.inmoveselectedRotXstart = state.inmoveselectedRotX;
        state.inmoveselectedRotYstart = state.inmoveselectedRotY;
        state.inmoveselectedRotwink = 0;
    }
    PruefeObObjekteAusgewaehlt(doc_);
}

void PageGestures::PointerHitTestAndSelect(const PressValues& p) {
    TPageRec& page = doc_.pages[static_cast<size_t>(p.page - 1)];
    // Records of a page whose content was not decoded cannot be edited: nothing is selected.
    const bool decoded = PageContentDecoded(page);
    bool onSelection = false;
    HitSelectionHandles(p.X, p.Y);
    // The frame counts only on the page it was built for, hence the globalrrepage test. A hit here
    // keeps the annotation test below from taking the press.
    if (state.dragmod2 < 1) {
        // The frame band is the selection's own, as its handles are: an annotation lying under it
        // does not take a press meant to move the selection.
        onSelection = (decoded && ClickOnSelectedObject(p)) ||
                      (state.globalselected && doc_.interp.globalrrepage == p.page && InFrameBand(state.globalrre, p.X, p.Y));
    } else {
        onSelection = true;
    }
    if (!onSelection && tools.Is("Zeiger1Btn") && SelectAnnotationAtClick(p)) {
        view_.Repaint();
        return;
    }
    // A press outside every annotation deselects them, committing a pending edit first.
    if (routines.CommitAnnotationEdit) routines.CommitAnnotationEdit();
    // The callback runs only if something was really deselected, so a press on empty space does
    // not report a change each time.
    if (page.acomment != 0 || std::ranges::any_of(page.comments, [](const TComment& c) { return c.selected; })) {
        page.acomment = 0;
        for (TComment& c : page.comments) c.selected = false;
        if (routines.AnnotationSelectionChanged) routines.AnnotationSelectionChanged();
    }
    // The commit and the callback have run since the first test, so the handles are tested afresh
    // and dragmod2 fits the present state.
    HitSelectionHandles(p.X, p.Y);
    if (state.dragmod2 >= 1) {
        StartSelectionMove(p, true);
        return;
    }
    // Vertices are tried before the frame and the object move; a vertex lies on its own path, so
    // the move would otherwise take the press.
    if (decoded && GrabVertexAtClick(p)) {
        PruefeObObjekteAusgewaehlt(doc_);
        return;
    }
    if (state.globalselected && InFrameBand(state.globalrre, p.X, p.Y)) {
        StartSelectionMove(p, false);
        return;
    }
    // With Shift or Ctrl a press on a selected object falls through to SelectObjectAtClick, whose
    // toggle then deselects it.
    if (!p.shift() && !p.ctrl() && decoded && ClickOnSelectedObject(p)) {
        state.dragmod2 = handle::kMove;
        StartSelectionMove(p, false);
        return;
    }
    if (SelectObjectAtClick(p)) SelectionChanged();
    PruefeObObjekteAusgewaehlt(doc_);
}

bool PageGestures::ClickOnSelectedObject(const PressValues& p) {
    const ViewGeometry v = PageViewOf(doc_, p.page);
    bool hit = false;
    for (size_t i = doc_.texte.count; i-- > 0;) {
        ttext& t = doc_.texte[i];
        if (t.page != p.page || !t.selected || !IsSelectableObject(t)) continue;
        if (RecordHit(doc_, t, v, p.X, p.Y, false)) hit = true;
    }
    return hit;
}

// The result tells whether the selection changed, not whether something was hit: a plain press on
// empty space returns what DeHighlightAll reported and starts the rubber band.
bool PageGestures::SelectObjectAtClick(const PressValues& p) {
    bool changed = false;
    if (tools.Is("Zeiger1Btn") && !p.shift() && !p.ctrl()) changed = DeHighlightAll(doc_);
    const TPageRec& page = doc_.pages[static_cast<size_t>(p.page - 1)];
    if (tools.Is("Zeiger1Btn") && PageContentDecoded(page)) {
        const ViewGeometry v = PageViewOf(doc_, p.page);
        const ObjectEditState& o = doc_.objectedit;
        for (size_t i = doc_.texte.count; i-- > 0;) {
            ttext& t = doc_.texte[i];
            if (t.page != p.page || !KindAllowed(o.filter, t.objtyp)) continue;
            if (t.objtyp == kObjPath && !PathMayBeHit(t, o.CanSelectClipCheckchecked)) continue;
            // Markers are selected without a hit test and do not end the search. With the hit at
            // index 5, an admitted marker at 7 is taken along, while one at 3 is not reached.
            if (IsStateMarker(t)) {
                // Clip markers are taken along while clip paths can be selected.
                t.selected = true;
                continue;
            }
            if (!IsSelectableObject(t) || !RecordHit(doc_, t, v, p.X, p.Y, o.borderlines)) continue;
            if (t.objtyp == kObjPath) ComputeSelectionQuad(doc_, t, v, QuadVariant::Pasted);
            // After a plain press everything was deselected above, so the toggle selects; with
            // Shift or Ctrl the old flag is still there and the toggle can also remove the object.
            t.selected = !t.selected;
            doc_.interp.globalrrepage = p.page;
            state.inmoveselectedrotate = false;
            // Arms a move that can begin while the button is still down; MouseUp clears the flag.
            state.incanmoveselectedobjects = true;
            state.moveselectedobjectsstartx = p.X;
            state.moveselectedobjectsstarty = p.Y;
            state.inmoveselecteddragmod2 = handle::kMove;
            return true;
        }
    }
    // Nothing hit: a rubber band starts here.
    state.inzeigerselect = true;
    state.zeigerselectstartx = p.X;
    state.zeigerselectstarty = p.Y;
    return changed;
}

bool PageGestures::GrabVertexAtClick(const PressValues& p) {
    if (!doc_.viewoptions.ShowVertexesCheck) return false;
    const ViewGeometry v = PageViewOf(doc_, p.page);
    bool grabbed = false;
    for (size_t i = doc_.texte.count; i-- > 0;) {
        ttext& t = doc_.texte[i];
        if (t.page != p.page || !t.selected || t.objtyp != kObjPath || IsStateMarker(t)) continue;
        // Counts every segment, also the skipped ones, because MoveVertex uses linenr - 1 as the
        // index into path. In move, line, close, curve the curve gets 4, index 3.
        int32_t count = 0;
        for (const TPathPoint& pt : t.path) {
            ++count;
            if (pt.closes && !pt.draws) continue;
            // Curves offer both control points and the end point; lines and moves the end point.
            std::pair<float, float> offered[3] = {{pt.endx, pt.endy}, {}, {}};
            int n = 1;
            if (pt.curve) {
                offered[0] = {pt.c1x, pt.c1y};
                offered[1] = {pt.c2x, pt.c2y};
                offered[2] = {pt.endx, pt.endy};
                n = 3;
            }
            for (int j = 0; j < n; ++j) {
                const int32_t vx = ViewX(v, offered[j].first), vy = ViewY(v, offered[j].second);
                // The tolerance is 3 pixels on each axis: for a vertex at (100, 50) a press at
                // (103, 47) hits and one at (104, 50) misses.
                if (std::abs(vx - p.X) > 3 || std::abs(vy - p.Y) > 3) continue;
                // The last hit wins.
                grabbed = true;
                state.indragLinePoint = true;
                state.LineObj = static_cast<int32_t>(i);
                // 0 and 1 are a curve's control points and 2 the end point; a line's only point
                // has j = 0 and is therefore mapped to 2.
                state.vertexpart = n == 1 ? 2 : j;
                state.LineDragStartx = p.X;
                state.LineDragStarty = p.Y;
                state.Lineoldx = vx;
                state.Lineoldy = vy;
                // The exact page coordinates are kept beside the rounded view pixels, so that the
                // drag adds its distance to the unrounded point.
                state.LineOldDoubleX = offered[j].first;
                state.LineOldDoubleY = offered[j].second;
                Rare(t).linenr = count;
            }
        }
    }
    return grabbed;
}

}  // namespace halvora
