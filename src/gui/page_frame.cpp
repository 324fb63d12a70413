// Page frame, shadow and clean-up band.
#include "gui/page_frame.h"

#include <QPainter>

namespace halvora {

namespace {

// A line from a to b without its end point, as the frame's lines are measured.
void HLine(QPainter& p, int32_t x1, int32_t x2, int32_t y) {
    if (x2 > x1) p.drawLine(x1, y, x2 - 1, y);
}
void VLine(QPainter& p, int32_t x, int32_t y1, int32_t y2) {
    if (y2 > y1) p.drawLine(x, y1, x, y2 - 1);
}

}  // namespace

void DrawPageFrame(QPainter& p, int32_t x, int32_t y, int32_t w, int32_t h, const QColor& background) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(Qt::black, 0));
    HLine(p, x - 1, x + w, y - 1);
    VLine(p, x + w, y - 1, y + h);
    HLine(p, x, x + w + 1, y + h);
    VLine(p, x - 1, y, y + h + 1);
    for (int32_t i = 1; i <= 2; ++i) {
        VLine(p, x + w + i, y + 1, y + h + 3);
        HLine(p, x + 1, x + w + 2, y + h + i);
    }
    p.setPen(QPen(background, 0));
    for (int32_t i = 0; i < 4; ++i) {
        HLine(p, x - 5, x + w + 5, y - 5 + i);
        VLine(p, x - 5 + i, y - 5, y + h + 5);
    }
    for (int32_t j = 8; j <= 9; ++j) {
        HLine(p, x - 5, x + w + 5, y + h - 5 + j);
        VLine(p, x + w - 5 + j, y - 5, y + h + 5);
    }
    p.restore();
}

}  // namespace halvora
