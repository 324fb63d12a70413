// The frame and drop shadow drawn around a page in the page view, and the band around them
// cleared to the view's background so that a larger frame drawn earlier leaves no trace.
#pragma once

#include <QColor>

#include <cstdint>

class QPainter;

namespace halvora {

// (x, y): the page's top-left pixel; w x h: its size as shown.
void DrawPageFrame(QPainter& p, int32_t x, int32_t y, int32_t w, int32_t h, const QColor& background);

}  // namespace halvora
