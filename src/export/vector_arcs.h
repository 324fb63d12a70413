// Arc recognition on read-back polylines: runs of at least four vertices whose straight pieces
// stay close to one circular arc become their first vertex with a DXF bulge.
#pragma once

#include "export/vector_dxf_read.h"
#include "export/vector_types.h"

#include <cstdint>
#include <vector>

namespace halvora {

// The circle through a run's start, middle and end point, and the arc from start to end that
// passes the middle: angles in radians from winkel1 counter-clockwise to winkel2 (winkel2 -
// winkel1 is the arc's sweep), and the bulge of the piece from start to end (negative when the
// run turns clockwise). ok is false for collinear points.
struct CircleFit {
    double cx = 0, cy = 0, radius = 0;
    double winkel1 = 0, winkel2 = 0;
    double bulge = 0;
    bool ok = false;
};
CircleFit FitCircle(double x1, double y1, double x2, double y2, double x3, double y3);

struct ArcOptions {
    double deviation = 0.1;  // allowed distance from the arc, DXF units
    int32_t arcPoints = 100;  // points tested on the arc
    int32_t linePoints = 100;  // points tested on each straight piece
};

// Marks the arcs found in every polyline (writebulge on a run's first vertex, delit on its inner
// ones). False when the sink cancelled; the polylines done by then keep their arcs.
bool RecogniseArcs(std::vector<tpoly>& polys, const ArcOptions& options, RecognitionSink& sink);

}  // namespace halvora
