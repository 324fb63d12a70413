// The selection rectangle of the page view: the box of the selected objects' quadrilaterals with a
// margin, recomputed whenever the selection or the page's content changed.
#include "edit/tools/page_gestures.h"

#include "edit/objects/matrix_transformation.h"
#include "edit/objects/selection.h"
#include "model/document_state.h"

namespace halvora {

namespace {

// The frame stands this far outside the selected objects, so its handles do not cover them.
constexpr int32_t kFrameMargin = 10;

}  // namespace

void PageGestures::RefreshSelectionRect() {
    GestureState& g = state;
    const std::optional<ViewBox> box = CountSelected(doc_, SelectionPage(doc_)) > 0 ? SelectionBox(doc_) : std::nullopt;
    g.globalselected = box.has_value();
    if (!box) {
        g.inmoveselectedrotate = false;
        return;
    }
    g.globalrre = TRect{box->minx - kFrameMargin, box->miny - kFrameMargin, box->maxx + kFrameMargin,
                        box->maxy + kFrameMargin};
}

void PageGestures::SelectionChanged() {
    RefreshSelectionRect();
    view_.Repaint();
}

}  // namespace halvora
