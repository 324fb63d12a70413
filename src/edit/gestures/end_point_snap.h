// Points placed by the drawing tools snap to the end points of the page's paths and to the points
// of the stroke being drawn, five screen pixels around; while drawing, the end points within 15
// pixels are marked. Ctrl switches both off. The points are page points from the lower-left
// corner of the page box.
#pragma once

#include "edit/gestures/press_mapping.h"

#include <cstdint>
#include <span>
#include <vector>

namespace halvora {

class DocumentState;

struct SnapView {
    double zoom = 100;
    int32_t dpi = 96;
    float originx = 0, originy = 0;  // the page box's lower-left corner, points
    int32_t height = 0;              // the page's height in page pixels (for markers)
    bool ctrl = false;
    bool showvertices = false;       // "Show vertex points for vector objects"
    // Screen pixels per point.
    double s() const { return zoom / 100.0 * dpi / 72.0; }
};

// Snaps (xx, yy) on page pagenr to the first path end or start point within 5 pixels on both
// axes (paths only while vertices are shown), else to the first point of the stroke being drawn
// (brush: page pixels, y counted from the page's bottom). Returns whether it snapped.
bool SnapToEndpoints(const DocumentState& doc, int32_t pagenr, std::span<const PixelPoint> brush, const SnapView& v,
                     float& xx, float& yy);

// The page pixels at which to mark the end points within 15 pixels of (xx, yy).
std::vector<PixelPoint> ShowEndpoints(const DocumentState& doc, int32_t pagenr, std::span<const PixelPoint> brush,
                                      const SnapView& v, float xx, float yy);

}  // namespace halvora
