// The painting tools' presses, brush strokes and the committing of lines and shapes.
#include "imageeditor/image_frame.h"

#include "imageeditor/painting_tools.h"
#include "platform/dib/dib_library.h"

namespace halvora {

void ImageFrame::PressTool(MouseButton button, KeyState keys, int32_t X, int32_t Y) {
    PressPaintingTool(*this, button, keys, X, Y);
}

// Draws one segment in picture pixels and makes its end the start of the next, so successive moves
// join into an unbroken line even when the mouse skips pixels.
void ImageFrame::BrushStroke(int32_t X, int32_t Y) {
    BrushLine(*this, ToPicture(PaintInfo.sx), ToPicture(PaintInfo.sy), ToPicture(X), ToPicture(Y), paintcolor);
    PaintInfo.sx = X;
    PaintInfo.sy = Y;
    Notify(hooks.repaint);
}

void ImageFrame::EndBrushStroke(int32_t X, int32_t Y) {
    BrushLine(*this, ToPicture(PaintInfo.sx), ToPicture(PaintInfo.sy), ToPicture(PaintInfo.ax), ToPicture(PaintInfo.ay),
              paintcolor);
    PaintInfo.sx = X;
    PaintInfo.sy = Y;
    Notify(hooks.repaint);
    // These three modes last for one stroke; the next one starts without them.
    Replace = CloneNow = Retouch = false;
}

void ImageFrame::CommitShape() { CommitLineOrShape(*this); }

}  // namespace halvora
