// Hit tests of object editing: segment and curve crossings, rectangles against quads, whether a
// point lies in a path's filled area (our own nonzero and even-odd winding test on the flattened
// path) or near its lines, the snapping of a dragged rectangle to text and of angles to 45 degrees.
#pragma once

#include "model/comment_record.h"
#include "edit/objects/view_geometry.h"
#include "model/page_object.h"

#include <cstdint>
#include <vector>

namespace halvora {

// Whether the segments cross: non-parallel, both parameters in 0..1.
bool SegmentsCross(double ax, double ay, double bx, double by, double cx, double cy, double dx, double dy);

// Rectangle against quad.
bool SchnittRectTextMark(const TRect& rre, const TTextMarkInt& mark);
// Whether the view point lies inside the quad.
bool PointInQuad(int32_t x, int32_t y, const TTextMarkInt& q);

void calcMinMaxTextMark(int32_t& tx0, int32_t& ty0, int32_t& tx, int32_t& ty, const TTextMarkInt& q);
void calcMinMaxText(float& tx0, float& ty0, float& tx, float& ty, const TTextMark& q);

// Grows rre by the view bounds of a text-mark quad (inches from the page's x origin and from the
// top) at zoom percent and dpi; init starts from the empty rectangle.
void CalcRectFormTextMark(TRect& rre, bool init, const TTextMark& mark, float zoom, float dpi, float apagefx);
// The view bounds of all quads of an annotation.
void CalcCompleteQuadsRect(TRect& rre, const TComment& comment, float zoom, float dpi, float apagefx);

// Scales the line ends (lline) and the vertices of an annotation by stretchx in x and stretchy in
// y, as its rectangle is resized.
void StreckeInk(TComment& comment, float stretchx, float stretchy);
// Re-boxes an annotation around its vertices (relative to ox1, oy1) and makes them relative to the
// new corner; without vertices the rectangle stays.
void RenderRectforInk(TComment& comment);

// Whether a line or curve of path t crosses an edge of the rectangle (page units relative to the
// page box corner, shifted by apagefx, apagefy). A leading move is skipped; later moves count as
// segments.
bool SelectedBorderLines(const ttext& t, float apagefx, float apagefy, float clickx, float clicky, float clickx2,
                         float clicky2);

// Whether the page point lies in the filled area of path t: the nonzero rule for fill 1, even-odd
// for fill 2 (other paths are tested with nonzero). Nothing is hit unless showvectors or the path
// is highlighted.
bool PointInFilledPath(const ttext& t, float x, float y, bool showvectors);
// The same for a view point on view v.
bool clickinInFilledVektorObject(const ttext& t, int32_t clickx, int32_t clicky, const ViewGeometry& v, bool showvectors);
// Whether a corner of the view rectangle lies in the filled area.
bool clickRectInFilledVektorObject(const ttext& t, const TRect& rre, const ViewGeometry& v, bool showvectors);

// The signed perpendicular distance of (px, py) from the line through (x1, y1) and (x2, y2); 1000
// when the two points coincide or a value is not finite.
double PointLineDistance(double x1, double y1, double x2, double y2, double px, double py);

// Whether the point lies within tol of the segment (distance to the line below tol, to both ends
// at most the length + tol).
bool ClickOnline(float x1, float y1, float x2, float y2, float minxx, float minyy, float penw);
// Whether the page point lies near a line or curve of path t: tolerance half the line width plus
// three times abstand (one view pixel in page units).
bool ClickOnBorderLine(const ttext& t, float minxx, float minyy, float abstand);

// Snaps the dragged rectangle (10 pixels of margin around the selection) to the left, right, top
// and bottom edges of the text runs of the page within 2 pixels; the guides are returned.
struct SnapGuide {
    int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};
std::vector<SnapGuide> SnapRectToObjects(const std::vector<TRect>& textrects, TRect& rre);

// Snaps an angle within 0.1 of a multiple of pi / 4 to it.
void SnapWink(float& wink);

}  // namespace halvora
