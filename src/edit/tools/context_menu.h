// Which context menu a right press on the page view opens, and on which object: the measure
// menu, the annotation menu, the menu of the object selection, of a path's vertex, of one
// picture, text run or path, or of empty space. The hit tests select the annotation or record the
// object the menu's commands act on; the window pops the menu up.
#pragma once

#include "edit/tools/page_gestures.h"

#include <cstdint>

namespace halvora {

enum class ContextMenuKind : uint8_t {
    None,        // nothing opens (a gesture ends at the release)
    ColourPicked,// the colour picker took the fill colour
    Cancelled,   // a shape or area waiting for its next press was dropped
    Measure,
    Annotation,
    Objects,
    Vertex,
    Picture,
    Text,
    Vector,
    NoObject,
};

struct ContextMenuChoice {
    ContextMenuKind kind = ContextMenuKind::None;
    int32_t popupobjnr = -1;  // 0-based index in the object list of the picture, text or path
    int32_t popupx = 0, popupy = 0, popuppaintbox1height = 0;  // the press for the empty-space menu
};

// Runs the hit tests of a right press in their order. Annotations it hits become selected; a
// vertex hit sets LineObj and the path's linenr.
ContextMenuChoice ChooseContextMenu(DocumentState& doc, PageGestures& gestures, ToolView& view, const PressValues& p);

}  // namespace halvora
