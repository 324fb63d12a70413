// The page view's geometry without a window: how page points map to view pixels at the view's
// zoom and resolution, the quadrilaterals of transformed rectangles, curve bounds, and the view
// rectangle of a text run.
#pragma once

#include "model/page_object.h"

#include <cstdint>

namespace halvora {

class DocumentState;
struct TPageRec;

// One page as the view shows it: z view pixels per point, the lower-left corner of the effective
// page box, and the page's height in view pixels.
struct ViewGeometry {
    float z = 96.0f / 72.0f;
    float apagefx = 0;
    float apagefy = 0;
    int32_t height = 0;
    int32_t width = 0;
    // Added to the y of the quads of pictures and paths that are pasted or recomputed: on a page
    // shown turned by a quarter the painter's pixel rows run (height - width) apart from the box.
    int32_t quadshifty = 0;
};

// The view of a page at zoom percent and dpi horizontal pixels per inch.
ViewGeometry MakePageView(const TPageRec& page, double zoom, int32_t dpi);
// The view of page pagenr (1-based) at the document's zoom and screen resolution.
ViewGeometry PageViewOf(DocumentState& doc, int32_t pagenr);
// The same with quadshifty set: height - width for a page turned by 90 or 270 degrees, else 0.
ViewGeometry TurnedQuadViewOf(DocumentState& doc, int32_t pagenr);

// Page point to view pixels, rounding ties to even.
int32_t ViewX(const ViewGeometry& v, float x);
int32_t ViewY(const ViewGeometry& v, float y);
// View pixels to page points (the inverse without rounding).
float PageX(const ViewGeometry& v, float vx);
float PageY(const ViewGeometry& v, float vy);

// The four view corners of the rectangle (tx .. tx + wid, 0 .. hei) mapped by m, in the order
// (tx, 0), (tx + wid, 0), (tx + wid, hei), (tx, hei).
void RenderBordersTextMark(TTextMarkInt& mark, const TMatrixx& m, const ViewGeometry& v, float wid, float hei, float tx);

// The view rectangle of a rectangle in page points given as two corners.
TRect RenderBorders(const ViewGeometry& v, float x1, float y1, float x2, float y2);

// Bounds in page units: minimum and maximum x and y.
struct Bounds {
    float minx = 1e30f, miny = 1e30f, maxx = -1e30f, maxy = -1e30f;
    bool Empty() const { return minx > maxx; }
    void Add(float x, float y, float margin = 0);
};

// Grows b by the 11 points of the cubic at t = 0, 0.1 .. 1, each widened by margin.
void AddBezierToBounds(Bounds& b, float x0, float y0, float x1, float y1, float x2, float y2, float x3, float y3,
                       float margin);

// The view rectangle of a text run as painting sets screenrre: its advance from the run's start
// along the line, and the font size high from the baseline shifted by the rise, mapped by the text
// matrix times the CTM.
TRect TextRunRect(const ttext& t, const ViewGeometry& v);

// Corner orders of quads made from rectangles.
TTextMarkInt RectToTextmark(const TRect& r);   // left-top, right-top, right-bottom, left-bottom
TTextMarkInt RectToTextmark2(const TRect& r);  // left-top, right-bottom, right-top, left-bottom

}  // namespace halvora
