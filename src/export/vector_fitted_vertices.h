// Vertex placement after straightening: each straight piece is laid along the line that fits the
// outline points it replaces best, and each vertex goes where the lines of its two pieces meet.
// Kept points are points of the outline itself, so a piece from one to the next runs along one
// side of the points between them; the fitted line runs through their middle, which keeps the
// pixel centres on both sides of a slanted or slightly bent edge where they belong.
#pragma once

#include "export/vector_types.h"

#include <cstddef>
#include <vector>

namespace halvora {

// The points of `line` at the indices `kept` (ascending, the first and the last point among
// them), each moved to where the least-squares lines of the points of the pieces before and
// after it meet, when that lies within `reach` of the point; a point where the lines meet
// farther away, or barely cross, stays. The ends of an open polyline stay; a closed one (first
// point equal to the last) stays closed.
VecPolyline FittedVertices(const VecPolyline& line, const std::vector<size_t>& kept, double reach);

}  // namespace halvora
