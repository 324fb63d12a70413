// Mid-line recognition: the drawing of a 1-bit picture thinned to curves one pixel wide, then
// traced into polylines that stay within the deviation d of the pixels they pass.
#pragma once

#include "export/vector_types.h"

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace halvora {

// Per neighbourhood code (bit 0 (-1,-1), 1 (0,-1), 2 (1,-1), 3 (-1,0), 4 (1,0), 5 (-1,1),
// 6 (0,1), 7 (1,1)): whether a pixel with those neighbours set can go without splitting them.
// A pixel with exactly one neighbour ends a stroke and stays.
const std::array<bool, 256>& RemovableCodes();

// Pixel states of the thinned picture.
enum class ThinPixel : uint8_t { Paper = 0, Drawing = 1, Kept = 2 };

// Thins the mask (non-zero drawing) in passes until a pass removes nothing; false when the sink
// cancelled before a pass (the picture is then thinned partly).
bool ThinDrawing(std::span<const uint8_t> mask, int32_t width, int32_t height, RecognitionSink& sink,
                 std::vector<ThinPixel>& thinned);

// Thinning and tracing; appends the polylines to plines. True when cancelled (the polylines
// traced so far are kept).
bool RecogniseMidLines(std::span<const uint8_t> mask, int32_t width, int32_t height, double d,
                       RecognitionSink& sink, std::vector<VecPolyline>& plines);

}  // namespace halvora
