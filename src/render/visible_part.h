// Painting only the part of a page that the page view shows (while the user types into a text,
// so that each key costs only the visible pixels).
#pragma once

#include "model/page_record.h"

#include <QRect>

#include <cstdint>

namespace halvora {

struct VisiblePart {
    TPageBox box;                    // the page box narrowed to the visible part
    int32_t pixfx = 0, pixfy = 0;    // page pixels cut beyond the edges x1 and y1
    int32_t width = 0, height = 0;   // pixels of the narrowed box
    int32_t divx = 0, divy = 0;      // offset of the part against the whole page (0 or negative)
};

// Narrows box to the rectangle visible (inclusive corners, pixels of the whole page picture as
// shown in rotation code state) at scale pixels per point.
VisiblePart ClipPageBoxToVisiblePart(const TPageBox& box, int32_t state, const QRect& visible, double scale);

// The narrowed part as a window in pixels of the upright page picture.
QRect UprightWindowOf(const VisiblePart& part);

}  // namespace halvora
