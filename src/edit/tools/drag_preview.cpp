// The previews of the drags: the selection moved, resized, turned or skewed, the rubber bands of
// the pointer and the page modes, the vertex and annotation drags.
#include "edit/tools/drag_preview.h"

#include "edit/gestures/handle_zones.h"
#include "edit/gestures/selection_drag.h"
#include "pdf/content/content_splice.h"
#include "edit/objects/selection.h"
#include "edit/tools/gesture_geometry.h"
#include "edit/tools/page_gestures.h"
#include "model/document_state.h"
#include "pdf/content/interpreter_selection.h"

#include <cstdlib>

namespace halvora {

namespace {

// Building the rectangle from two points makes right and bottom its last pixels, not one past
// them; normalized puts the corners in order when an edge lies past the opposite one.
QRect ToQRect(const TRect& r) { return QRect(QPoint(r.left, r.top), QPoint(r.right, r.bottom)).normalized(); }

QRect Between(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    return QRect(QPoint(x0, y0), QPoint(x1, y1)).normalized();
}

// Picks the preview by the grabbed handle. A move shifts the picture pixels and the marks, a
// resize from handles 1 to 8 only stretches the pixels, and a turn or skew sends the start frame
// and the marks through one matrix.
void SelectionMarks(DocumentState& doc, const GestureState& g, int32_t page, DragPreview& d) {
    const int32_t h = g.inmoveselecteddragmod2;
    const TRect& start = g.inmoveselectedglobalrre;
    // The shift comes from the two rectangles and not from the pointer, so the snapping that
    // SelectionTransformPreview applied to globalrre is part of it. With start.left 100 and
    // globalrre.left 130, each mark moves 30 pixels right.
    const int32_t dx = g.globalrre.left - start.left, dy = g.globalrre.top - start.top;
    const bool move = h == handle::kNone || h == handle::kMove;
    std::optional<TMatrixx> m;
    // Without an angle there is no matrix, and the function then leaves neither an outline nor
    // marks.
    if (h == handle::kRotate && g.haswink) {
        m = RotationPreviewMatrix(g.inmoveselectedRotwink, PixelPoint{g.inmoveselectedRotX, g.inmoveselectedRotY});
    } else if (h >= handle::kSkewTop && h <= handle::kSkewRight) {
        m = SkewPreviewMatrix(h, start, PixelPoint{g.moveselectedobjectsstartx, g.moveselectedobjectsstarty},
                              PixelPoint{g.dragx, g.dragy});
    }
    if (move || (h >= 1 && h <= 8)) {
        d.pixelsFrom = ToQRect(start);
        d.pixelsTo = ToQRect(g.globalrre);
    }
    if (m) {
        const TTextMarkInt frame = TransformQuad(RectToTextmark(start), *m);
        d.outline = QPolygon({QPoint(frame.x1, frame.y1), QPoint(frame.x2, frame.y2), QPoint(frame.x3, frame.y3),
                              QPoint(frame.x4, frame.y4)});
    }
    // A resize ends here with its pixel rectangles alone, as does a rotation that has no angle
    // yet.
    if (!move && !m) return;
    // Past this many marks the moved picture of the selection shows the drag alone: drawing each
    // mark at every move would make the drag of a large drawing lag behind the pointer.
    constexpr size_t kMaxMarks = 1000;
    for (const ttext& t : doc.texte) {
        if (t.page != page || !t.selected || (t.objtyp != kObjText && t.objtyp != kObjPicture)) continue;
        // Works on a copy: the record keeps its unmoved quadrilateral, so every preview is
        // computed from the start and the shifts of successive moves don't add up.
        TTextMarkInt q = RareOf(t).selectedhhrect;
        if (m) {
            q = TransformQuad(q, *m);
        } else {
            q.x1 += dx, q.x2 += dx, q.x3 += dx, q.x4 += dx;
            q.y1 += dy, q.y2 += dy, q.y3 += dy, q.y4 += dy;
        }
        d.quads.push_back(q);
        // The test follows the push, so 1000 marks are still shown and the 1001st empties the
        // list. The pixel rectangles or the outline set above stay in place.
        if (d.quads.size() > kMaxMarks) {
            d.quads.clear();
            return;
        }
    }
}

// Gives no point when either coordinate can't be mapped to a pixel; callers then leave that mark
// out.
std::optional<QPoint> CommentPoint(const HandleView& v, double x, double y) {
    const auto px = CommentPixelX(v, x), py = CommentPixelY(v, y);
    if (!px || !py) return std::nullopt;
    return QPoint(*px, *py);
}

// The selected annotation's handles, and its box while it is dragged.
void AnnotationMarks(DocumentState& doc, const GestureState& g, int32_t n, DragPreview& d) {
    // Page numbers count from 1. PreviewOf checks the range before it calls.
    const TPageRec& page = doc.pages[static_cast<size_t>(n - 1)];
    // acomment also counts from 1, and a value below 1 or past the list means there is nothing to
    // mark.
    if (page.acomment < 1 || static_cast<uint32_t>(page.acomment) > page.comments.count) return;
    const TComment& c = page.comments[static_cast<size_t>(page.acomment - 1)];
    HandleView v;
    v.zoom = doc.view.zoomed;
    v.dpi = doc.interp.screendpi;
    v.pageboxleft = PageViewOf(doc, n).apagefx;
    if (g.draging == 1) {
        const auto tl = CommentPoint(v, c.x1, c.y1), br = CommentPoint(v, c.x2, c.y2);
        if (tl && br) d.annotation = QRect(*tl, *br).normalized();
    }
    if (c.kind == kAnnotLine) {
        // lline holds offsets from the annotation's x1, y1 corner, as the ink points below do, so
        // moving the corner carries the ends along.
        const auto a = CommentPoint(v, c.x1 + c.lline[0], c.y1 + c.lline[1]);
        const auto b = CommentPoint(v, c.x1 + c.lline[2], c.y1 + c.lline[3]);
        if (a && b) d.lineends = QLine(*a, *b);
    } else if (c.kind == kAnnotPolygon || c.kind == kAnnotPolyLine || c.kind == kAnnotInk) {
        for (const TInkPoint& pt : ListsOf(c).ink) {
            if (const auto q = CommentPoint(v, c.x1 + pt.x, c.y1 + pt.y)) d.vertices.push_back(*q);
        }
        d.closed = c.kind == kAnnotPolygon;
    }
    // The page is set only when something is to be drawn; otherwise it keeps the caller's value,
    // where 0 draws nothing.
    if (d.annotation || d.lineends || !d.vertices.empty()) d.page = n;
}

}  // namespace

// Reads the gesture fields that the press and the moves left behind and collects every mark they
// call for. The page modes return early and exclude the rest; after them the parts add up in one
// DragPreview, which has room for a single page.
DragPreview PreviewOf(DocumentState& doc, const PageGestures& gestures) {
    const GestureState& g = gestures.state;
    DragPreview d;
    const int32_t current = CurrentPageNumber(doc);
    if (g.inpagecrop || g.inpagecopy || g.inpagefinerot) {
        d.page = current;
        if (g.inpagecropstart || g.inpagecopystart) {
            d.band = Between(g.pagecropstartx, g.pagecropstarty, g.dragx, g.dragy);
        } else if (g.inpagefinerotstart) {
            d.line = QLine(g.dragx, g.dragy, g.pagecropstartx, g.pagecropstarty);
        } else {
            d.cross = QPoint(g.dragx, g.dragy);
        }
        return d;
    }
    if (g.inzeigerselect) {
        d.page = current;
        // A band appears only past 4 pixels on an axis: from a press at x 100, a pointer at 104
        // shows none and one at 105 does.
        if (std::abs(g.dragx - g.zeigerselectstartx) > 4 || std::abs(g.dragy - g.zeigerselectstarty) > 4) {
            d.band = Between(g.zeigerselectstartx, g.zeigerselectstarty, g.dragx, g.dragy);
        }
    }
    if (g.indragLinePoint) {
        d.page = current;
        // The vertex moves by the pointer's travel and not to the pointer itself, so a press
        // slightly beside it causes no jump. With Lineoldx 50, a press at 52 and the pointer at
        // 60, the line ends at 58.
        d.line = QLine(g.Lineoldx, g.Lineoldy, g.Lineoldx + g.dragx - g.LineDragStartx,
                       g.Lineoldy + g.dragy - g.LineDragStarty);
    }
    if (current >= 1 && static_cast<uint32_t>(current) <= doc.pages.count) AnnotationMarks(doc, g, current, d);
    if (!g.flowlines.empty()) {
        d.page = current;
        for (const auto& [a, b] : g.flowlines) d.flowlines.emplace_back(a.x, a.y, b.x, b.y);
    }
    // Skipped when the marks so far belong to another page, because one page number serves them
    // all.
    if (!g.endpointmarks.empty() && (d.page == 0 || d.page == current)) {
        d.page = current;
        for (const PixelPoint& m : g.endpointmarks) d.endpoints.emplace_back(m.x, m.y);
    }
    const int32_t selpage = SelectionPage(doc);
    if (g.globalselected && selpage >= 1) {
        d.page = selpage;
        d.frame = ToQRect(g.globalrre);
        d.rotatemode = g.inmoveselectedrotate;
        d.centre = QPoint(g.inmoveselectedRotX, g.inmoveselectedRotY);
        d.dragging = g.inmoveselectedobjects;
        if (g.inmoveselectedobjects) SelectionMarks(doc, g, selpage, d);
    }
    return d;
}

}  // namespace halvora
