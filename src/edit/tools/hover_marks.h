// What the page view marks under the pointer when no gesture is under way: the object a click of
// the current tool would take (the topmost path or picture, the earliest text run), and for the
// Pointer the text, picture or annotation under it (closed popups show nothing). The marks are
// quadrilaterals in page pixels; the object a tool takes is also flagged highlighted.
#pragma once

#include "edit/tools/page_gestures.h"

#include <vector>

namespace halvora {

struct HoverMarks {
    int32_t page = 0;
    std::vector<TTextMarkInt> quads;
};

// The quads of the page's highlighted objects.
HoverMarks HighlightedMarks(DocumentState& doc, int32_t page);
// The text tools: the earliest run under the pointer is highlighted; true when one is.
bool TextRunHover(DocumentState& doc, const PressValues& p);
// The Pointer: the topmost text or picture the filter takes, or else the annotation, under the
// pointer; nothing for the Selection tool.
HoverMarks PointerHoverMarks(DocumentState& doc, const PageGestures& gestures, const PressValues& p);

}  // namespace halvora
