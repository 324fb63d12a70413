// Where an outline's vertices sit on the pixel boundary. A polyline through whole-pixel corners
// fills back exactly, but a straight piece between two corners of a staircase cuts through the
// pixels along a slanted edge. Moving the steps' vertices to the middles of their pixel sides
// puts the points of a slanted edge on its straight course, and still fills back exactly: a cut
// of half a pixel along both sides of a corner passes no pixel centre.
#pragma once

#include "export/vector_edge_links.h"
#include "export/vector_types.h"

namespace halvora {

// The outline through the corners `line` (axis-parallel pieces, closed when its first point is
// also its last) with every corner that is a step cut: a corner next to a piece one pixel long
// becomes the two points half a pixel from it along both pieces (one point where a one-pixel
// piece is cut at both ends). Corners between two longer pieces, such as a rectangle's, stay.
// Repeated points and points on the straight way between their neighbours go first; an open
// polyline keeps its ends.
VecPolyline StepMiddles(const CornerPolyline& line);

}  // namespace halvora
