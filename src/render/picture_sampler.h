// Pictures drawn through their placement by sampling every pixel on the whole page's grid, so
// that a band of a large page gets exactly the pixels of the whole bitmap: the raster engine's
// own image transforms step in fixed point from the edge of the device they draw on.
#pragma once

#include <QImage>
#include <QPainter>
#include <QPoint>
#include <QSize>
#include <QTransform>

namespace halvora {

// The size a picture is averaged down to before toWhole shrinks it below half: each side at
// most its own, at least one pixel. Equal to size when nothing shrinks that much.
QSize ShrunkSize(QSize size, const QTransform& toWhole);

// Draws image (premultiplied, top row first) on p, whose device holds the whole page's pixels
// from start on. toWhole maps image pixels onto whole-page pixels. A pixel whose centre falls
// on the picture takes its sample there, bilinear when smooth, else the nearest pixel; others
// stay as they are. The painter's clip, opacity and composition mode apply.
void DrawPlacedImage(QPainter& p, const QImage& image, const QTransform& toWhole, QPoint start, bool smooth);

}  // namespace halvora
