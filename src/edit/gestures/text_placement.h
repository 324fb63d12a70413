// Where "Add text" puts new text for a press on the page: at the pointer, or on the start and
// baseline of a text line nearby, so that new lines line up with the page's text.
#pragma once

#include "edit/gestures/end_point_snap.h"

#include <cstdint>

namespace halvora {

class DocumentState;

struct PagePoint {
    float x = 0, y = 0;
};

// The position in page points (PDF user space) for a press at (x, y) page pixels on page pagenr
// of view v: snapped to the start x and the lower edge of the nearest text within 7 pixels at
// zoom 100 (scaling with the zoom). Shift considers no text (and leaves the highlight of the
// text objects alone, which is cleared otherwise); Alt keeps the pointer's position.
PagePoint AddTextPosition(DocumentState& doc, int32_t pagenr, int32_t x, int32_t y, const SnapView& v, bool shift,
                          bool alt);

}  // namespace halvora
