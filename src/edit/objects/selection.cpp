/*
 * Selects objects of the current page and works out for them the quad that outlines them in the
 * view. The commands for all objects, for a line colour and for a rectangle first drop the old
 * selection, then walk doc.texte and pass the objects that the filter allows to
 * ComputeSelectionQuad. They share the selected flag and the quad in each object's Rare record,
 * and interp.globalrrepage, the page the selection belongs to. PruefeObObjekteAusgewaehlt has to
 * run last, because it derives the action flags from the finished selection. Inverting works on
 * the page's annotations instead.
 */
#include "edit/objects/selection.h"

#include "pdf/content/content_splice.h"
#include "edit/objects/hit_geometry.h"
#include "model/document_state.h"
#include "model/modified_state.h"
#include "model/undo_ring.h"
#include "pdf/content/interpreter_selection.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace halvora {

// Types other than text, picture and path are refused even under All, so the loops that ask here
// never select them.
bool KindAllowed(SelectFilter filter, uint8_t objtyp) {
    switch (objtyp) {
        case kObjText:
            return filter == SelectFilter::All || filter == SelectFilter::Text || filter == SelectFilter::TextAndGraphics ||
                   filter == SelectFilter::TextAndPictures;
        case kObjPicture:
            return filter == SelectFilter::All || filter == SelectFilter::Pictures ||
                   filter == SelectFilter::TextAndPictures || filter == SelectFilter::GraphicsAndPictures;
        case kObjPath:
            return filter == SelectFilter::All || filter == SelectFilter::Graphics ||
                   filter == SelectFilter::GraphicsAndPictures || filter == SelectFilter::TextAndGraphics;
        default: return false;
    }
}

// Box of the drawing segments in page units; false if there are none. SelectAll takes only the
// segments' end points, ignoring the bulge of curves and the line width. The other variants pass
// on half the line width and read p.style, which must then be set on each drawing point.
bool PathBounds(const ttext& t, QuadVariant variant, Bounds& b) {
    b = Bounds{};
    for (size_t i = 0; i < t.path.size(); ++i) {
        const TPathPoint& p = t.path[i];
        if (!p.draws) continue;
        const TPathXY s = SegmentStart(t.path, i);
        if (variant == QuadVariant::SelectAll) {
            b.Add(s.x, s.y);
            b.Add(p.endx, p.endy);
            continue;
        }
        const float half = std::fabs(p.style->pagewidth) / 2;
        if (p.curve) {
            AddBezierToBounds(b, s.x, s.y, p.c1x, p.c1y, p.c2x, p.c2y, p.endx, p.endy, half);
        } else {
            b.Add(s.x, s.y, half);
            b.Add(p.endx, p.endy, half);
        }
    }
    if (b.Empty()) return false;
    // A straight horizontal or vertical line can give a box without height or width, which is
    // widened by 1 on both sides: from (10,50) to (90,50) under SelectAll, y becomes 49 to 51.
    // Pasted keeps the exact box.
    if (variant != QuadVariant::Pasted) {
        if (b.minx == b.maxx) {
            b.minx -= 1;
            b.maxx += 1;
        }
        if (b.miny == b.maxy) {
            b.miny -= 1;
            b.maxy += 1;
        }
    }
    return true;
}

// The corners may come in any order, as on a turned page, so the smallest and largest values are
// taken; left <= right and top <= bottom hold afterwards.
TRect QuadBox(const TTextMarkInt& q) {
    return {std::min({q.x1, q.x2, q.x3, q.x4}), std::min({q.y1, q.y2, q.y3, q.y4}),
            std::max({q.x1, q.x2, q.x3, q.x4}), std::max({q.y1, q.y2, q.y3, q.y4})};
}

void ShiftY(TTextMarkInt& q, int32_t dy) {
    q.y1 += dy, q.y2 += dy, q.y3 += dy, q.y4 += dy;
}

