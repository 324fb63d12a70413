// The circle through three integer points, for the arc recognition of pictures and drawings.
#pragma once

#include "foundation/point.h"

namespace halvora {

void SwapPoints(TPoint& a, TPoint& b);

// Intersects the perpendicular bisectors of two chords, in single precision. False for
// degenerate input, and also for some valid triangles such as (0,0), (10,0), (0,10): the point
// exchange that avoids a vertical first chord can create one. On False `centre` is unchanged.
bool CircleCenterFrom3Points(TPoint p1, TPoint p2, TPoint p3, TPoint& centre);

// The circumradius by Heron's formula, in single precision; 0 when the points enclose no area.
float CircleRadiusFrom3Points(TPoint p1, TPoint p2, TPoint p3);

}  // namespace halvora
