/*
 * Looks through the page's text records for the nearest start and the nearest lower edge, measured
 * in pixels, then replaces each pointer coordinate that lies within reach by the kept page value.
 */
#include "edit/gestures/text_placement.h"

#include "model/document_state.h"

#include <cmath>

namespace halvora {

PagePoint AddTextPosition(DocumentState& doc, int32_t pagenr, int32_t x, int32_t y, const SnapView& v, bool shift,
                          bool alt) {
    const double s = v.s();
    const double h = v.height;
    double bestx = 100, besty = 100;
    double keptx = 0, keptlower = 0;
    if (!shift) {
        for (ttext& t : doc.texte) {
            if (t.objtyp != kObjText) continue;
            t.highlighted = false;
            if (t.page != pagenr) continue;
            const double lower = t.yp - t.hoch - v.originy;
            const double cx = (t.xp - v.originx) * s;
            const double cy = h - lower * s;
            // Comparisons with values that are not numbers are false: such a record is never kept.
            if (std::fabs(y - cy) < besty) {
                besty = std::fabs(y - cy);
                keptlower = lower;
            }
            // The two axes are judged apart, so x and y may come from different records. A start
            // counts only when its lower edge lies within a tenth of v.height of the pointer.
            if (std::fabs(cy - y) < 0.1 * h && std::fabs(x - cx) < bestx) {
                bestx = std::fabs(x - cx);
                keptx = t.xp - v.originx;
            }
        }
    }
    PagePoint p{static_cast<float>(x / s + v.originx), static_cast<float>((h - 1 - y) / s + v.originy)};
    if (!alt) {
        const double reach = v.zoom * 7 / 100;
        if (bestx < reach) p.x = static_cast<float>(v.originx + keptx);
        if (besty < reach) p.y = static_cast<float>(v.originy + keptlower);
    }
    return p;
}

}  // namespace halvora
