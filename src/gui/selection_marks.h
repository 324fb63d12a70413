// The marks the page view puts over objects and comments: an object's box and quadrilateral in
// view pixels, translucent highlights, the selection rectangle with its eight handles, the
// connector from a comment to its popup, and the vertex handles of a path.
#pragma once

#include "model/page_object.h"

#include <QColor>
#include <QPainterPath>
#include <QRect>

#include <array>

#include <cstdint>
#include <span>

class QPainter;

namespace halvora {

// Page points to view pixels: x = nearest(zoom1 (x - fx)), y = height - nearest(zoom1 (y - fy)).
struct ViewMapping {
    float zoom1 = 1;
    float apagefx = 0, apagefy = 0;
    int32_t height = 0;
};

// The view box of the unit square under the matrix: left, top, width and height.
QRect RenderBorders(const TMatrixx& m, const ViewMapping& v);

// The quadrilateral of the rectangle u = tx ... tx + wid, v = 0 ... hei of an object whose axes
// are the matrix's (a, b) and (c, d) at the origin (xp, yp): corners bottom-right, top-left,
// top-right, bottom-left. With descenders the bottom edge lies at v = -hei / 4.
TTextMarkInt RenderBordersTextMark(const TMatrixx& m, const ViewMapping& v, float wid, float hei, float tx, float xp,
                                   float yp, bool descenders = false);

// A translucent yellow quadrilateral with a dash-dot outline (mode 1 lighter).
void DrawTextMark(QPainter& p, const TTextMarkInt& mark, int mode);
// The unit square under the matrix, highlighted like a text mark.
void HilightBorders(QPainter& p, const TMatrixx& m, const ViewMapping& v);

// The selection rectangle, with eight 6 x 6 handles when the pointer tool is active.
void markrec(QPainter& p, const QRect& rre, bool pointerTool);
void markrecSurround(QPainter& p, const QRect& rre, bool pointerTool);
// A translucent rectangle of colour col (0xRRGGBB) with a dash-dot outline.
void markrechilight(QPainter& p, const QRect& rre, uint32_t col);
void markrechilightSurround(QPainter& p, const QRect& rre, bool pointerTool);
// The handles' centres: corners and edge midpoints.
std::array<QPoint, 8> HandleCentres(const QRect& rre);

// The connector from a comment's box to its popup's box: from the edge of rre that faces rre2
// to one third and two thirds along the facing edge of rre2, and back.
QPainterPath ConnectorPath(const QRect& rre, const QRect& rre2);
void connectrecs(QPainter& p, const QRect& rre, const QRect& rre2);

// Vertex handles of a path: red at end points, green at control points, with the control lines,
// and grey dashed lines to the starts of later subpaths. Returns the number of handles drawn.
struct VertexMapping {
    float zoom1 = 1;
    int32_t height = 0;
    int32_t movex = 0, movey = 0;
    float opfx = 0, opfy = 0;
    int32_t pixfx = 0, pixfy = 0;
};
int drawvectorpoints(QPainter& p, std::span<const TPathPoint> path, const VertexMapping& v);

}  // namespace halvora
