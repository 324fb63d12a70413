// The moves of the pointer over the page view: the drag thresholds, the previews of the drags in
// progress and the Hand tool's scrolling; everything else is the hover of the current tool.
#include "edit/tools/page_gestures.h"

#include "edit/gestures/handle_zones.h"
#include "edit/gestures/selection_drag.h"
#include "edit/objects/hit_geometry.h"
#include "edit/tools/gesture_geometry.h"
#include "model/document_state.h"
#include "model/text_marking_state.h"

#include <cstdlib>
#include <utility>
#include <vector>

namespace halvora {

namespace {

// The tools that place points on path ends: measuring, and adding vector objects up to their
// first corner (the brush draws freely).
bool MarksEndpoints(const ToolModel& t, const GestureState& g) {
    // After the first corner is placed, addpicmode passes 1 and the marks go away, while measuring
    // keeps them for all its points.
    if (g.inmeasure || t.In(ToolGroup::Grafik, "MeasureAction")) return true;
    if (t.In(ToolGroup::Grafik, "DimensionAction")) return g.addpicmode <= 1;
    return t.In(ToolGroup::Grafik, "AddVektorBtn") && t.subtool != "ToolButton8" && g.addpicmode <= 1;
}

// A drag starts once the pointer is more than 5 pixels from the press on an axis.
bool BeyondThreshold(int32_t x, int32_t y, int32_t sx, int32_t sy) {
    // The subtraction is done in 64 bits so that distant coordinates can't overflow. From a press
    // at 100, a pointer at 105 still waits and one at 106 starts the drag.
    return std::abs(int64_t{x} - sx) > 5 || std::abs(int64_t{y} - sy) > 5;
}

}  // namespace

// A page mode counts only after its first press: an armed crop, copy or fine rotation is not yet a
// gesture.
bool PageGestures::GestureUnderWay() const {
    const GestureState& g = state;
    return g.draging == 1 || g.addpicmode >= 1 || g.indragLinePoint || g.inmarker || g.inpencil || g.inpolyline ||
           g.inpolygon || g.inrevisioncloud || g.inellstart || g.inrectstart || g.inlinestart || g.inarrowstart ||
           g.infreehighlightstart || g.inmoveselectedobjects || g.incanmoveselectedobjects || g.inzeigerselect ||
           g.canstartdragcomment || g.ziehen || g.textmarking || g.inaddbrushcords || g.inpagecropstart ||
           g.inpagefinerotstart || g.inpagecopystart || g.movingflowlimit != FlowLimitHit::None;
}

// Stores the pointer's place and hands the move to the first state that claims it. The order of
// the tests is their priority, and the hover comes last, reached only when no gesture or drawing
// tool took the move.
void PageGestures::MouseMove(const PressValues& p) {
    GestureState& g = state;
    if (p.page < 1 || static_cast<uint32_t>(p.page) > doc_.pages.count) return;
    lastPress_ = p;
    // Compared before dragx and dragy are overwritten; afterwards the difference would be lost.
    if (p.X != g.dragx || p.Y != g.dragy) g.dragmoved = true;
    g.dragx = p.X;
    g.dragy = p.Y;
    const ToolModel& t = tools;
    UpdateEndpointMarks(p);
    // True also while text is being typed with no limit line grabbed, which keeps every branch
    // below from running.
    if (FlowLimitMove(p)) return;

    if (t.Raised(ToolGroup::Stamps) && !t.Is("AccountingStamp") && !t.Is("DateStampAction") &&
        !t.Is("DateTimeStamp")) {
        view_.SetCursorCode(cursor::kDrag);
        return ToolRoutines::Call(routines.CreationMove, p);
    }
    if (g.canstartdragcomment) {
        if (BeyondThreshold(p.X, p.Y, g.canstartdragcommentx, g.canstartdragcommenty)) StartAnnotationDrag(p);
        return;
    }
    if (g.incanmoveselectedobjects) {
        // The move that crosses the threshold only switches the state; the preview starts with the
        // next one. The rectangle is saved here because the previews are computed from it and
        // CancelGesture restores it.
        if (BeyondThreshold(p.X, p.Y, g.moveselectedobjectsstartx, g.moveselectedobjectsstarty)) {
            g.incanmoveselectedobjects = false;
            g.inmoveselectedobjects = true;
            g.inmoveselectedglobalrre = g.globalrre;
            g.inmoveselectedglobalrrenew = g.globalrre;
        }
        return;
    }
    if (g.indragLinePoint) {
        // Ctrl keeps the vertex on its column, Shift on its row.
        if (p.ctrl()) g.dragx = g.LineDragStartx;
        // Overwrites the stored pointer place, which PreviewOf reads for the line. With both keys
        // held the vertex stays where it was.
        if (p.shift()) g.dragy = g.LineDragStarty;
        view_.SetCursorCode(cursor::kCross);
        view_.Repaint();
        return;
    }
    if (g.inmeasure || t.In(ToolGroup::Grafik, "MeasureAction") || t.In(ToolGroup::Grafik, "PipetteBtn") ||
        g.inpencil || g.inpolyline || g.inpolygon || g.inrevisioncloud || g.inmarker || g.inrectstart ||
        g.inellstart || g.inlinestart || g.inarrowstart || g.infreehighlightstart) {
        // Pencil and marker collect each move as a point of the stroke.
        if (g.inpencil || g.inmarker) g.brushcords.push_back({p.X, p.Y});
        if (!t.In(ToolGroup::Grafik, "MeasureAction") || g.inmeasure) view_.SetCursorCode(cursor::kCross);
        ToolRoutines::Call(routines.CreationMove, p);
        view_.Repaint();
        return;
    }
    if (g.textmarking) {
        TextMarkingState& m = view_.Marking();
        // Repaints only when the pointer has really moved and is on the page where the marking
        // began.
        if (p.page == m.markingpage && (p.X != m.textmarkingsx2 || p.Y != m.textmarkingsy2)) {
            m.textmarkingsx2 = p.X;
            m.textmarkingsy2 = p.Y;
            view_.RepaintPage(p.page);
        }
        return;
    }
    // A repaint is enough, since PreviewOf builds the band, line or cross from the stored pointer
    // place.
    if (g.inpagecrop || g.inpagefinerot || g.inpagecopy) {
        view_.Repaint();
        return;
    }
    if (g.inmoveselectedobjects) return SelectionTransformPreview(p);
    if (t.PointerOrSelection() && g.inzeigerselect) {
        view_.Repaint();
        return;
    }
    if (g.draging == 1) return AnnotationDragPreview(p);
    if (g.ziehen) {
        // The page follows the hand: with a scroll of 200 at the press and the pointer going from
        // 300 to 280, the new scroll is 220. Its place is taken from origX and origY, not from the
        // page pixels used elsewhere.
        view_.SetScroll(g.ziehhorz + g.ziehx - p.origX, g.ziehvert + g.ziehy - p.origY);
        return;
    }
    if (!t.PointerOrSelection()) {
        ToolRoutines::Call(routines.CreationMove, p);
        return;
    }
    PointerHover(p);
}

// The list starts empty, so changing to a tool that marks no end points removes the old marks. It
// repaints only when the list differs, which spares a repaint on most moves along a page.
void PageGestures::UpdateEndpointMarks(const PressValues& p) {
    GestureState& g = state;
    std::vector<PixelPoint> marks;
    if (MarksEndpoints(tools, g)) {
        const double k = p.k();
        marks = ShowEndpoints(doc_, p.page, StrokeInProgress(g), SnapViewOf(doc_, p), static_cast<float>(p.X * k),
                              static_cast<float>((p.H - 1 - p.Y) * k));
    }
    if (marks == g.endpointmarks) return;
    g.endpointmarks = std::move(marks);
    view_.Repaint();
}

// Expects a page number in range, which MouseMove has checked.
void PageGestures::PointerHover(const PressValues& p) {
    TPageRec& page = doc_.pages[static_cast<size_t>(p.page - 1)];
    const HandleView hv = HandleViewOf(doc_, p, tools);
    const AnnotationHandleHit hit = setdragmod(hv, HandledComment(page), p.X, p.Y);
    view_.SetCursorCode(hit.cursor);
    const SelectionHandleHit sel =
        state.inmoveselectedrotate
            ? setdragmod3(hv, state.globalselected, state.globalrre, state.inmoveselectedRotX, state.inmoveselectedRotY,
                          p.X, p.Y)
            : setdragmod2(hv, state.globalselected, state.globalrre, p.X, p.Y);
    // The selection's handles come second and override the annotation's cursor, but only when they
    // have one to show.
    if (sel.cursor) view_.SetCursorCode(*sel.cursor);
    ToolRoutines::Call(routines.PointerHover, p);
}

void PageGestures::SelectionTransformPreview(const PressValues& p) {
    GestureState& g = state;
    const SelectionDrag drag = DragOfPress(g);
    // The place stored is the one after the Shift, Ctrl and Alt constraints, because
    // SelectionMarks builds the skew matrix from dragx and dragy. Skew handles match no branch
    // below and leave globalrre as it was.
    const PixelPoint at = ConstrainPointer(drag, DragKeys{p.shift(), p.ctrl(), p.alt()}, PixelPoint{p.X, p.Y});
    g.dragx = at.x;
    g.dragy = at.y;
    g.angletext.clear();
    const int32_t h = drag.handle;
    if (h == handle::kNone || h == handle::kMove || (h >= 1 && h <= 8)) {
        // Computed from the rectangle at the press and not from the last preview, so neither
        // rounding nor snapping piles up over the moves.
        g.globalrre = DraggedRect(drag, at, p.alt());
        // Only a move snaps to the other text runs, and Alt turns that off; a resize keeps the
        // dragged rectangle as it is.
        if ((h == handle::kNone || h == handle::kMove) && !p.alt()) {
            SnapRectToObjects(TextRectsOf(doc_, p.page), g.globalrre);
        }
    } else if (h == handle::kRotationCentre) {
        const PixelPoint c = MovedCentre(drag, at);
        g.inmoveselectedRotX = c.x;
        g.inmoveselectedRotY = c.y;
    } else if (h == handle::kRotate) {
        const std::optional<float> w =
            RotationAngle(PixelPoint{g.inmoveselectedRotX, g.inmoveselectedRotY}, drag.press, at, p.alt());
        // Without an angle the stored value is 0, so haswink is what tells a missing angle from a
        // real angle of 0.
        g.haswink = w.has_value();
        g.inmoveselectedRotwink = w.value_or(0.0f);
        if (w) g.angletext = AngleText(*w);
    }
    g.inmoveselectedglobalrrenew = g.globalrre;
    view_.Repaint();
}

}  // namespace halvora
