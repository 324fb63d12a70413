/*
 * Computes annotation boxes from pointer positions and arrow keys. Boxes are held in inches and
 * the pointer in page pixels, so a resize or move turns the start box into pixels, changes it
 * there and converts it back, with optional grid rounding. The start boxes must be stored at the
 * press, because each drag call works from them and not from the result of the previous call. The
 * release applies the final position and then adapts ink vertices to the new box. Arrow keys
 * change the current box directly and need no start box.
 */
#include "edit/gestures/annotation_drag.h"

#include "edit/gestures/pixel_rounding.h"
#include "edit/objects/hit_geometry.h"
#include "model/page_record.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace halvora {

namespace {

// Screen pixels per inch.
double PerInch(const AnnotationDragView& v) { return v.dpi * v.zoom / 100.0; }

// With 96 dpi, zoom 100 and a page box starting at 36 points, pixel 48 is 0.5 + 0.5 = 1 inch. The
// conversion to pixels in dragit subtracts the same offset.
double InchesX(const AnnotationDragView& v, double px) { return px / PerInch(v) + v.pageboxleft / 72.0; }
double InchesY(const AnnotationDragView& v, double py) { return py / PerInch(v); }

float OnGrid(const AnnotationDragView& v, double inches) {
    if (!v.grid || !(v.gridwidth > 0)) return static_cast<float>(inches);
    // Rounds to the nearest grid line: with a width of 0.1, 0.27 inches becomes 0.3.
    return static_cast<float>(v.gridwidth * std::nearbyint(inches / v.gridwidth));
}

void Swap(int32_t& dragmod, int32_t a, int32_t b) {
    if (dragmod == a) {
        dragmod = b;
    } else if (dragmod == b) {
        dragmod = a;
    }
}

// A line end moved: the box becomes the line's bounds, the ends relative to its new corner.
void NormaliseLine(TComment& com, float a, float b, float c, float d) {
    com.x1 = com.ox1 + std::min(a, c);
    com.x2 = com.x1 + std::fabs(c - a);
    com.y1 = com.oy1 + std::min(b, d);
    com.y2 = com.y1 + std::fabs(d - b);
    // The ends were relative to the start corner and must be shifted to the new one. With ox1 = 2
    // and ends at -0.5 and 1, the box runs from 1.5 to 3 and the ends become 0 and 1.5.
    const float sx = com.ox1 - com.x1, sy = com.oy1 - com.y1;
    com.lline = {a + sx, b + sy, c + sx, d + sy};
}

}  // namespace

bool dragit(TComment& com, AnnotationDrag& drag, const AnnotationDragView& v, int32_t x, int32_t y) {
    if (!(PerInch(v) > 0) || !std::isfinite(PerInch(v))) return false;
    // Line ends, vertices and the move handle use this as a distance from ausx and ausy, while the
    // resize handles use it as a position on the page. The values stored at the press must
    // therefore suit the handle.
    const int32_t dx = x - drag.ausx, dy = y - drag.ausy;
    const auto ddx = static_cast<float>(dx / PerInch(v)), ddy = static_cast<float>(dy / PerInch(v));
    switch (drag.dragmod) {
        case 45:
            NormaliseLine(com, drag.opointx + ddx, drag.opointy + ddy, drag.opointx2, drag.opointy2);
            return true;
        case 46:
            NormaliseLine(com, drag.opointx, drag.opointy, drag.opointx2 + ddx, drag.opointy2 + ddy);
            return true;
        case 47:
            if (drag.inknrtodrag < 0 || static_cast<uint32_t>(drag.inknrtodrag) >= ListsOf(com).ink.count) return false;
            EditLists(com).ink[static_cast<size_t>(drag.inknrtodrag)] = {drag.opointx + ddx, drag.opointy + ddy};
            return true;
        default: break;
    }
    const auto l0 = RoundPixel((com.ox1 - v.pageboxleft / 72.0) * PerInch(v));
    const auto t0 = RoundPixel(com.oy1 * PerInch(v));
    const auto r0 = RoundPixel((com.ox2 - v.pageboxleft / 72.0) * PerInch(v));
    const auto b0 = RoundPixel(com.oy2 * PerInch(v));
    // Checked before anything is written, so a box without pixel coordinates leaves both the
    // record and the drag untouched.
    if (!l0 || !t0 || !r0 || !b0) return false;
    const int32_t oldL = *l0, oldT = *t0, oldW = *r0 - *l0, oldH = *b0 - *t0;
    int32_t L = oldL, T = oldT, W = oldW, H = oldH;
    bool left = false, top = false, right = false, bottom = false;
    // Every call starts from the press: the handle grabbed then, not the mirrored one.
    if (drag.grabbed == 0) drag.grabbed = drag.dragmod;
    const int32_t m = drag.grabbed;
    // Handles lie 10 pixels outside the box: a dragged edge lands 10 pixels inside the pointer.
    if (m == 1 || m == 3 || m == 7) {
        // The opposite edge stays put: with a box from 100 to 150 and dx = 120, L is 130 and W is
        // 20.
        L = dx + 10, W = oldL + oldW - L, left = true;
    }
    if (m == 2 || m == 4 || m == 8) {
        W = dx - 10 - L, right = true;
    }
    if (m == 1 || m == 2 || m == 5) {
        T = dy + 10, H = oldT + oldH - T, top = true;
    }
    if (m == 3 || m == 4 || m == 6) {
        H = dy - 10 - T, bottom = true;
    }
    if (m == 9) {
        L += dx, T += dy;
        left = top = right = bottom = true;
    }
    if (!left && !right && !top && !bottom) return false;
    // Starting again from the pressed handle keeps the swaps below from adding up over several
    // calls.
    drag.dragmod = m;
    if (W < 0) {
        // Dragged over the opposite edge: that edge becomes the other side of the box, and the
        // drag shows as the mirrored handle.
        Swap(drag.dragmod, 1, 2), Swap(drag.dragmod, 3, 4), Swap(drag.dragmod, 7, 8);
        left = right = true;
        // Continuing the box from 100 to 150 with dx = 170: L is 180 and W is -30, which become W
        // = 30 and L = 150. The old right edge is now the left one, so both edges have to be
        // written.
        W = -W;
        L -= W;
    }
    if (H < 0) {
        Swap(drag.dragmod, 1, 3), Swap(drag.dragmod, 2, 4), Swap(drag.dragmod, 5, 6);
        top = bottom = true;
        H = -H;
        T -= H;
    }
    // Keep the box reachable: not wholly left of or above the page.
    if (L + W < 0) L = -W;
    if (T + H < 0) T = -H;
    // Taken before the edges are overwritten, since a move puts this size back afterwards.
    const float width = com.x2 - com.x1, height = com.y2 - com.y1;
    // The edges this drag does not move are those of the start box (an earlier, mirrored call
    // may have moved them).
    com.x1 = left ? OnGrid(v, InchesX(v, L)) : com.ox1;
    com.y1 = top ? OnGrid(v, InchesY(v, T)) : com.oy1;
    com.x2 = right ? OnGrid(v, InchesX(v, L + W)) : com.ox2;
    com.y2 = bottom ? OnGrid(v, InchesY(v, T + H)) : com.oy2;
    if (m == 9) {
        // A move never changes the size by rounding.
        com.x2 = com.x1 + width;
        com.y2 = com.y1 + height;
    }
    return true;
}

