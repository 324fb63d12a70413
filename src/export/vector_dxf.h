// The vectoriser's DXF drawing: its fixed tables and one POLYLINE entity per recognised
// polyline, on layer "0", y turned upwards and scaled to DXF units.
#pragma once

#include "export/vector_types.h"

#include <cstdint>
#include <string>
#include <vector>

namespace halvora {

// DXF units per picture pixel: with a drawn scale, scaleOut per cent of its units per pixel;
// otherwise the picture's width becomes 10 units at 100 per cent.
double VectorDxfFactor(double scaleOutPercent, bool scaleSet, double scalezoom, int32_t pictureWidth);

// The whole file. Outlines are closed (group 70 = 1) and leave out their repeated last point;
// mid lines are written point for point.
std::string VectorDxfText(const std::vector<VecPolyline>& plines, bool midlines, double f, int32_t pictureHeight);

}  // namespace halvora
