// Where annotation geometry lands on the page picture: record inches (x from the page's own
// origin, y down from the page box's top) to pixels of the whole page at the painting's
// resolution and zoom. Painters draw in these pixels through the bitmap's start transform.
#pragma once

#include "model/page_object.h"
#include "render/bitmap_part.h"

#include <QBrush>
#include <QPen>
#include <QPainter>
#include <QRect>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace halvora {

struct TComment;

struct AnnotationView {
    double dpi = 96;
    double zoom = 100;
    double left = 0;  // the page box's left edge, points

    double Scale() const { return dpi / 72.0 * zoom / 100.0; }  // pixels per point
    double Xf(double x) const { return (x - left / 72.0) * dpi * zoom / 100.0; }
    double Yf(double y) const { return y * dpi * zoom / 100.0; }
    static int32_t Round(double v) {
        const double r = std::nearbyint(v);  // halves to even
        return std::isfinite(r) ? static_cast<int32_t>(std::clamp(r, -1e9, 1e9)) : 0;
    }
    static int32_t Trunc(double v) {
        return std::isfinite(v) ? static_cast<int32_t>(std::clamp(std::trunc(v), -1e9, 1e9)) : 0;
    }
    int32_t X(double x) const { return Round(Xf(x)); }
    int32_t Y(double y) const { return Round(Yf(y)); }
    // A width in points as whole pixels, cut towards zero.
    int32_t Pixels(double points) const { return Trunc(dpi * points / 72.0 * zoom / 100.0); }
    // The record's rectangle as edges: QRect(QPoint(left, top), QPoint(right, bottom)).
    QRect Box(const TComment& c) const;
};

// GDI rectangles by their edges, right and bottom left out: the fill covers [l, r) x [t, b) and
// the outline runs on its outermost pixels.
void FillBox(QPainter& p, const QRect& edges, const QBrush& brush);
void OutlineBox(QPainter& p, const QRect& edges, const QPen& pen);

}  // namespace halvora
