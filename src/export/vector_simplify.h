// Straightening of recognised polylines: dropping the middle points of runs along one row or
// column, and replacing runs of points that stay within the deviation by one straight piece.
#pragma once

#include "export/vector_edge_links.h"
#include "export/vector_types.h"

#include <cstddef>
#include <vector>

namespace halvora {

// Signed distance of p from the line through a and b; 1000 when a equals b.
double LineDistance(VecPoint p, VecPoint a, VecPoint b);
inline double LineDistance(TPoint p, TPoint a, TPoint b) {
    return LineDistance(ToVecPoint(p), ToVecPoint(a), ToVecPoint(b));
}

// Walks from the last point down: whenever three points in a row share their x or their y, the
// middle one goes.
void DropStraightRuns(CornerPolyline& line);

// From each kept point on, the straight piece reaches as far as every point it passes lies
// closer than d to it; the points it passes go. Polylines of fewer than three points stay.
void SimplifyPolyline(VecPolyline& line, double d);
// The same choice as the indices of the points that stay, ascending.
std::vector<size_t> SimplifiedIndices(const VecPolyline& line, double d);

}  // namespace halvora
