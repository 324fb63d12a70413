// The one resampling routine of the picture tools, the scanned-page editor and the writers'
// shrinking: nearest pixel in 10-bit fixed point at every depth, bilinear for enlarged true-colour
// pictures. Callers differ only in the rules below.
#pragma once

#include "platform/dib/dib.h"

#include <cstdint>

namespace halvora {

struct ResizeRules {
    // 1-bit rows are picked as the single-pixel calls count them (from the top); otherwise in
    // storage order like the other depths.
    bool oneBitRowsFromTop = true;
    // Sizes below 1 become 1; otherwise they give no picture.
    bool zeroToOne = false;
};

// A new picture of breit x hoch in the source's depth and palette. Steps sx = w * 1024 / breit,
// sy = h * 1024 / hoch; target pixel (x, r) takes source (x * sx >> 10, r * sy >> 10). With interpol,
// a 24-bit picture enlarged in both directions is interpolated with weights up to 1023 (so white
// comes out 253). Depths other than 1, 4, 8 and 24 give a blank picture. Empty when the picture
// cannot be made or the size is below 1 (without zeroToOne).
dib ResizePicture(const dib& source, int32_t breit, int32_t hoch, bool interpol, ResizeRules rules = {});

}  // namespace halvora
