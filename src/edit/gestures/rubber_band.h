// The rubber band of the Pointer and Selection tools: on release it selects the page objects the
// band meets, or with "Selection needs to surround object" those wholly inside it, by the kinds
// the selection filter admits. Paths are taken by their lines crossing the band, by lying inside
// it, or (filled) by the band lying on their area.
#pragma once

#include "edit/gestures/press_mapping.h"

#include <cstdint>

namespace halvora {

class DocumentState;

// A band counts when the release lies more than 4 pixels from the press on either axis.
bool BandSelects(PixelPoint press, PixelPoint release);

// The band from press to release on page pagenr (1-based), in page pixels. Unless add (Shift or
// Ctrl held) the old selection is cleared first. Returns how many objects it selected, or -1 when
// the band is too small to count (nothing changes then). Objects whose coordinates are absurd or
// not finite are never taken.
int32_t RubberBandSelect(DocumentState& doc, int32_t pagenr, PixelPoint press, PixelPoint release, bool add);

}  // namespace halvora
