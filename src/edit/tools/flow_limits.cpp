// The reflow limit lines of direct text editing. While a text is typed on the caret page (the
// view holds the keyboard focus), the pointer over a limit line shows the split cursor, a press
// grabs the line, the moves drag it and the release shows the page with its new limit. While
// typing, the other tools show no previews.
#include "edit/tools/page_gestures.h"

#include "edit/gestures/handle_zones.h"
#include "edit/gestures/pixel_rounding.h"
#include "model/text_marking_state.h"

namespace halvora {

namespace {

bool Vertical(FlowLimitHit h) { return h == FlowLimitHit::X || h == FlowLimitHit::X2; }

float& LimitOf(TextMarkingState& m, FlowLimitHit h) {
    switch (h) {
        case FlowLimitHit::X: return m.maxflowx;
        case FlowLimitHit::Y: return m.maxflowy;
        case FlowLimitHit::X2: return m.maxflowx2;
        default: return m.maxflowy2;
    }
}

}  // namespace

bool PageGestures::TypingDirectly() { return view_.HasKeyboardFocus() && view_.Marking().cursorpage >= 1; }

FlowLimitHit PageGestures::FlowLimitUnder(const PressValues& p) {
    TextMarkingState& m = view_.Marking();
    if (!TypingDirectly() || p.page != m.cursorpage) return FlowLimitHit::None;
    return FlowLimitAt(FlowLimits{m.maxflowx, m.maxflowy, m.maxflowx2, m.maxflowy2}, p.z, p.s, p.X, p.Y);
}

bool PageGestures::FlowLimitPress(const PressValues& p) {
    state.movingflowlimit = FlowLimitUnder(p);
    return state.movingflowlimit != FlowLimitHit::None;
}

bool PageGestures::FlowLimitMove(const PressValues& p) {
    GestureState& g = state;
    const FlowLimitHit moving = g.movingflowlimit;
    if (moving == FlowLimitHit::None) {
        if (const FlowLimitHit hover = FlowLimitUnder(p); hover != FlowLimitHit::None) {
            view_.SetCursorCode(Vertical(hover) ? cursor::kHSplit : cursor::kVSplit);
            return true;
        }
        // The tools' previews and hover stay off while text is typed on the page.
        return TypingDirectly();
    }
    // The limit in points from the page's left or top edge, shown as a double red line.
    const double k = p.k();
    float& limit = LimitOf(view_.Marking(), moving);
    limit = static_cast<float>((Vertical(moving) ? p.X : p.Y) * k);
    const int32_t v = RoundPixelOr(limit / k, 0), first = moving == FlowLimitHit::X2 ? v - 2 : v;
    g.flowlines.clear();
    for (const int32_t at : {first, first + 2}) {
        if (Vertical(moving)) {
            g.flowlines.push_back({PixelPoint{at, 0}, PixelPoint{at, p.H}});
        } else {
            g.flowlines.push_back({PixelPoint{0, at}, PixelPoint{p.W, at}});
        }
    }
    view_.SetCursorCode(Vertical(moving) ? cursor::kHSplit : cursor::kVSplit);
    view_.Repaint();
    return true;
}

bool PageGestures::FlowLimitRelease() {
    if (state.movingflowlimit == FlowLimitHit::None) return false;
    state.movingflowlimit = FlowLimitHit::None;
    state.flowlines.clear();
    // The page draws its limit lines itself: it is drawn again with the new one.
    view_.ContentChanged();
    return true;
}

}  // namespace halvora