// The variant matters only for paths. On false the quad keeps its earlier value, so callers must
// not read it as the current one.
bool ComputeSelectionQuad(DocumentState& doc, ttext& t, const ViewGeometry& v, QuadVariant variant) {
    switch (t.objtyp) {
        case kObjText: {
            if (!t.textobj || t.textobj->codetext.empty()) return false;
            const TRect r = TextRunRect(t, v);
            Rare(t).screenrre = r;
            // 999999999 marks a run without a rectangle; screenrre has taken that value over by
            // then, the quad has not.
            if (r.left == 999999999) return false;
            Rare(t).selectedhhrect = RectToTextmark(r);
            return true;
        }
        // A bildnr outside the picture table counts as an ordinary picture, whose quad comes from
        // matrix0 and not from the xp, yp, xw, yh box.
        case kObjPicture: {
            const bool form = t.bildnr >= 0 && static_cast<uint32_t>(t.bildnr) < doc.pictures.bilder.count &&
                              doc.pictures.bilder[static_cast<size_t>(t.bildnr)].isform;
            if (form) {
                // The form's box on the page, as the painter would record it.
                Rare(t).selectedhhrect = RectToTextmark2(RenderBorders(v, t.xp, t.yp, t.xp + t.xw, t.yp + t.yh));
            } else {
                RenderBordersTextMark(Rare(t).selectedhhrect, t.matrix0, v, 1, 1, 0);
            }
            ShiftY(Rare(t).selectedhhrect, v.quadshifty);
            return true;
        }
        case kObjPath: {
            if (IsStateMarker(t)) return false;
            Bounds b;
            if (!PathBounds(t, variant, b)) return false;
            Rare(t).selectedhhrect = RectToTextmark(RenderBorders(v, b.minx, b.miny, b.maxx, b.maxy));
            ShiftY(Rare(t).selectedhhrect, v.quadshifty);
            return true;
        }
        default: return false;
    }
}

void EditSelectall1Click(DocumentState& doc) {
    const int32_t n = CurrentPageNumber(doc);
    if (n < 1 || static_cast<uint32_t>(n) > doc.pages.count) return;
    DeHighlightAll(doc);
    const ViewGeometry v = PageViewOf(doc, n);
    // The test comes before the decrement, so the unsigned index ends at 0 without wrapping and an
    // empty list is skipped.
    for (size_t i = doc.texte.count; i-- > 0;) {
        ttext& t = doc.texte[i];
        if (t.page != n || !KindAllowed(doc.objectedit.filter, t.objtyp)) continue;
        t.selected = !t.selected;
        doc.interp.globalrrepage = n;
        // The result is ignored: an object without a quad, such as a run with no codes, stays
        // selected all the same.
        if (!IsStateMarker(t)) ComputeSelectionQuad(doc, t, v, QuadVariant::SelectAll);
    }
    PruefeObObjekteAusgewaehlt(doc);
}

void EditSelectnothing1Click(DocumentState& doc) {
    if (DeHighlightAll(doc)) PruefeObObjekteAusgewaehlt(doc);
}

// Compares the three low bytes one by one, each may differ by up to 9; the top byte is ignored.
// 0x090909 matches 0x000000, 0x0A0000 does not.
bool ColoursMatch(uint32_t a, uint32_t b) {
    for (int shift = 0; shift <= 16; shift += 8) {
        const int da = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
        if (std::abs(da) >= 10) return false;
    }
    return true;
}

void SelectLineColorBtnExecute(DocumentState& doc) {
    const int32_t n = CurrentPageNumber(doc);
    if (n < 1 || static_cast<uint32_t>(n) > doc.pages.count) return;
    DeHighlightAll(doc);
    const ViewGeometry v = PageViewOf(doc, n);
    for (size_t i = doc.texte.count; i-- > 0;) {
        ttext& t = doc.texte[i];
        if (t.page != n || t.objtyp != kObjPath || !KindAllowed(doc.objectedit.filter, t.objtyp)) continue;
        if (!t.stroke || !ColoursMatch(t.col1, doc.objectedit.Shape1)) continue;
        if (IsStateMarker(t)) {
            t.selected = !t.selected;
            continue;
        }
        // Unlike in EditSelectall1Click, a path that yields no quad is left out of the selection.
        if (!ComputeSelectionQuad(doc, t, v, QuadVariant::SelectAll)) continue;
        t.selected = !t.selected;
        doc.interp.globalrrepage = n;
    }
    PruefeObObjekteAusgewaehlt(doc);
}

// Returns how many objects were selected. r must be in the same view coordinates as the quads, and
// with surround its left and top must not exceed right and bottom, or nothing can fit.
int32_t SelectInViewRect(DocumentState& doc, const TRect& r, bool surround) {
    const int32_t n = CurrentPageNumber(doc);
    if (n < 1 || static_cast<uint32_t>(n) > doc.pages.count) return 0;
    DeHighlightAll(doc);
    const ViewGeometry v = PageViewOf(doc, n);
    int32_t count = 0;
    for (size_t i = doc.texte.count; i-- > 0;) {
        ttext& t = doc.texte[i];
        if (t.page != n || !IsSelectableObject(t) || !KindAllowed(doc.objectedit.filter, t.objtyp)) continue;
        // Clipping paths paint nothing: only when they may be selected.
        if (t.objtyp == kObjPath && !t.candeleteasvector && !doc.objectedit.CanSelectClipCheckchecked) continue;
        // The quad is needed for the hit test, so it is refreshed even for objects that turn out
        // not to be hit.
        if (!ComputeSelectionQuad(doc, t, v, QuadVariant::ReRender)) continue;
        const TTextMarkInt& q = RareOf(t).selectedhhrect;
        const TRect box = QuadBox(q);
        // With surround, touching edges still count as inside: for r from 0 to 100, a box from 20
        // to 100 fits and one from 20 to 101 does not.
        const bool hit = surround ? box.left >= r.left && box.right <= r.right && box.top >= r.top && box.bottom <= r.bottom
                                  : SchnittRectTextMark(r, q);
        if (!hit) continue;
        t.selected = true;
        doc.interp.globalrrepage = n;
        ++count;
    }
    PruefeObObjekteAusgewaehlt(doc);
    return count;
}

