// Mouse presses, moves and releases in paint-box pixels, dispatched by the tool.
#include "imageeditor/image_frame.h"

#include "platform/dib/dib_library.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace halvora {

// A picture position counts as selected when its mask pixel is 1, the value that
// CommitRectangleSelection, CommitLasso and MagicWandSelect write unless Ctrl is held.
bool ImageFrame::OverSelection(int32_t x, int32_t y) const { return getpixel(seldib, x, y) == 1; }

// Start, previous and current points all begin at the press, so a stroke that gets no move still
// has defined ends. The caller sets PaintZeug itself, since MouseMove and MouseUp dispatch by it
// as soon as inPaint is true.
void ImageFrame::StartStroke(int32_t X, int32_t Y) {
    inPaint = true;
    PaintInfo.sx = PaintInfo.ox = PaintInfo.ax = X;
    PaintInfo.sy = PaintInfo.oy = PaintInfo.ay = Y;
    Capture = true;
}

// The undo level comes first because both outcomes change the selection: a right press removes it,
// any other button starts dragging it.
void ImageFrame::PressOnSelection(MouseButton button, int32_t X, int32_t Y) {
    SaveForUndo();
    if (button == MouseButton::Right) {
        FinishDraging();
        SelectNone();
        Notify(hooks.repaint);
        return;
    }
    StartSelectionDrag(X, Y);
}

void ImageFrame::MouseDown(MouseButton button, KeyState keys, int32_t X, int32_t Y) {
    // MagicWandSelect takes no keys argument and reads ShiftState instead, so this has to be set
    // before the tool is dispatched.
    ShiftState = keys;
    paintcolor = button == MouseButton::Left ? col1 : col2;
    paint2color = button == MouseButton::Left ? col2 : col1;
    const int32_t x = ToPicture(X), y = ToPicture(Y);
    const bool over = OverSelection(x, y);
    const bool modifier = keys.shift || keys.ctrl;
    // While a picture is being placed, inPaint stays true between clicks, because MouseUp returns
    // early for that mode. The next press of any button therefore sets the picture down, whatever
    // tool is active.
    if (PaintZeug == kPaintPlacePicture && inPaint) {
        DropFloatingSelection(X, Y);
        return;
    }
    switch (settings.tool) {
        case FrameTool::Zoom:
            if (button == MouseButton::Left) ZoomInAt(X, Y);
            if (button == MouseButton::Right) ZoomOutAt(X, Y);
            break;
        case FrameTool::Hand:
            SaveForUndo();
            if (selaktiv && over) {
                StartSelectionDrag(X, Y);
            } else {
                PaintZeug = kPaintHand;
                StartStroke(X, Y);
            }
            break;
        case FrameTool::Select:
            // A press inside the selection moves it. With Shift or Ctrl held the same press starts
            // a new gesture instead, otherwise nothing could be added to or removed from an area
            // already selected.
            if (!over || modifier) {
                SaveForUndo();
                FinishDraging();
                PaintZeug = kPaintSelect;
                StartStroke(X, Y);
            } else {
                PressOnSelection(button, X, Y);
            }
            break;
        case FrameTool::Magic:
            if (!over || modifier) {
                SaveForUndo();
                FinishDraging();
                MagicWandSelect(x, y);
                Notify(hooks.repaint);
            } else {
                PressOnSelection(button, X, Y);
            }
            break;
        case FrameTool::FreeSel:
            if (over && !modifier) {
                PressOnSelection(button, X, Y);
            } else {
                SaveForUndo();
                FinishDraging();
                PaintZeug = kPaintLasso;
                // The press point is not stored here. It stays in PaintInfo.ox and oy, which lasso
                // moves leave alone, and CommitLasso appends it as the last corner.
                lasso.clear();
                StartStroke(X, Y);
            }
            break;
        default: PressTool(button, keys, X, Y); break;
    }
    // Paints at once, so that a click without any movement leaves a mark too.
    if (PaintZeug == kPaintBrush) {
        PaintInfo.ax = X;
        PaintInfo.ay = Y;
        BrushStroke(X, Y);
    }
}

void ImageFrame::MouseMove(KeyState keys, int32_t X, int32_t Y) {
    (void)keys;
    if (!inPaint) return;
    PaintInfo.ax = X;
    PaintInfo.ay = Y;
    switch (PaintZeug) {
        case kPaintBrush: BrushStroke(X, Y); break;
        case kPaintLasso:
            lasso.push_back({std::clamp(X, 0, std::max(0, PaintBoxWidth() - 1)),
                             std::clamp(Y, 0, std::max(0, PaintBoxHeight() - 1))});
            break;
        case kPaintHand: HandScroll(X, Y); break;
        case kPaintDragSelection:
        case kPaintPlacePicture: MoveFloatingSelection(X, Y); break;
        default:
            if ((PaintZeug == kPaintShape || PaintZeug == kPaintSelect) && (settings.TypBox == 1 || settings.TypBox == 3)) {
                // Squares and circles: the shorter side decides.
                const int32_t dx = std::abs(PaintInfo.ax - PaintInfo.sx), dy = std::abs(PaintInfo.ay - PaintInfo.sy);
                // The longer side is cut to the shorter one and keeps its direction. Pressing at
                // (50, 50) and moving to (80, 10) gives dx 30 and dy 40, so ay becomes 50 - 30 =
                // 20.
                if (dx < dy)
                    PaintInfo.ay = PaintInfo.sy + (PaintInfo.ay >= PaintInfo.sy ? dx : -dx);
                else
                    PaintInfo.ax = PaintInfo.sx + (PaintInfo.ax >= PaintInfo.sx ? dy : -dy);
            }
            if (PaintZeug == kPaintSelect) {
                // The limit is the width itself, not width - 1, because CommitRectangleSelection
                // subtracts one from the end point: in a box 100 wide, ax stops at 100 and is
                // committed as 99.
                PaintInfo.ax = std::min(PaintInfo.ax, PaintBoxWidth());
                PaintInfo.ay = std::min(PaintInfo.ay, PaintBoxHeight());
            }
            // The rubber band's end.
            PaintInfo.ox = PaintInfo.ax;
            PaintInfo.oy = PaintInfo.ay;
            break;
    }
}

void ImageFrame::MouseUp(MouseButton button, KeyState keys, int32_t X, int32_t Y) {
    (void)button;
    if (!inPaint || PaintZeug == kPaintPlacePicture) return;
    inPaint = false;
    Capture = false;
    switch (PaintZeug) {
        case kPaintDragSelection: DropFloatingSelection(X, Y); break;
        case kPaintHand: HandScroll(X, Y); break;
        case kPaintLasso:
            CommitLasso(keys);
            PaintZeug = kPaintNone;
            break;
        case kPaintBrush:
            EndBrushStroke(X, Y);
            // Without this reset, a later press with a tool that leaves PaintZeug alone, such as
            // Zoom, would reach the brush test at the end of MouseDown and paint.
            PaintZeug = kPaintNone;
            break;
        default:
            // The selection or shape ends at the point the last MouseMove stored, not at X, Y, so
            // the squaring and the limits applied there still hold.
            ShiftState = keys;
            if (PaintZeug == kPaintSelect)
                CommitRectangleSelection(keys);
            else
                CommitShape();
            Notify(hooks.repaint);
            PaintZeug = kPaintNone;
            break;
    }
}

}  // namespace halvora
