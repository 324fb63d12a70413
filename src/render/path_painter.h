// Vector paths: a record's points as a QPainterPath, its pen (width, caps, joins, dashes), its
// fill and stroke, shading objects and pattern fills, and clipping paths.
#pragma once

#include "model/page_object.h"

#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QRect>

#include <optional>

namespace halvora {

struct ListContext;

// The record's points in page points; the fill rule from fill (2 even-odd, else winding).
QPainterPath RecordPath(const ttext& t, bool evenodd);

// The pen of a stroked record at scale z (pixels per point): width line width x z, one pixel for a
// width of 0 and for a dashed line thinner than a pixel; caps, joins and the dash pattern of its
// first segment.
QPen StrokePen(const ttext& t, double z, const QColor& colour);

// Strokes by filling the pen's outline: the raster engine's own line drawing cuts lines at the
// bitmap's edge, so a band of a page would not get the pixels of the whole page.
void StrokeAsFill(QPainter& p, const QPainterPath& path, QPen pen);

// The pixels of toDevice that painting path (t's own) can touch: its control points widened by a
// mitred stroke of its first segment's width and two pixels of smoothing; nothing for a shading
// object, which paints its whole clip. z is the scale in pixels per point.
std::optional<QRectF> PathDeviceBox(const ttext& t, const QPainterPath& path, const QTransform& toDevice, double z);

// The area the record's stroke covers when it is filled with a pattern, in page points, as
// PaintPathRecord fills it at scale z (pixels per point); a dash pattern too fine for the path
// gives its solid outline.
QPainterPath PatternStrokeArea(const ttext& t, double z);

// Paints a path record (fill, stroke, shading, pattern).
void PaintPathRecord(ListContext& c, ttext& t, int fillalpha, int strokealpha);

// The pixels a clipping path covers when it is one rectangle along the axes of the page, its
// edges snapped to the nearest pixel borders in toWhole's pixels (at least one pixel across);
// nothing for any other path.
std::optional<QRect> SnappedClipRect(const QPainterPath& path, const QTransform& toWhole);

// Intersects the list's clip with the record's path as a clip: mode 1 for W (nonzero winding), 2
// for W*, 0 for nothing.
void ApplyPathClip(ListContext& c, const ttext& t, uint8_t mode);

}  // namespace halvora
