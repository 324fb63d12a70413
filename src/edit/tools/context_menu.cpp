/*
 * Turns a right press into one menu choice by running tests in a fixed order and returning at the
 * first that answers. Pending gestures come first, then annotations, then a selected path's
 * vertex, the selection, and last the single object under the press. The order matters because the
 * areas overlap: a vertex belongs to a selected path, so testing the selection earlier would hide
 * it. Lists are walked from the end, so the later entry wins. Pages and acomment count from 1,
 * while LineObj and popupobjnr count from 0.
 */
#include "edit/tools/context_menu.h"

#include "model/comment_record.h"
#include "edit/gestures/annotation_select.h"
#include "edit/objects/selection.h"
#include "edit/objects/view_geometry.h"
#include "edit/tools/gesture_geometry.h"
#include "edit/tools/vector_tools.h"
#include "model/document_state.h"

#include <cstdlib>

namespace halvora {

namespace {

bool FilterTakesAnnotations(const DocumentState& doc) {
    const SelectFilter f = doc.objectedit.filter;
    return f == SelectFilter::All || f == SelectFilter::Annotations;
}

// Selects the hit annotation only if it is not already the page's acomment, so a right press on
// the current one leaves the selection as it is. The page number must be valid; ChooseContextMenu
// checks it before the call.
bool AnnotationMenu(DocumentState& doc, PageGestures& gestures, const PressValues& p) {
    TPageRec& page = doc.pages[static_cast<size_t>(p.page - 1)];
    const HandleView v = HandleViewOf(doc, p, gestures.tools);
    const double pixelsPerPoint = 1.0 / p.k();
    for (uint32_t i = page.comments.count; i-- > 0;) {
        const TComment& c = page.comments[i];
        if (c.kind == 0 || (c.kind == kAnnotPopup && !c.openit)) continue;
        if (!AnnotationHit(v, c, pixelsPerPoint, p.X, p.Y)) continue;
        const auto index = static_cast<int32_t>(i + 1);
        if (page.acomment != index) {
            // This range test relies on the numeric order of the kind constants. SelectAnnot takes
            // the 0-based index and the change callback is called here, while SelectComment takes
            // the 1-based one.
            if (c.kind >= kAnnotStrikeOut && c.kind <= kAnnotUnderline) {
                AnnotationSelectOptions o;
                o.ctrl = p.shift();
                SelectAnnot(doc, p.page, index - 1, o);
                if (gestures.routines.AnnotationSelectionChanged) gestures.routines.AnnotationSelectionChanged();
            } else {
                gestures.SelectComment(page, index, p.shift());
            }
        }
        return true;
    }
    return false;
}

// Only selected paths offer vertices. A miss leaves LineObj and linenr as they were.
bool VertexMenu(DocumentState& doc, GestureState& g, const PressValues& p) {
    if (!doc.viewoptions.ShowVertexesCheck) return false;
    const ViewGeometry v = PageViewOf(doc, p.page);
    for (size_t i = doc.texte.count; i-- > 0;) {
        ttext& t = doc.texte[i];
        if (t.page != p.page || !t.selected || t.objtyp != kObjPath || IsStateMarker(t)) continue;
        int32_t count = 0;
        for (const TPathPoint& pt : t.path) {
            // Numbered as the path commands number them: a closing element offers no point.
            if (pt.draws && pt.closes) continue;
            const bool curve = pt.curve && pt.draws;
            const std::pair<float, float> offered[3] = {{pt.c1x, pt.c1y}, {pt.c2x, pt.c2y}, {pt.endx, pt.endy}};
            // A curve offers three points and other elements just the end point. The count
            // advances in the loop header, so points that miss are numbered too: a start, a line
            // and a curve give 0, 1 and 2 to 4.
            for (int j = curve ? 0 : 2; j < 3; ++j, ++count) {
                const int32_t vx = ViewX(v, offered[j].first), vy = ViewY(v, offered[j].second);
                if (std::abs(vx - p.X) > 3 || std::abs(vy - p.Y) > 3) continue;
                g.LineObj = static_cast<int32_t>(i);
                Rare(t).linenr = count;
                return true;
            }
        }
    }
    return false;
}

bool SelectionUnderPress(DocumentState& doc, const PressValues& p) {
    const ViewGeometry v = PageViewOf(doc, p.page);
    for (size_t i = doc.texte.count; i-- > 0;) {
        ttext& t = doc.texte[i];
        if (t.page != p.page || !t.selected || IsStateMarker(t)) continue;
        if (RecordHit(doc, t, v, p.X, p.Y, false)) return true;
    }
    return false;
}

// A hit returns the object's index but no press position; empty space returns the position and
// leaves the index at -1.
ContextMenuChoice ObjectMenu(DocumentState& doc, const PressValues& p) {
    const ViewGeometry v = PageViewOf(doc, p.page);
    const ObjectEditState& o = doc.objectedit;
    ContextMenuChoice c;
    for (size_t i = doc.texte.count; i-- > 0;) {
        ttext& t = doc.texte[i];
        if (t.page != p.page || IsStateMarker(t)) continue;
        // The topmost object under the press decides.
        if (t.objtyp == kObjPicture || t.objtyp == kObjText) {
            if (!RecordHit(doc, t, v, p.X, p.Y, false)) continue;
            c.kind = t.objtyp == kObjPicture ? ContextMenuKind::Picture : ContextMenuKind::Text;
        } else if (t.objtyp == kObjPath) {
            // The filter and the clip setting are asked for paths only; pictures and text runs are
            // tested without them.
            if (!KindAllowed(o.filter, kObjPath) || !PathMayBeHit(t, o.CanSelectClipCheckchecked)) continue;
            if (!RecordHit(doc, t, v, p.X, p.Y, o.borderlines)) continue;
            c.kind = ContextMenuKind::Vector;
        } else {
            continue;
        }
        c.popupobjnr = static_cast<int32_t>(i);
        c.popuppaintbox1height = p.H;
        return c;
    }
    c.kind = ContextMenuKind::NoObject;
    c.popupx = p.X;
    c.popupy = p.Y;
    c.popuppaintbox1height = p.H;
    return c;
}

}  // namespace

ContextMenuChoice ChooseContextMenu(DocumentState& doc, PageGestures& gestures, ToolView& view, const PressValues& p) {
    GestureState& g = gestures.state;
    const ToolModel& t = gestures.tools;
    ContextMenuChoice none;
    if (t.In(ToolGroup::Grafik, "PipetteBtn")) {
        doc.objectedit.Shape2 = view.PixelAt(p.origX, p.origY);
        return {ContextMenuKind::ColourPicked};
    }
    if (g.inmeasure) return {ContextMenuKind::Measure};
    // These gestures must be caught before the addpicmode test below, which would cancel a shape
    // still being placed.
    if (g.inpolyline || g.inpolygon || g.inrevisioncloud) return none;
    const ShapeTool shape = ShapeToolOf(t.subtool);
    if (g.inaddbrushcords && t.In(ToolGroup::Grafik, "AddVektorBtn") &&
        (shape == ShapeTool::Polyline || shape == ShapeTool::Polygon)) {
        return none;
    }
    if (g.addpicmode >= 1) {
        g.addpicmode = 0;
        view.Repaint();
        return {ContextMenuKind::Cancelled};
    }
    view.Repaint();
    // Everything below indexes the page list with p.page - 1, so a press outside the pages has to
    // stop here.
    if (p.page < 1 || static_cast<uint32_t>(p.page) > doc.pages.count) return none;
    if (FilterTakesAnnotations(doc)) {
        TPageRec& page = doc.pages[static_cast<size_t>(p.page - 1)];
        // The handles are tried before the annotation bodies, so a press on a handle changes no
        // selection.
        const AnnotationHandleHit hit = setdragmod(HandleViewOf(doc, p, t), HandledComment(page), p.X, p.Y);
        if (hit.dragmod > 0) return {ContextMenuKind::Annotation};
        if (AnnotationMenu(doc, gestures, p)) return {ContextMenuKind::Annotation};
    }
    // Reached only when no annotation answered; the earlier returns leave apage unchanged.
    doc.apage = &doc.pages[static_cast<size_t>(p.page - 1)];
    if (VertexMenu(doc, g, p)) return {ContextMenuKind::Vertex};
    if (g.globalselected && InFrameBand(g.globalrre, p.X, p.Y)) return {ContextMenuKind::Objects};
    if (SelectionUnderPress(doc, p)) return {ContextMenuKind::Objects};
    return ObjectMenu(doc, p);
}

}  // namespace halvora
