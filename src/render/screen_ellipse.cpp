// The ellipse outline of the picture library's screen calls.
#include "render/screen_ellipse.h"

#include <algorithm>
#include <cstdlib>

namespace halvora {

void ScreenEllipse(QPainter& p, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    // A stroked box covers its size and one more pixel: the outline stays inside x1 .. x2 - 1.
    const int32_t w = std::abs(x2 - x1), h = std::abs(y2 - y1);
    if (w <= 1 || h <= 1) return;
    const QRect box(std::min(x1, x2), std::min(y1, y2), w - 1, h - 1);
    p.save();
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(box);
    p.restore();
}

}  // namespace halvora
