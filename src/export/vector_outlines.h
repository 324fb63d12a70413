// Outline recognition: the boundary between drawing and paper pixels of a 1-bit picture as
// closed polylines around every black region, straightened within the deviation d.
//
// The boundary runs along pixel sides, and the centres of the pixels on both sides of it lie half
// a pixel away. A straight piece that passes a side's middle farther than that misplaces a pixel,
// so d is the width of the band the pieces keep to: each piece passes the middles of the sides it
// replaces closer than d / 2, and at the default of one pixel an outline fills back as the
// picture was. Vertices sit in the middles of the steps of slanted edges and where the lines
// fitted to neighbouring pieces meet (vector_boundary_points.h, vector_fitted_vertices.h).
#pragma once

#include "export/vector_types.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace halvora {

// Rows are worked in stripes of this many: edge pieces of one stripe are linked at once, and the
// open ends at stripe borders are joined afterwards.
inline constexpr int32_t kOutlineStripeRows = 100;

// A 1-bit picture in the working picture's layout: rows of bits, the leftmost pixel in the
// highest bit, drawing where the bit is clear. Read row by row, so that blank stretches are
// passed eight pixels at a time.
struct InkRows {
    const uint8_t* top = nullptr;  // the first row from the top
    std::ptrdiff_t stride = 0;     // bytes from one row to the one below it
    int32_t width = 0;
    int32_t height = 0;
    const uint8_t* Row(int32_t y) const { return top + static_cast<std::ptrdiff_t>(y) * stride; }
};

// Appends the polylines to plines: open ones first, then the closed ones in the order they
// closed. On cancel (sink.cancelled() at its polling points) the polylines linked so far are kept
// and true is returned.
bool RecogniseOutlines(const InkRows& picture, double d, RecognitionSink& sink, std::vector<VecPolyline>& plines);

// The same on a mask of width x height bytes, rows from the top, non-zero for drawing.
bool RecogniseOutlines(std::span<const uint8_t> mask, int32_t width, int32_t height, double d,
                       RecognitionSink& sink, std::vector<VecPolyline>& plines);

}  // namespace halvora
