// Small geometry of the pointer gestures: the hit-test view of a press, the frame band of the
// selection rectangle, and whether a press hits a page object by the pointer tool's rules.
#pragma once

#include "edit/gestures/end_point_snap.h"
#include "edit/gestures/handle_zones.h"
#include "edit/gestures/selection_drag.h"
#include "edit/tools/page_gestures.h"
#include "model/page_object.h"

#include <cstdint>
#include <span>
#include <utility>
#include <vector>

namespace halvora {

class DocumentState;
struct ViewGeometry;

// The tool state and scale the handle hit tests read for a press.
HandleView HandleViewOf(DocumentState& doc, const PressValues& p, const ToolModel& tools);

// The scale and keys the end point snapping reads for a press.
SnapView SnapViewOf(const DocumentState& doc, const PressValues& p);
// The stroke the vector tools are drawing, which points also snap to; none between strokes.
std::span<const PixelPoint> StrokeInProgress(const GestureState& g);
// The press in points from the page box corner (x, y up), snapped to a path end point or to the
// stroke being drawn unless Ctrl is held.
std::pair<float, float> SnappedPress(const DocumentState& doc, const GestureState& g, const PressValues& p);

// In one of the four 11-pixel bands inside the edges of the rectangle.
bool InFrameBand(const TRect& r, int32_t x, int32_t y);

// A path can be hit unless it is a clipping path (hit only while clip paths can be selected); q
// and Q markers only then too.
bool PathMayBeHit(const ttext& t, bool clipsSelectable);

// Whether the press (page pixels) hits the record: text and pictures inside their quadrilateral,
// paths on their outline within one page pixel or, when filled (and borderlines is clear), inside
// their filled area. Refreshes the record's quadrilateral.
bool RecordHit(DocumentState& doc, ttext& t, const ViewGeometry& v, int32_t x, int32_t y, bool borderlines);

// Whether a press at (x, y) page pixels hits the annotation: text markups by their quadrilaterals,
// lines and vertex chains within half their width plus 4 or 5 pixels, the others by their box.
bool AnnotationHit(const HandleView& v, const TComment& c, double pixelsPerPoint, int32_t x, int32_t y);

// The selection drag as the press started it.
SelectionDrag DragOfPress(const GestureState& g);

// The screen rectangles of the page's text runs, the edges a moved selection snaps to.
std::vector<TRect> TextRectsOf(DocumentState& doc, int32_t page);

}  // namespace halvora
