// The previews of the creation tools while their points are placed: the vector shapes of the
// graphics tools (lines, arrows, curves, rectangles, squares, circles, ellipses, tables,
// dimensions), brush strokes, polylines and polygons, and the annotation gestures (pencil,
// polyline, polygon, cloud, marker, rectangle, ellipse, line, arrow). Everything is in page
// pixels of one page; the window draws the paths anti-aliased over the unchanged page pictures.
#pragma once

#include "edit/gestures/press_mapping.h"
#include "edit/tools/tool_model.h"
#include "edit/tools/vector_tools.h"

#include <QBrush>
#include <QColor>
#include <QImage>
#include <QLineF>
#include <QPainterPath>
#include <QPen>
#include <QPolygon>
#include <QRect>
#include <QString>

#include <array>
#include <optional>
#include <cstdint>
#include <span>
#include <vector>

namespace halvora {

struct GestureState;

struct PreviewPath {
    QPainterPath path;
    QPen pen = QPen(Qt::NoPen);
    QBrush brush = QBrush(Qt::NoBrush);
    bool strokeFirst = false;  // the annotation boxes draw their outline, then fill over it
};

// A text written on the preview: top-left at `at`, turned by angle degrees counter-clockwise.
struct PreviewText {
    QPointF at;
    double angle = 0;
    int32_t pixels = 12;  // the font's height
    QString face;
    QColor colour;
    QString text;
};

// A picture drawn into a rectangle of the page (a stamp that follows the pointer).
struct PreviewPicture {
    QRect at;
    QImage image;
};

struct CreationPreview {
    int32_t page = 0;  // 0: nothing to draw
    std::optional<PreviewPicture> picture;
    std::vector<PreviewPath> paths;
    std::optional<PreviewText> text;
    std::optional<QRect> band;   // an area being clicked (rubber-band pen)
    std::optional<QRect> moved;  // the area where its move puts it (red)
    std::vector<QPolygon> marks; // what a click would take, or what lies under the Pointer
};

// (a, b) reflected through (c, d): (2c - a, 2d - b).
QPointF MirrorPointAbout(float a, float b, float c, float d);
// Squares and circles: the smaller extent is the side, in the direction of the pointer.
QRect EqualSides(QRect r);
// The two strokes of an arrow head at `to`, 25 degrees either side of the line back to `from`,
// length pixels long; none for a line of no length.
std::vector<QLineF> ArrowHeadLines(QPoint from, QPoint to, double length);
// The ellipse with the axis p1-p2 through t (361 points), and the cross at its centre.
QPainterPath ThreePointEllipse(QPointF p1, QPointF p2, QPointF t);
// The dimension lines: extension lines overshooting 5 points beyond the dimension line at t's
// distance and side, the dimension line and its two heads. zf: pixels per point.
QPainterPath DimensionPreview(QPoint p1, QPoint p2, QPointF t, double zf);

// What the previews read besides the gesture state.
struct PreviewInputs {
    int32_t page = 0;
    int32_t X = 0, Y = 0;  // the pointer, page pixels
    int32_t H = 0;         // the page's height in page pixels
    double zf = 96.0 / 72.0;  // page pixels per point
    bool ctrl = false, alt = false;
    int32_t rotate = 0;       // the page's /Rotate
    uint32_t line = 0, fill = 0, highlight = 0xFFFF;  // colours, red in the low byte
    double linewidth = 1;  // points
    int32_t cap = 0, join = 0;  // 0 flat/miter, 1 round, 2 square/bevel
    int32_t fillmode = 0;  // 0 only border, 1 filled, 2 filled with border
};

// The preview of the creation gesture under way; empty when none is.
CreationPreview PreviewOfCreation(const ToolModel& t, const GestureState& g, const ShapePoints& pts,
                                  const PreviewInputs& in);

}  // namespace halvora