// Without a valid current page both flags become false. Annotations enable only deleting, objects
// enable both actions.
void PruefeObObjekteAusgewaehlt(DocumentState& doc) {
    const int32_t n = CurrentPageNumber(doc);
    bool objects = false;
    bool annotations = false;
    if (n >= 1 && static_cast<uint32_t>(n) <= doc.pages.count) {
        objects = std::any_of(doc.texte.begin(), doc.texte.end(),
                              [n](const ttext& t) { return t.page == n && t.selected; });
        const TPageRec& page = doc.pages[static_cast<size_t>(n - 1)];
        // acomment is a 1-based index; a value outside the list means no current annotation.
        annotations = (page.acomment >= 1 && static_cast<uint32_t>(page.acomment) <= page.comments.count) ||
                      std::any_of(page.comments.begin(), page.comments.end(),
                                  [](const TComment& c) { return c.selected; });
    }
    doc.objectedit.actions.objects = objects;
    doc.objectedit.actions.deleteobjects = objects || annotations;
}

void InvertSelectionExecute(DocumentState& doc) {
    const int32_t n = CurrentPageNumber(doc);
    if (n < 1 || static_cast<uint32_t>(n) > doc.pages.count) return;
    TPageRec& page = doc.pages[static_cast<size_t>(n - 1)];
    for (uint32_t i = 0; i < page.comments.count; ++i) {
        TComment& com = page.comments[i];
        // A widget of a parent field is selected through its parent, never by itself.
        if (com.parentsetted) {
            com.selected = false;
            continue;
        }
        com.selected = !com.selected;
        // The last annotation to become selected wins: if only the first of three was selected,
        // acomment ends at 3.
        if (com.selected) page.acomment = static_cast<int32_t>(i + 1);
    }
    // As after any change of the annotation selection: the other pages lose theirs and the
    // document counts as modified.
    if (page.acomment >= 1 && static_cast<uint32_t>(page.acomment) <= page.comments.count) {
        DeHighlightCommentsOtherThanThisPage(doc, n);
    }
    SetStateToModified(doc);
    SaveForUndo(doc, n);
    page.needsrepaint = true;
    PruefeObObjekteAusgewaehlt(doc);
}

// Recomputes quads for the current view and leaves the selected flags alone. Clipping paths are
// included only while they may be selected.
void ReRenderSelectionHrect(DocumentState& doc) {
    const int32_t n = CurrentPageNumber(doc);
    if (n < 1 || static_cast<uint32_t>(n) > doc.pages.count) return;
    const ViewGeometry v = TurnedQuadViewOf(doc, n);
    for (size_t i = doc.texte.count; i-- > 0;) {
        ttext& t = doc.texte[i];
        if (t.page != n || !t.selected) continue;
        if (t.objtyp == kObjText) {
            ComputeSelectionQuad(doc, t, v, QuadVariant::ReRender);
        } else if (t.objtyp == kObjPicture) {
            ComputeSelectionQuad(doc, t, v, QuadVariant::ReRender);
        } else if (t.objtyp == kObjPath &&
                   ((t.candeleteasvector && !IsStateMarker(t)) || doc.objectedit.CanSelectClipCheckchecked)) {
            ComputeSelectionQuad(doc, t, v, QuadVariant::ReRender);
        }
    }
}

// 0 means that no page was recorded; otherwise the recorded page wins, even if another page is
// current by now.
int32_t SelectionPage(const DocumentState& doc) {
    return doc.interp.globalrrepage != 0 ? doc.interp.globalrrepage : CurrentPageNumber(doc);
}

// Counts only selectable objects, so the result can be 0 although PruefeObObjekteAusgewaehlt,
// which looks at the flag alone, reports a selection.
int32_t CountSelected(const DocumentState& doc, int32_t page) {
    return static_cast<int32_t>(std::count_if(doc.texte.begin(), doc.texte.end(), [page](const ttext& t) {
        return t.page == page && t.selected && IsSelectableObject(t);
    }));
}

}  // namespace halvora
