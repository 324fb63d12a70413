// What a painting of one object list needs to place page points on pixels: the resolution
// (pixels per inch), the zoom, the page's size in pixels, the object origin in points and the
// pixel offsets of a partly painted page.
#pragma once

#include <QPointF>
#include <QTransform>

#include <cstdint>

namespace halvora {

struct RenderContext {
    double dpi = 96;    // horizontal pixels per inch of the output device
    double zoom = 100;  // percent
    int32_t width = 0, height = 0;  // the page in pixels
    float opfx = 0, opfy = 0;       // object origin in points (the page box's lower-left corner)
    int32_t pixfx = 0, pixfy = 0;   // pixel offsets of a partly painted page

    double Scale() const { return dpi / 72.0 * zoom / 100.0; }

    // Page points to logical pixels: x to the right, y down from the page's top edge.
    QTransform PageToPixel() const {
        const double z = Scale();
        return QTransform(z, 0, 0, -z, -opfx * z - pixfx, height + pixfy + opfy * z);
    }
    QPointF Map(double x, double y) const { return PageToPixel().map(QPointF(x, y)); }
};

}  // namespace halvora
