// Small geometry of the pointer gestures: the hit-test view of a press, the frame band of the
// selection rectangle, and whether a press hits a page object by the pointer tool's rules.
#pragma once

#include "edit/gestures/handle_zones.h"
#include "edit/gestures/selection_drag.h"
#include "edit/tools/page_gestures.h"
#include "pdf/content/page_object.h"

#include <cstdint>
#include <vector>

namespace halvora {

class DocumentState;
struct PageView;

// The tool state and scale the handle hit tests read for a press.
HandleView HandleViewOf(DocumentState& doc, const PressValues& p, const ToolModel& tools);

// In one of the four 11-pixel bands inside the edges of the rectangle.
bool InFrameBand(const TRect& r, int32_t x, int32_t y);

// A path can be hit unless it is a clipping path (hit only while clip paths can be selected); q
// and Q markers only then too.
bool PathMayBeHit(const ttext& t, bool clipsSelectable);

// Whether the press (page pixels) hits the record: text and pictures inside their quadrilateral,
// paths on their outline within one page pixel or, when filled (and borderlines is clear), inside
// their filled area. Refreshes the record's quadrilateral.
bool RecordHit(DocumentState& doc, ttext& t, const PageView& v, int32_t x, int32_t y, bool borderlines);

// The selection drag as the press started it.
SelectionDrag DragOfPress(const GestureState& g);

// The screen rectangles of the page's text runs, the edges a moved selection snaps to.
std::vector<TRect> TextRectsOf(DocumentState& doc, int32_t page);

}  // namespace halvora
