// The geometric annotations drawn by the program itself: lines with leader lines and endings,
// polygons, polylines and ink, cloudy polygon borders, squares and circles.
#pragma once

#include "render/annotation_view.h"

#include <QPainter>
#include <QPoint>

#include <string>
#include <string_view>
#include <utility>

namespace halvora {

struct TComment;

// The start and end names of an /LE text such as "[/OpenArrow /None]", each with its slash;
// with one name only, that one is the end's.
std::pair<std::u16string, std::u16string> LineEndingNames(std::u16string_view le);

// Draws a Line annotation; returns its end points after the leader-line moves.
std::pair<QPoint, QPoint> DrawLineAnnotation(QPainter& p, const AnnotationView& v, const TComment& c);

// Draws a Polygon, PolyLine or Ink annotation (a Polygon with a cloudy border by DrawCloudBorder).
void PaintPolyAnnotation(QPainter& p, const AnnotationView& v, const TComment& c);

// The bump radius of a cloudy border of intensity bei, unrounded: 0 for intensities other than
// 1 and 2.
double CloudRadius(const AnnotationView& v, float bei);

// The scalloped border of a cloudy polygon through vertices, filled with brush between the arcs
// and the polygon; edges get one bump per whole radius of their length. A radius below one pixel
// draws no bumps.
void DrawCloudBorder(QPainter& p, const QPolygon& vertices, double radius, const QPen& pen, const QBrush& brush);

// Draws a Square or Circle annotation.
void PaintShapeAnnotation(QPainter& p, const AnnotationView& v, const TComment& c);

}  // namespace halvora
