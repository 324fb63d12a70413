/*
 * Finds what lies under the pointer and returns its outline as quadrilaterals. The text tools work
 * in two steps that share the highlighted flag of the records: TextRunHover sets it, and
 * HighlightedMarks afterwards gathers the flagged records of one page. PointerHoverMarks leaves
 * that flag alone and builds its single mark directly from a hit test. In a HoverMarks result the
 * page stays 0 unless a mark was found.
 */
#include "edit/tools/hover_marks.h"

#include "model/comment_record.h"
#include "edit/objects/selection.h"
#include "edit/objects/view_geometry.h"
#include "edit/tools/gesture_geometry.h"
#include "edit/tools/text_tools.h"
#include "model/document_state.h"

namespace halvora {

namespace {

TTextMarkInt QuadOfRect(const TRect& r) { return RectToTextmark(r); }

}  // namespace

HoverMarks HighlightedMarks(DocumentState& doc, int32_t page) {
    HoverMarks m;
    if (page < 1 || static_cast<uint32_t>(page) > doc.pages.count) return m;
    const ViewGeometry v = PageViewOf(doc, page);
    for (ttext& t : doc.texte) {
        if (t.page != page || !t.highlighted || IsStateMarker(t)) continue;
        if (t.objtyp == kObjText) {
            m.quads.push_back(QuadOfRect(TextRunRect(t, v)));
        } else if ((t.objtyp == kObjPicture || t.objtyp == kObjPath) &&
                   ComputeSelectionQuad(doc, t, v, QuadVariant::ReRender)) {
            m.quads.push_back(RareOf(t).selectedhhrect);
        }
    }
    if (!m.quads.empty()) m.page = page;
    return m;
}

bool TextRunHover(DocumentState& doc, const PressValues& p) {
    // Clears the text runs of every page, so a highlight left on the page the pointer came from
    // goes too.
    for (ttext& t : doc.texte) {
        if (t.objtyp == kObjText) t.highlighted = false;
    }
    const std::vector<size_t> runs = TextRunsAt(doc, p.page, p.X, p.Y);
    if (runs.empty()) return false;
    doc.texte[runs.front()].highlighted = true;
    return true;
}

HoverMarks PointerHoverMarks(DocumentState& doc, const PageGestures& gestures, const PressValues& p) {
    HoverMarks m;
    if (!gestures.tools.In(ToolGroup::Zeiger, "Zeiger1Btn")) return m;
    if (p.page < 1 || static_cast<uint32_t>(p.page) > doc.pages.count) return m;
    const ViewGeometry v = PageViewOf(doc, p.page);
    const SelectFilter f = doc.objectedit.filter;
    // Counts down so that the last record, which is drawn on top, is tried first. Testing before
    // the decrement keeps the unsigned index from wrapping on an empty list.
    for (size_t i = doc.texte.count; i-- > 0;) {
        ttext& t = doc.texte[i];
        if (t.page != p.page || (t.objtyp != kObjText && t.objtyp != kObjPicture) || !KindAllowed(f, t.objtyp)) continue;
        // A hit also refreshes the quadrilateral that is copied into the mark below.
        if (!RecordHit(doc, t, v, p.X, p.Y, false)) continue;
        m.page = p.page;
        m.quads.push_back(RareOf(t).selectedhhrect);
        return m;
    }
    // Annotations are tried only when no text or picture was hit, and only under a filter that
    // admits them.
    if (f != SelectFilter::All && f != SelectFilter::Annotations) return m;
    const TPageRec& page = doc.pages[static_cast<size_t>(p.page - 1)];
    const HandleView hv = HandleViewOf(doc, p, gestures.tools);
    for (uint32_t i = page.comments.count; i-- > 0;) {
        const TComment& c = page.comments[i];
        if (c.kind == 0 || (c.kind == kAnnotPopup && !c.openit)) continue;
        // k is points per pixel and the hit test wants the inverse: 0.5 points per pixel gives 2
        // pixels per point.
        if (!AnnotationHit(hv, c, 1.0 / p.k(), p.X, p.Y)) continue;
        const auto l = CommentPixelX(hv, c.x1), t = CommentPixelY(hv, c.y1);
        const auto r = CommentPixelX(hv, c.x2), b = CommentPixelY(hv, c.y2);
        // If a corner can't be mapped, the search ends without a mark and does not go on to an
        // annotation underneath.
        if (!l || !t || !r || !b) return m;
        m.page = p.page;
        m.quads.push_back(QuadOfRect(TRect{*l, *t, *r, *b}));
        return m;
    }
    return m;
}

}  // namespace halvora
