// The area tools of the graphics and text groups: a rectangle clicked corner by corner, whose
// paths or text runs are deleted (on the current page or on every page), moved by a third press
// and its drag, or changed through the change dialog. The paths an area takes are marked
// highlighted while the pointer moves, so the moves and changes find them.
#pragma once

#include "edit/objects/transform_writers.h"
#include "edit/tools/page_gestures.h"

#include <functional>
#include <optional>

namespace halvora {

// The clicked area: corners in page pixels (y down) and the third press of a move.
struct AreaState {
    int32_t picleftX = 0, pictopY = 0;
    int32_t picrightpixel = 0, picbottompixel = 0;
    int32_t dragtextstartx = 0, dragtextstarty = 0;
    int32_t pointerx = 0, pointery = 0;  // the pointer's last place
};

// The paths of page n whose drawn end points (no control points, no line width) lie in or meet
// the area, in page pixels with y from the page bottom, by the selection rule; marks them with
// deletethis or highlighted. Returns how many were taken.
int32_t MarkPathsInArea(DocumentState& doc, int32_t n, const TRect& area, bool surround, bool highlight);
// The text runs of page n whose rectangles (page pixels, y down) the area takes, marked deletethis.
int32_t MarkTextsInArea(DocumentState& doc, int32_t n, const TRect& area, bool surround);

// Runs edit on page n of the document made current, or on every page in turn: a page not
// interpreted before is interpreted for it and its records dropped afterwards, so a run over a
// long document stays linear in its pages. Returns how many pages edit changed.
int32_t EditPages(DocumentState& doc, bool allpages, const std::function<bool(int32_t)>& edit);

// Deletes the paths (graphics) or text runs in the area on page n, or on every page; pages that
// were not interpreted are interpreted for it and left as they were found, so the work is linear
// in the pages. Each changed page is one undo state. Returns the number of pages changed.
int32_t DeleteGraphicsArea(DocumentState& doc, const TRect& areaFromBottom, bool allpages);
int32_t DeleteTextArea(DocumentState& doc, const TRect& area, bool allpages);

class AreaTools {
public:
    AreaTools(DocumentState& doc, PageGestures& gestures, ToolView& view)
        : doc_(doc), gestures_(gestures), view_(view) {}

    // "Change area": the dialog's values, nullopt on Cancel.
    std::function<std::optional<GraphicsChange>()> askChange;

    void GraphicsClick(const PressValues& p);
    void TextClick(const PressValues& p);
    // The releases of "Change area" after its second press and of the moves after their third.
    bool Release(const PressValues& p);
    // The area follows the pointer; the graphics tools mark the paths it takes.
    void Move(const PressValues& p);
    void Cancel();

    const AreaState& area() const { return a_; }

private:
    bool FirstOrThirdPress(const PressValues& p);
    TRect Area() const;

    DocumentState& doc_;
    PageGestures& gestures_;
    ToolView& view_;
    AreaState a_;
};

}  // namespace halvora
