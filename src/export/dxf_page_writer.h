// Writes the path and text objects of a page as DXF entities: each path becomes POLYLINE
// entities with their VERTEX entities, starting a new polyline only where a move breaks the
// line; curves become straight pieces or arcs; texts become TEXT entities or glyph outlines.
#pragma once

#include "model/dxf_options.h"
#include "export/dxf_output.h"
#include "model/page_object.h"

#include <cstdint>
#include <string>

namespace halvora {

struct DxfPoint {
    float x = 0, y = 0;
};

// One coordinate of the cubic Bezier point at t, computed in extended precision.
float BezierPoint(float p0, float p1, float p2, float p3, long double t);

class DxfPageWriter {
public:
    DxfPageWriter(DxfOutput& out, const DxfExportOptions& options) : out_(out), options_(options) {}

    // A path record that is not a clip or q/Q marker.
    void WritePathObject(const ttext& t);
    // A text record whose Unicode text is given.
    // advance: where along the text's base line (in text space, as the run's matrix scales it)
    // the written words start, for a run that is written as several entities.
    void WriteTextObject(const ttext& t, std::u16string_view unicode, double advance = 0);

    // The parts below are the building blocks, open for tests.
    void OpenPolyline(uint32_t colour);
    void PolylineMoveTo(float x, float y);
    // A curve element starting at start.
    void WriteCurveElement(const TPathPoint& e, TPathXY start);
    bool ArcThroughPoints(DxfPoint a, DxfPoint m, DxfPoint c);
    bool WriteArcVertices(DxfPoint p1, DxfPoint p2, DxfPoint p3);
    // Starts a path object of the given colour (the writer state of one object).
    void BeginObject(uint32_t colour);
    // Ends the running polyline, if any.
    void EndObject();

private:
    void WriteElements(const ttext& t);

    DxfOutput& out_;
    const DxfExportOptions& options_;
    uint32_t colour_ = 0;
    bool polylineOpen_ = false;
    bool vertexWritten_ = false;
    bool firstPointPending_ = true;
    // Not reset between objects: both start at 0, 0 for the export.
    DxfPoint subpathStart_;
    DxfPoint last_;
};

}  // namespace halvora
