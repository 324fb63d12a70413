// Outline recognition: the boundary between drawing and paper pixels of a 1-bit picture as
// polylines through pixel corners, closed around every black region, straightened within the
// deviation d.
#pragma once

#include "export/vector_types.h"

#include <cstdint>
#include <span>
#include <vector>

namespace halvora {

// Rows are worked in stripes of this many: edge pieces of one stripe are linked at once, and the
// open ends at stripe borders are joined afterwards.
inline constexpr int32_t kOutlineStripeRows = 100;

// mask: width x height bytes, rows from the top, non-zero for drawing. Appends the polylines to
// plines: open ones first, then the closed ones in the order they closed. On cancel
// (sink.cancelled() at its polling points) the polylines linked so far are kept and true is
// returned.
bool RecogniseOutlines(std::span<const uint8_t> mask, int32_t width, int32_t height, double d,
                       RecognitionSink& sink, std::vector<VecPolyline>& plines);

}  // namespace halvora
