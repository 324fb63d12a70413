/*
 * Answers which handle a pointer position hits, without changing the document. HandledComment
 * picks the annotation, CommentPixelX and CommentPixelY bring its inches to page pixels, and
 * setdragmod tests its handles; setdragmod2 and setdragmod3 do the same for a selection rectangle
 * already in pixels. Zones can overlap, and the first hit wins, so the order of the tests is part
 * of the behaviour.
 */
#include "edit/gestures/handle_zones.h"

#include "edit/gestures/pixel_rounding.h"
#include "edit/gestures/press_mapping.h"
#include "edit/gestures/predicates.h"
#include "model/page_record.h"

#include <array>

namespace halvora {

namespace {

// The cursor pair exists because a quarter turn swaps the sizing directions: handle 5 shows the
// north-south arrow upright and the west-east arrow turned.
struct ResizeHandle {
    int32_t number;
    int32_t upright;  // cursor for rotation codes 0 and 3
    int32_t turned;   // for 1 and 2
};

// Order, numbers and cursors of the eight resize handles; the points come from the rectangle.
constexpr std::array<ResizeHandle, 8> kResize{{
    {1, 1, 2}, {2, 2, 1}, {3, 3, 4}, {4, 4, 3}, {5, 5, 7}, {6, 6, 8}, {7, 7, 5}, {8, 8, 6},
}};

// Number 0 means no handle; ausx and ausy are the pointer's distance from the handle point.
struct Hit {
    int32_t number = 0, ausx = 0, ausy = 0, cursor = 0;
};

// The first resize handle of (l, t, r, b) within 3 pixels of (x, y).
std::optional<Hit> ResizeHandleAt(int32_t r, int32_t l, int32_t t, int32_t rt, int32_t b, int32_t x, int32_t y) {
    const int32_t mx = l + (rt - l) / 2, my = t + (b - t) / 2;
    // Must stay in the order of kResize, as both are read with the same index. Corners come before
    // edge middles, so on a very small rectangle a corner wins.
    const std::array<PixelPoint, 8> points{{{l, t}, {rt, t}, {l, b}, {rt, b}, {mx, t}, {mx, b}, {l, my}, {rt, my}}};
    for (size_t i = 0; i < kResize.size(); ++i) {
        const auto [px, py] = points[i];
        if (!NearPoint(px, py, x, y)) continue;
        const int32_t n = kResize[i].number;
        // Edge handles grab one axis only.
        const int32_t ausx = (n == 5 || n == 6) ? 0 : x - px;
        const int32_t ausy = (n == 7 || n == 8) ? 0 : y - py;
        return Hit{n, ausx, ausy, (r == 1 || r == 2) ? kResize[i].turned : kResize[i].upright};
    }
    return std::nullopt;
}

int32_t NoHitCursor(const HandleView& v) {
    if (v.r == 1 || v.r == 2) return cursor::kArrowSystem;
    return v.selectionTool ? cursor::kCross : cursor::kArrow;
}

int32_t ToolCursor(HoverTool tool) {
    switch (tool) {
        case HoverTool::Zoom: return cursor::kMagnifier;
        case HoverTool::Note: return cursor::kNotes;
        case HoverTool::ShapeAnnotation: return cursor::kCross;
        case HoverTool::Freehand: return cursor::kPen;
        case HoverTool::Hand: return cursor::kHand;
        case HoverTool::TextMarking: return cursor::kBeam;
        default: return cursor::kMultiDrag;
    }
}

}  // namespace

const TComment* HandledComment(const TPageRec& page) {
    // acomment is 1-based: 0 means none, and a number beyond the list is refused before it is used
    // as an index.
    if (page.acomment < 1 || static_cast<uint32_t>(page.acomment) > page.comments.count) return nullptr;
    const TComment& com = page.comments[static_cast<size_t>(page.acomment - 1)];
    if (com.kind == kAnnotNone || com.kind == kAnnotStrikeOut || com.kind == kAnnotHighlight ||
        com.kind == kAnnotUnderline)
        return nullptr;
    return &com;
}

std::optional<int32_t> CommentPixelX(const HandleView& v, double inches) {
    // Zoom is a percentage and the box edge is in points. At zoom 150, 96 dpi and a box edge of 36
    // points, 2 inches give 150 * 96 * (2 - 0.5) / 100 = 216.
    return RoundPixel(v.zoom * v.dpi * (inches - v.pageboxleft / 72.0) / 100.0);
}

std::optional<int32_t> CommentPixelY(const HandleView& v, double inches) {
    return RoundPixel(v.zoom * v.dpi * inches / 100.0);
}

AnnotationHandleHit setdragmod(const HandleView& v, const TComment* com, int32_t x, int32_t y) {
    AnnotationHandleHit out;
    // With another tool checked no handle is reported, so a press cannot grab the annotation.
    if (!v.pointerTool) {
        out.cursor = ToolCursor(v.tool);
        return out;
    }
    out.cursor = NoHitCursor(v);
    if (com == nullptr) {
        out.cursor = v.selectionTool ? cursor::kCross : cursor::kArrow;
        return out;
    }
    const auto px = [&](double inches) { return CommentPixelX(v, inches); };
    const auto py = [&](double inches) { return CommentPixelY(v, inches); };
    const auto near = [&](std::optional<int32_t> hx, std::optional<int32_t> hy) {
        return hx && hy && NearPoint(*hx, *hy, x, y);
    };
    if (com->kind == kAnnotLine) {
        const auto& l = com->lline;
        int32_t n = 0;
        // The line's ends are stored relative to the box corner (x1, y1). The start is tested
        // first and wins when both ends lie under the pointer.
        if (near(px(com->x1 + l[0]), py(com->y1 + l[1]))) {
            n = handle::kLineStart;
        } else if (near(px(com->x1 + l[2]), py(com->y1 + l[3]))) {
            n = handle::kLineEnd;
        }
        if (n != 0) {
            out.dragmod = n;
            out.cursor = cursor::kCross;
            out.ausx = x, out.ausy = y;
            out.opointx = l[0], out.opointy = l[1], out.opointx2 = l[2], out.opointy2 = l[3];
            return out;
        }
    }
    if (com->kind == kAnnotPolygon || com->kind == kAnnotPolyLine || com->kind == kAnnotInk) {
        // Of vertices that lie close together the one with the lowest index is taken; inknrtodrag
        // is that 0-based index.
        for (uint32_t i = 0; i < ListsOf(*com).ink.count; ++i) {
            const TInkPoint& p = ListsOf(*com).ink[i];
            if (!near(px(com->x1 + p.x), py(com->y1 + p.y))) continue;
            out.dragmod = handle::kVertex;
            out.cursor = cursor::kCross;
            out.ausx = x, out.ausy = y;
            out.opointx = p.x, out.opointy = p.y;
            out.inknrtodrag = static_cast<int32_t>(i);
            return out;
        }
    }
    const auto left = px(com->x1), top = py(com->y1), right = px(com->x2), bottom = py(com->y2);
    // A box that has no place on the screen has no handles either.
    if (!left || !top || !right || !bottom) return out;
    // The handles stand 10 pixels outside the annotation's box: edges at 100 and 200 put them at
    // 90 and 210.
    const int32_t L = *left - 10, T = *top - 10, R = *right + 10, B = *bottom + 10;
    // A popup's close box, measured from the widened frame: it spans right - 15 to right - 4 of
    // the box itself. The press counts as a move, but with the arrow cursor instead of the hand.
    if (com->kind == kAnnotPopup && PointInBoxInt(x, y, R - 25, T + 14, R - 14, T + 25)) {
        out.dragmod = handle::kMove;
        out.cursor = cursor::kArrow;
        out.ausx = x, out.ausy = y;
        return out;
    }
    // A text annotation whose name lies below kFirstStampName is a plain icon: it can be moved but
    // offers no resize handles.
    const bool iconnote = com->kind == kAnnotText && com->name < kFirstStampName;
    if (!iconnote) {
        if (const auto h = ResizeHandleAt(v.r, L, T, R, B, x, y)) {
            out.dragmod = h->number;
            out.ausx = h->ausx, out.ausy = h->ausy;
            out.cursor = h->cursor;
            return out;
        }
    }
    if (PointInBoxInt(x, y, L, T, R, B)) {
        out.dragmod = handle::kMove;
        out.cursor = cursor::kHand;
        out.ausx = x, out.ausy = y;
        const bool button = com->texts->formtype == u"/Btn";
        // Bits 1 and 2 of a PDF annotation's flags are Invisible and Hidden; a widget with either
        // set is not switched by a press.
        out.togglesbutton = com->kind == kAnnotWidget && button && (com->flags & 3) == 0;
    }
    return out;
}

SelectionHandleHit setdragmod2(const HandleView& v, bool globalselected, const TRect& rre, int32_t x, int32_t y) {
    SelectionHandleHit out;
    if (!v.pointerTool || !globalselected) return out;
    if (const auto h = ResizeHandleAt(v.r, rre.left, rre.top, rre.right, rre.bottom, x, y)) {
        out.dragmod2 = h->number;
        out.ausx = h->ausx, out.ausy = h->ausy;
        out.cursor = h->cursor;
        return out;
    }
    // Off the handles a cursor is given for turned views only; otherwise it stays empty and the
    // caller keeps its own.
    if (v.r == 1 || v.r == 2) out.cursor = cursor::kArrowSystem;
    return out;
}

SelectionHandleHit setdragmod3(const HandleView& v, bool globalselected, const TRect& rre, int32_t rotx, int32_t roty,
                               int32_t x, int32_t y) {
    SelectionHandleHit out;
    if (!v.pointerTool || !globalselected) return out;
    const int32_t L = rre.left, T = rre.top, R = rre.right, B = rre.bottom;
    const int32_t mx = L + (R - L) / 2, my = T + (B - T) / 2;
    const bool turned = v.r == 1 || v.r == 2;
    // The fields run x1, x2, y1, y2, while PointInBoxInt takes x1, y1, x2, y2. The point (ax, ay)
    // is the corner from which the grab offset is measured.
    struct Zone {
        int32_t x1, x2, y1, y2, number, ax, ay, upright, sideways;
    };
    // The corner handles grab their own corner; the rest the top-left.
    const std::array<Zone, 9> zones{{
        {rotx - 5, rotx + 5, roty - 5, roty + 5, handle::kRotationCentre, L, T, cursor::kCross, cursor::kCross},
        {mx - 8, mx + 8, T - 3, T + 13, handle::kSkewTop, L, T, cursor::kHSize, cursor::kVSize},
        {mx - 8, mx + 8, B - 13, B + 3, handle::kSkewBottom, L, T, cursor::kHSize, cursor::kVSize},
        {L - 3, L + 13, my - 8, my + 8, handle::kSkewLeft, L, T, cursor::kVSize, cursor::kHSize},
        {R - 13, R + 3, my - 8, my + 8, handle::kSkewRight, L, T, cursor::kVSize, cursor::kHSize},
        {L - 3, L + 13, T - 3, T + 13, handle::kRotate, L, T, cursor::kRotate, cursor::kRotate},
        {R - 13, R + 3, T - 3, T + 13, handle::kRotate, R, T, cursor::kRotate, cursor::kRotate},
        {L - 3, L + 13, B - 13, B + 3, handle::kRotate, L, B, cursor::kRotate, cursor::kRotate},
        {R - 13, R + 3, B - 13, B + 3, handle::kRotate, R, B, cursor::kRotate, cursor::kRotate},
    }};
    // The rotation centre comes first, so it stays reachable when it lies over another handle; on
    // small rectangles the skew zones win over the rotate zones.
    for (const Zone& z : zones) {
        if (!PointInBoxInt(x, y, z.x1, z.y1, z.x2, z.y2)) continue;
        out.dragmod2 = z.number;
        // With the bottom-right corner at (200, 200), a press at (195, 198) on its rotate handle
        // gives the offset (-5, -2).
        out.ausx = x - z.ax, out.ausy = y - z.ay;
        out.cursor = turned ? z.sideways : z.upright;
        return out;
    }
    return out;
}

}  // namespace halvora