void RememberStartBoxes(TPageRec& page) {
    for (TComment& com : page.comments) {
        com.ox1 = com.x1, com.oy1 = com.y1, com.ox2 = com.x2, com.oy2 = com.y2;
    }
}

bool EndAnnotationDrag(TPageRec& page, AnnotationDrag& drag, const AnnotationDragView& v, int32_t x, int32_t y) {
    if (drag.dragmod == 9) {
        bool any = false;
        for (uint32_t i = page.comments.count; i-- > 0;) {
            TComment& com = page.comments[i];
            if (!com.selected && static_cast<int32_t>(i + 1) != page.acomment) continue;
            // dragit writes to the drag it is given, so each record gets a fresh copy. Its call
            // stands before the || so that an earlier success does not skip it.
            AnnotationDrag each = drag;
            any = dragit(com, each, v, x, y) || any;
        }
        return any;
    }
    if (page.acomment < 1 || static_cast<uint32_t>(page.acomment) > page.comments.count) return false;
    TComment& com = page.comments[static_cast<size_t>(page.acomment - 1)];
    const float oldw = com.ox2 - com.ox1, oldh = com.oy2 - com.oy1;
    // Kept from before the call because dragit may replace dragmod by the mirrored handle.
    const int32_t handle = drag.dragmod;
    if (!dragit(com, drag, v, x, y)) return false;
    if (handle == 47) RenderRectforInk(com);
    // The factors compare the new size with the start box, so a width going from 1 to 2 inches
    // doubles the vertex distances. A start box without width or height has no factor and is left
    // out.
    if (handle != 45 && handle != 46 && handle != 47 && oldw != 0 && oldh != 0) {
        StreckeInk(com, (com.x2 - com.x1) / oldw, (com.y2 - com.y1) / oldh);
    }
    return true;
}

bool ArrowKeyMove(TComment& com, ArrowKey key, int32_t rotation, bool ctrl, const AnnotationDragView& v,
                  bool fixformfields) {
    if (fixformfields && com.kind == kAnnotWidget) return false;
    const bool grid = v.grid && v.gridwidth > 0;
    // All steps are in inches: with Ctrl at 96 dpi and zoom 200, one pixel is 1/192 inch.
    const double step = ctrl ? 100.0 / v.dpi / v.zoom : grid ? v.gridwidth : 1 / 25.39995;
    if (!std::isfinite(step)) return false;
    // The key's direction on the page as it lies unrotated: x right, y down.
    int32_t ux = 0, uy = 0;
    switch (key) {
        case ArrowKey::Up: uy = -1; break;
        case ArrowKey::Down: uy = 1; break;
        case ArrowKey::Left: ux = -1; break;
        case ArrowKey::Right: ux = 1; break;
    }
    int32_t mx = ux, my = uy;
    // The remainder is brought into 0 to 359 first, so -90 counts as 270. On a page turned by 90
    // degrees, Up (0, -1) becomes (-1, 0), a move to the left on the unrotated page.
    switch (((rotation % 360) + 360) % 360) {
        case 90: mx = uy, my = -ux; break;
        case 180: mx = -ux, my = -uy; break;
        case 270: mx = -uy, my = ux; break;
        default: break;
    }
    const auto snap = [&](float& edge) {
        // Each edge is rounded by itself, so the size can change: with a grid of 0.1, edges at
        // 0.22 and 0.49 land on 0.2 and 0.5.
        if (grid && !ctrl) edge = OnGrid(v, edge);
    };
    if (mx != 0) {
        com.x1 = static_cast<float>(com.x1 + mx * step);
        com.x2 = static_cast<float>(com.x2 + mx * step);
        snap(com.x1), snap(com.x2);
    }
    if (my != 0) {
        com.y1 = static_cast<float>(com.y1 + my * step);
        com.y2 = static_cast<float>(com.y2 + my * step);
        snap(com.y1), snap(com.y2);
    }
    return true;
}

}  // namespace halvora
