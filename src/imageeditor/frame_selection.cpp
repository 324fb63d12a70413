// Committing selections into the mask: rectangles and ellipses, the lasso and the magic wand.
#include "imageeditor/image_frame.h"

#include "imageeditor/polygon_fill.h"
#include "platform/dib/dib_depth.h"
#include "platform/dib/dib_draw.h"
#include "platform/dib/dib_fill.h"
#include "platform/dib/dib_library.h"

#include <cstring>

namespace halvora {

namespace {

// The mark value of a selection gesture: Shift adds, Ctrl removes, neither replaces (the mask is
// cleared first).
uint32_t MarkValue(KeyState keys, dib& mask) {
    if (keys.shift) return 1;
    if (keys.ctrl) return 0;
    if (mask.poi) std::memset(mask.poi, 0, static_cast<size_t>(mask.bytew) * DibHeight(mask));
    return 1;
}

}  // namespace

void ImageFrame::CommitRectangleSelection(KeyState keys) {
    // The release point is exclusive.
    --PaintInfo.ax;
    --PaintInfo.ay;
    const int32_t x1 = ToPicture(PaintInfo.sx), y1 = ToPicture(PaintInfo.sy);
    const int32_t x2 = ToPicture(PaintInfo.ax), y2 = ToPicture(PaintInfo.ay);
    const uint32_t v = MarkValue(keys, seldib);
    if (settings.TypBox == 2 || settings.TypBox == 3)
        FilledEllipse(seldib, x1, y1, x2, y2, v);
    else
        recht_filled(seldib, x1, y1, x2, y2, v);
    UpdateSelddib();
}

void ImageFrame::CommitLasso(KeyState keys) {
    lasso.push_back({PaintInfo.ox, PaintInfo.oy});
    std::vector<TPoint> points;
    points.reserve(lasso.size());
    for (const TPoint& p : lasso) points.push_back({ToPicture(p.x), ToPicture(p.y)});
    ShiftState = keys;
    const uint32_t v = MarkValue(keys, seldib);
    FillPolygonEvenOdd(seldib, points, v);
    UpdateSelddib();
    lasso.clear();
    Notify(hooks.repaint);
}

void ImageFrame::MagicWandSelect(int32_t x, int32_t y) {
    const uint32_t v = MarkValue(ShiftState, seldib);
    dib filled = MakeDIBCopy(di);
    dib work;
    if (filled.poi != nullptr) newdib(work, DibWidth(di), DibHeight(di), 1);
    if (filled.poi == nullptr || work.poi == nullptr) {
        MemoryMessage();
        return;
    }
    const uint32_t fill = getpixel(filled, x, y) != 0 ? 0u : (Paletted() ? static_cast<uint32_t>(DibColorCount(di) - 1) : 0xFFFFFFu);
    filldib(filled, x, y, fill, 0, settings.TolEdit, seldib, false, work, kFillUniform, 0, nullptr);
    // The fill marks its area in the work picture; that area is the selection. (Comparing the
    // filled copy with the picture would miss area pixels that already had the fill colour.)
    const int32_t w = DibWidth(di), h = DibHeight(di);
    for (int32_t j = 0; j < h; ++j)
        for (int32_t i = 0; i < w; ++i)
            if (getpixel(work, i, j) == 1) setpixel(seldib, i, j, v);
    UpdateSelddib();
}

}  // namespace halvora
