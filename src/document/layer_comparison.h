// Comparing the text layer of a scanned page (its invisible text) with its picture layer: two
// renderings with the view options switched, combined pixel by pixel in one of three modes.
#pragma once

#include "platform/dib/dib.h"

#include <cstdint>
#include <functional>
#include <optional>

namespace halvora {

class DocumentState;

// Mode 1 "difference", 0 "both layers at a different position" (the default), 2 "difference and
// the text layer at a different position". The X displacement moves the text layer by rows, the
// Y displacement by columns; mode 1 uses none.
struct LayerComparison {
    int32_t mode = 0;
    int32_t displacex = 5, displacey = 5;
};

int32_t ClampTo255(int32_t a);

// Combines the text layer t with the picture layer g into t (both 24-bit, rows from the bottom).
// Text pixels displaced from beyond either picture's edge count as white. Nothing happens when
// g is not a 24-bit picture.
void CombineLayers(dib& t, const dib& g, const LayerComparison& how);

// Renders the current page as text layer (pictures hidden, invisible text shown) and as picture
// layer (pictures shown, invisible text hidden) through `render` and combines them. The two view
// options are restored on every path. Nothing when the text layer renders no picture.
using LayerRenderer = std::function<bool(DocumentState& doc, dib& out)>;
std::optional<dib> CompareLayers(DocumentState& doc, const LayerComparison& how, const LayerRenderer& render);

}  // namespace halvora
