/*
 * Compares a point with path ends and brush points at the view's scale. Both public functions
 * share the guard on Ctrl and scale and the walk in ForEachPathPoint; the snap ends the walk at
 * its first hit, while the marking visitor returns false to collect every hit.
 */
#include "edit/gestures/end_point_snap.h"

#include "edit/gestures/pixel_rounding.h"
#include "model/document_state.h"

#include <cmath>

namespace halvora {

namespace {

// Within tolerance pixels on both axes; values that are not finite never are.
bool Within(double ax, double ay, double bx, double by, double s, double tolerance) {
    // The zone is a square, not a circle. At zoom 100 and 96 dpi s is 4/3, so 5 pixels are 3.75
    // points each way; the 1e-6 keeps a point exactly on the border inside despite rounding.
    return std::fabs(ax - bx) * s <= tolerance + 1e-6 && std::fabs(ay - by) * s <= tolerance + 1e-6;
}

// Calls visit(x, y) with every end and start point of the drawn elements of the page's paths, in
// order, relative to the page box corner, until it returns true.
template <typename Visit>
bool ForEachPathPoint(const DocumentState& doc, int32_t pagenr, const SnapView& v, Visit visit) {
    for (const ttext& t : doc.texte) {
        if (t.page != pagenr || t.objtyp != kObjPath || IsStateMarker(t)) continue;
        for (size_t i = 0; i < t.path.size(); ++i) {
            const TPathPoint& p = t.path[i];
            if (!p.draws) continue;
            if (visit(p.endx - v.originx, p.endy - v.originy)) return true;
            const TPathXY s = SegmentStart(t.path, i);
            if (visit(s.x - v.originx, s.y - v.originy)) return true;
        }
    }
    return false;
}

}  // namespace

bool SnapToEndpoints(const DocumentState& doc, int32_t pagenr, std::span<const PixelPoint> brush, const SnapView& v,
                     float& xx, float& yy) {
    const double s = v.s();
    // Written as !(s > 0) so that NaN is turned away too; a zero scale would break the divisions
    // by s below.
    if (v.ctrl || !(s > 0) || !std::isfinite(s)) return false;
    const auto take = [&](double x, double y) {
        if (!Within(x, y, xx, yy, s, 5)) return false;
        // The target changes on a hit only, so every candidate before it is measured from the
        // unsnapped point.
        xx = static_cast<float>(x);
        yy = static_cast<float>(y);
        return true;
    };
    if (v.showvertices && ForEachPathPoint(doc, pagenr, v, take)) return true;
    for (const PixelPoint& p : brush) {
        if (take(p.x / s, p.y / s)) return true;
    }
    return false;
}

std::vector<PixelPoint> ShowEndpoints(const DocumentState& doc, int32_t pagenr, std::span<const PixelPoint> brush,
                                      const SnapView& v, float xx, float yy) {
    std::vector<PixelPoint> marks;
    const double s = v.s();
    if (v.ctrl || !(s > 0) || !std::isfinite(s)) return marks;
    ForEachPathPoint(doc, pagenr, v, [&](double x, double y) {
        if (Within(x, y, xx, yy, s, 15)) {
            const auto px = RoundPixel(s * x), py = RoundPixel(s * y);
            if (px && py) marks.push_back({*px, v.height - *py});
        }
        return false;
    });
    for (const PixelPoint& p : brush) {
        // Brush rows count from 0 at the bottom, markers from the top: at height 800, row 0
        // becomes 799.
        if (Within(p.x / s, p.y / s, xx, yy, s, 15)) marks.push_back({p.x, v.height - p.y - 1});
    }
    return marks;
}

}  // namespace halvora
