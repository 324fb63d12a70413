// The two linking steps of outline recognition: unit edge pieces of one stripe into polylines,
// and the open polylines of all stripes into longer ones where their ends meet. Both find
// neighbours through an index of end points instead of scanning the lists.
#pragma once

#include "export/vector_types.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace halvora {

// A polyline through pixel corners, as linking makes it.
using CornerPolyline = std::vector<TPoint>;

// A unit piece between two pixel corners, in the column of its pixel.
struct EdgePiece {
    TPoint a, b;
    int32_t column = 0;
};

// Links the pieces (made row by row, left to right) of a stripe whose corners lie in rows
// top ... bottom and columns 0 ... width. Each polyline starts with the last piece of the
// leftmost column that has one, grows at its end while a piece touches its last point and then
// at its front. Appends to out; false when the sink cancelled (what was linked is kept).
// cornerHeads is working memory kept from stripe to stripe (empty at first; all -1 after a call).
bool LinkEdgePieces(const std::vector<EdgePiece>& pieces, int32_t width, int32_t top, int32_t bottom,
                    RecognitionSink& sink, std::vector<CornerPolyline>& out, std::vector<int32_t>& cornerHeads);

// Joins polylines of lines whose ends meet, taking the earliest pairs first: the first polyline
// that meets another takes the earliest one it meets (first with first: the other one reversed
// goes in front, first with last: in front, last with first: behind, last with last: reversed
// behind; the meeting point stays twice) and goes on while it meets any. Only polylines from
// index `fresh` on, and those meeting them, can meet. Joined-away polylines are removed. False
// when the sink cancelled.
bool JoinPolylines(std::vector<CornerPolyline>& lines, size_t fresh, RecognitionSink& sink);

}  // namespace halvora
