// The release on the page view: the modes are examined in a fixed order and the first that
// applies ends its gesture; the selection drags and the rubber band end here, the ends of the
// creation and object tools in the routines of their own parts.
#include "edit/tools/page_gestures.h"

#include "edit/gestures/rubber_band.h"
#include "pdf/content/content_splice.h"
#include "edit/objects/delete_copy_paste.h"
#include "pdf/content/matrix_maths.h"
#include "edit/objects/matrix_transformation.h"
#include "edit/objects/path_editing.h"
#include "edit/objects/selection.h"
#include "edit/objects/view_geometry.h"
#include "model/document_state.h"
#include "model/modified_state.h"
#include "pdf/writer/vector_regeneration.h"

#include <cmath>

namespace halvora {

// Ends the gesture that a press began, by testing the flags in GestureState and passing the
// release to a method here or to a callback. Point chains are tested early because they outlive a
// left release. A vertex drag changes the path record first, then turns it into content text and
// writes that to the page, whereas ApplyToSelection works through a matrix. Both mark the document
// as modified only when the change succeeded, and refresh the selection afterwards.
void PageGestures::MouseUp(const PressValues& p) {
    GestureState& g = state;
    g.incanmoveselectedobjects = false;
    g.canstartdragcomment = false;
    // A release outside the pages drops the selection move and the rubber band without applying
    // them.
    if (p.page < 1 || static_cast<uint32_t>(p.page) > doc_.pages.count) {
        g.inmoveselectedobjects = false;
        g.inzeigerselect = false;
        return;
    }
    // There is no return here: the vertex flag is cleared and the tests below still run.
    if (g.indragLinePoint) EndVertexDrag(p);
    const bool right = p.button == Qt::RightButton;
    // The left release has to return as well; otherwise it would reach the Kommentar test below
    // and call CreateAtRelease after the first point.
    if (g.inrevisioncloud || g.inpolygon) {
        // Left releases only add points at their presses; the right button ends the chain.
        if (right) ToolRoutines::Call(routines.CreateAtRelease, p);
        return;
    }
    if (g.inaddbrushcords && tools.In(ToolGroup::Grafik, "AddVektorBtn") &&
        (tools.subtool == "ToolButton12" || tools.subtool == "ToolButton13")) {
        if (right) ToolRoutines::Call(routines.CreateAtRelease, p);
        return;
    }
    if (FlowLimitRelease()) return;
    if (g.inpolyline) {
        if (right) ToolRoutines::Call(routines.CreateAtRelease, p);
        return;
    }
    if (g.inmarker || g.inpencil || g.inlinestart || g.inarrowstart || g.infreehighlightstart) {
        ToolRoutines::Call(routines.CreateAtRelease, p);
        return;
    }
    if (g.inmoveselectedobjects) {
        EndSelectionDrag(p);
        return;
    }
    if (g.inzeigerselect && tools.PointerOrSelection()) {
        EndRubberBand(p);
        return;
    }
    if (g.textmarking) {
        ToolRoutines::Call(routines.CreateAtRelease, p);
        return;
    }
    if (g.draging == 1) {
        EndAnnotationDrag(p);
        return;
    }
    if (g.ziehen) {
        g.ziehen = false;
        return;
    }
    // Rectangles and ellipses end here, as their flags are not among those tested above, and so do
    // the annotation tools that did nothing at the press.
    if (tools.Raised(ToolGroup::Kommentar) && p.button == Qt::LeftButton) {
        ToolRoutines::Call(routines.CreateAtRelease, p);
        return;
    }
    ToolRoutines::Call(routines.ObjectDragRelease, p);
}

void PageGestures::EndRubberBand(const PressValues& p) {
    GestureState& g = state;
    g.inzeigerselect = false;
    // Shift or Ctrl adds the band's objects to the selection.
    const int32_t taken = RubberBandSelect(doc_, p.page, PixelPoint{g.zeigerselectstartx, g.zeigerselectstarty},
                                           PixelPoint{p.X, p.Y}, p.shift() || p.ctrl());
    // Zero is a valid result too and leaves rotation mode; only a negative one keeps it.
    if (taken >= 0) g.inmoveselectedrotate = false;
    SelectionChanged();
    PruefeObObjekteAusgewaehlt(doc_);
}

// A matrix with an infinite or NaN entry is refused before anything is touched, and then the
// selection is not refreshed either. Otherwise SelectionChanged runs even when the transformation
// reports false.
bool PageGestures::ApplyToSelection(const TMatrixx& m) {
    if (!IsFiniteMatrix(m)) return false;
    const bool done = DoMatrixTransformation(doc_, m, 0, 0, 0);
    if (done) {
        SetStateToModified(doc_);
        view_.ContentChanged();
    }
    SelectionChanged();
    return done;
}

void PageGestures::EndVertexDrag(const PressValues& p) {
    GestureState& g = state;
    g.indragLinePoint = false;
    // LineObj is an index remembered from the press, so it is checked against the present record
    // count before use.
    if (g.LineObj < 0 || static_cast<uint32_t>(g.LineObj) >= doc_.texte.count) return;
    ttext& t = doc_.texte[static_cast<size_t>(g.LineObj)];
    // A click on a vertex without movement ends here, so it neither rewrites the page nor marks
    // the document as modified.
    if (p.X == g.LineDragStartx && p.Y == g.LineDragStarty) return;
    if (!PageToEdit(doc_, t.page)) return;
    MoveVertex(t, p);
    const std::optional<std::string> text = DeInterPretVektor(t);
    if (!text) return;
    // The flag is wanted only during the rewrite; nothing returns before it is reset, so it goes
    // off after a failure too.
    doc_.interp.maintainselection = true;
    if (ReCreateVektorPageSrc(doc_, t.streamend2, PathTextLastByte(t), *text, true)) {
        SetStateToModified(doc_);
        view_.ContentChanged();
    }
    doc_.interp.maintainselection = false;
    SelectionChanged();
}

// Works from the position at the press, not from the last one, so rounding does not add up. With k
// 0.5, a drag from (100, 50) to (110, 40) takes the point (200, 300) to (205, 305); y is
// subtracted because pixels count downwards and page units upwards.
void PageGestures::MoveVertex(ttext& t, const PressValues& p) const {
    const GestureState& g = state;
    const int32_t n = RareOf(t).linenr;
    // linenr is 1-based, so 0 and numbers beyond the path leave it unchanged.
    if (n < 1 || static_cast<size_t>(n) > t.path.size()) return;
    const double k = p.k();
    const auto x = static_cast<float>(g.LineOldDoubleX + (p.X - g.LineDragStartx) * k);
    const auto y = static_cast<float>(g.LineOldDoubleY - (p.Y - g.LineDragStarty) * k);
    TPathPoint& pt = t.path[static_cast<size_t>(n - 1)];
    if (g.vertexpart == 0) {
        pt.c1x = x;
        pt.c1y = y;
        return;
    }
    if (g.vertexpart == 1) {
        pt.c2x = x;
        pt.c2y = y;
        return;
    }
    // An end point is also where the next segment starts.
    pt.endx = x;
    pt.endy = y;
}

}  // namespace halvora
