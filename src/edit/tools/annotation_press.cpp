// Annotations under a pointer press: which annotation a press hits (text markups by their
// quadrilaterals, lines and vertex chains by their segments, the others by their rectangle) and
// how it becomes the selected annotation of the page.
#include "edit/tools/page_gestures.h"

#include "edit/gestures/handle_zones.h"
#include "edit/gestures/predicates.h"
#include "edit/objects/hit_geometry.h"
#include "edit/tools/gesture_geometry.h"
#include "model/document_state.h"
#include "model/modified_state.h"

#include <cmath>
#include <optional>

namespace halvora {

namespace {

struct Px {
    int32_t x = 0, y = 0;
};

// Both axes must convert. If either gives no value the point is empty, which the callers treat as
// not hit.
std::optional<Px> Pixel(const HandleView& v, double xin, double yin) {
    const auto x = CommentPixelX(v, xin);
    const auto y = CommentPixelY(v, yin);
    if (!x || !y) return std::nullopt;
    return Px{*x, *y};
}

// Within tol pixels of the segment.
bool NearSegment(const Px& a, const Px& b, int32_t x, int32_t y, double tol) {
    return ClickOnline(static_cast<float>(a.x), static_cast<float>(a.y), static_cast<float>(b.x),
                       static_cast<float>(b.y), static_cast<float>(x), static_cast<float>(y), static_cast<float>(tol));
}

}  // namespace

// The kind picks one test, with no fallback to another: a press between a markup's quads misses
// it. The first range check counts on the markup kinds being consecutive numbers.
bool AnnotationHit(const HandleView& v, const TComment& c, double pixelsPerPoint, int32_t x, int32_t y) {
    if (c.kind >= kAnnotStrikeOut && c.kind <= kAnnotUnderline) {
        for (const TTextMark& q : c.quads) {
            const auto p1 = Pixel(v, q.x1, q.y1), p2 = Pixel(v, q.x2, q.y2);
            const auto p3 = Pixel(v, q.x3, q.y3), p4 = Pixel(v, q.x4, q.y4);
            // A quad with an unusable corner is passed over; the markup's other quads can still be
            // hit.
            if (!p1 || !p2 || !p3 || !p4) continue;
            const TTextMarkInt m{p1->x, p1->y, p2->x, p2->y, p3->x, p3->y, p4->x, p4->y};
            if (PointInQuad(x, y, m)) return true;
        }
        return false;
    }
    // The width is in points: 3 at 2 pixels per point gives 3 pixels here, so a line is hit within
    // 7 pixels and a vertex chain within 8. A width that isn't finite counts as 0.
    const double halfwidth = std::isfinite(c.lw) ? std::fabs(c.lw) * pixelsPerPoint / 2 : 0;
    if (c.kind == kAnnotLine) {
        // The ends are stored as offsets from x1, y1, so moving that corner takes the line along.
        const auto a = Pixel(v, c.x1 + c.lline[0], c.y1 + c.lline[1]);
        const auto b = Pixel(v, c.x1 + c.lline[2], c.y1 + c.lline[3]);
        return a && b && NearSegment(*a, *b, x, y, halfwidth + 4);
    }
    if (c.kind == kAnnotPolygon || c.kind == kAnnotPolyLine || c.kind == kAnnotInk) {
        std::optional<Px> previous;
        for (const TInkPoint& pt : ListsOf(c).ink) {
            const auto here = Pixel(v, c.x1 + pt.x, c.y1 + pt.y);
            if (here && previous && NearSegment(*previous, *here, x, y, halfwidth + 5)) return true;
            // Set even when this point is empty, so that no segment is tested across the gap to
            // the next one.
            previous = here;
        }
        return false;
    }
    const auto tl = Pixel(v, c.x1, c.y1), br = Pixel(v, c.x2, c.y2);
    return tl && br && PointInBoxInt(x, y, tl->x, tl->y, br->x, br->y);
}

bool PageGestures::SelectAnnotationAtClick(const PressValues& p) {
    const SelectFilter f = doc_.objectedit.filter;
    if (f != SelectFilter::All && f != SelectFilter::Annotations) return false;
    TPageRec& page = doc_.pages[static_cast<size_t>(p.page - 1)];
    const HandleView v = HandleViewOf(doc_, p, tools);
    const double pixelsPerPoint = 1.0 / p.k();
    // Counted down, so that the last of several overlapping records wins.
    for (uint32_t i = page.comments.count; i-- > 0;) {
        TComment& c = page.comments[i];
        if (c.kind == kAnnotPopup && !c.openit) continue;  // a closed popup shows nothing to hit
        if (!AnnotationHit(v, c, pixelsPerPoint, p.X, p.Y)) continue;
        const auto index = static_cast<int32_t>(i + 1);
        const bool markup = c.kind >= kAnnotStrikeOut && c.kind <= kAnnotUnderline;
        const bool chain = c.kind == kAnnotLine || c.kind == kAnnotPolygon || c.kind == kAnnotPolyLine ||
                           c.kind == kAnnotInk;
        // Pressing the current annotation again skips the selection, which keeps the other
        // selected ones for a common move. Lines and vertex chains are selected anew, so without
        // shift they drop the others.
        if (page.acomment != index || chain) SelectComment(page, index, p.shift());
        // Markups are selected without arming a drag. For the others the press point is kept, as
        // StartAnnotationDrag takes its origin from it.
        if (!markup) {
            state.canstartdragcomment = true;
            state.canstartdragcommentx = p.X;
            state.canstartdragcommenty = p.Y;
        }
        return true;
    }
    return false;
}

// The index is 1-based and must name an existing record. With add the other records stay selected,
// but acomment still moves to this one.
void PageGestures::SelectComment(TPageRec& page, int32_t index, bool add) {
    // A pending edit of the annotation window belongs to the annotation it showed.
    if (routines.CommitAnnotationEdit) routines.CommitAnnotationEdit();
    if (!add) {
        for (TComment& c : page.comments) c.selected = false;
    }
    page.acomment = index;
    page.comments[static_cast<size_t>(index - 1)].selected = true;
    if (routines.AnnotationSelectionChanged) routines.AnnotationSelectionChanged();
}

bool PageGestures::PressInCloseBox(const PressValues& p, const TComment& com) {
    const HandleView v = HandleViewOf(doc_, p, tools);
    const auto tl = Pixel(v, com.x1, com.y1), br = Pixel(v, com.x2, com.y2);
    if (!tl || !br) return false;
    // The converted corners may come in either order, so the edges are picked by value. With R 200
    // and T 50 the box runs from 185 to 196 across and from 54 to 65 down.
    const int32_t R = std::max(tl->x, br->x), T = std::min(tl->y, br->y);
    return PointInBoxInt(p.X, p.Y, R - 15, T + 4, R - 4, T + 15);
}

}  // namespace halvora
