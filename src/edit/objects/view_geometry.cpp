/*
 * Converts between page units, with y upward, and view pixels, with y downward, and builds the
 * pixel boxes and quads that mark objects. MakePageView derives the scale, page origin and pixel
 * size that ViewX, ViewY and their inverses work with, and the rectangle and mark functions pass
 * their corners through ViewX and ViewY. Bounds are gathered in page units and need converting
 * before they are shown.
 */
#include "edit/objects/view_geometry.h"

#include "model/document_state.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace halvora {

ViewGeometry MakePageView(const TPageRec& page, double zoom, int32_t dpi) {
    ViewGeometry v;
    // Pixels per page unit: 96 dpi at zoom 150 gives 96/72 * 1.5 = 2, so a page 612 wide is 1224
    // pixels wide.
    v.z = static_cast<float>(dpi / 72.0 * zoom / 100.0);
    // The box may name its corners in either order, so the smaller value is the origin and the
    // sizes are taken as absolute differences.
    v.apagefx = std::min(page.pagebox.x1, page.pagebox.x2);
    v.apagefy = std::min(page.pagebox.y1, page.pagebox.y2);
    v.height = static_cast<int32_t>(std::nearbyint(v.z * std::fabs(page.pagebox.y2 - page.pagebox.y1)));
    v.width = static_cast<int32_t>(std::nearbyint(v.z * std::fabs(page.pagebox.x2 - page.pagebox.x1)));
    return v;
}

ViewGeometry PageViewOf(DocumentState& doc, int32_t pagenr) {
    if (pagenr < 1 || static_cast<uint32_t>(pagenr) > doc.pages.count) return {};
    return MakePageView(doc.pages[static_cast<size_t>(pagenr - 1)], doc.view.zoomed, doc.interp.screendpi);
}

ViewGeometry TurnedQuadViewOf(DocumentState& doc, int32_t pagenr) {
    ViewGeometry v = PageViewOf(doc, pagenr);
    if (pagenr < 1 || static_cast<uint32_t>(pagenr) > doc.pages.count) return v;
    // The remainder of a negative angle is negative, so 360 is added before the second one: -90
    // becomes 270.
    const int32_t turn = ((doc.pages[static_cast<size_t>(pagenr - 1)].rotate % 360) + 360) % 360;
    if (turn == 90 || turn == 270) v.quadshifty = v.height - v.width;
    return v;
}

namespace {

int32_t RoundToInt(double v) {
    if (!std::isfinite(v)) return 0;
    // The limit keeps the cast within int32_t and leaves room for ViewY to subtract the result
    // from the height.
    return static_cast<int32_t>(std::clamp(std::nearbyint(v), -1e9, 1e9));
}

}  // namespace

int32_t ViewX(const ViewGeometry& v, float x) { return RoundToInt(static_cast<double>(v.z) * (x - v.apagefx)); }
// With z = 2, a height of 1584 and the page origin at 0, y = 100 lands on 1584 - 200 = 1384.
int32_t ViewY(const ViewGeometry& v, float y) { return v.height - RoundToInt(static_cast<double>(v.z) * (y - v.apagefy)); }
float PageX(const ViewGeometry& v, float vx) { return v.apagefx + vx / v.z; }
float PageY(const ViewGeometry& v, float vy) { return v.apagefy + (static_cast<float>(v.height) - vy) / v.z; }

void RenderBordersTextMark(TTextMarkInt& mark, const TMatrixx& m, const ViewGeometry& v, float wid, float hei, float tx) {
    const auto map = [&](float x, float y, int32_t& vx, int32_t& vy) {
        vx = ViewX(v, x * m[0] + y * m[2] + m[4]);
        vy = ViewY(v, x * m[1] + y * m[3] + m[5]);
    };
    // The corners go round from the lower left in the object's own space, each mapped separately,
    // so the quad of a turned or slanted object follows its shape.
    map(tx, 0, mark.x1, mark.y1);
    map(tx + wid, 0, mark.x2, mark.y2);
    map(tx + wid, hei, mark.x3, mark.y3);
    map(tx, hei, mark.x4, mark.y4);
}

TRect RenderBorders(const ViewGeometry& v, float x1, float y1, float x2, float y2) {
    const int32_t ax = ViewX(v, x1), bx = ViewX(v, x2), ay = ViewY(v, y1), by = ViewY(v, y2);
    return {std::min(ax, bx), std::min(ay, by), std::max(ax, bx), std::max(ay, by)};
}

void Bounds::Add(float x, float y, float margin) {
    minx = std::min(minx, x - margin);
    maxx = std::max(maxx, x + margin);
    miny = std::min(miny, y - margin);
    maxy = std::max(maxy, y + margin);
}

void AddBezierToBounds(Bounds& b, float x0, float y0, float x1, float y1, float x2, float y2, float x3, float y3,
                       float margin) {
    // Eleven points on the curve, both ends included, give a closer box than the control points:
    // heights 0, 100, 100, 0 reach only 75, at t = 0.5.
    for (int i = 0; i <= 10; ++i) {
        const float t = static_cast<float>(i) / 10.0f;
        const float u = 1 - t;
        const float x = u * u * u * x0 + 3 * t * u * u * x1 + 3 * t * t * u * x2 + t * t * t * x3;
        const float y = u * u * u * y0 + 3 * t * u * u * y1 + 3 * t * t * u * y2 + t * t * t * y3;
        b.Add(x, y, margin);
    }
}

TRect TextRunRect(const ttext& t, const ViewGeometry& v) {
    // Left beyond right marks a rectangle that holds nothing.
    if (!t.textobj) return {999999999, 0, 0, 0};
    const ttextobj& o = *t.textobj;
    // The advance and the size are in the units that the line matrix times the CTM maps.
    const TMatrixx& m = o.matrix2;
    const float size = t.textobj->fsizeTf;
    const std::array<std::array<float, 2>, 4> corners{{{o.xoffset, o.textrise},
                                                       {o.xoffset + o.wid, o.textrise},
                                                       {o.xoffset + o.wid, o.textrise + size},
                                                       {o.xoffset, o.textrise + size}}};
    // Starts inside out so that the first corner sets all four sides.
    TRect r{1 << 30, 1 << 30, -(1 << 30), -(1 << 30)};
    for (const auto& c : corners) {
        const int32_t x = ViewX(v, c[0] * m[0] + c[1] * m[2] + m[4]);
        const int32_t y = ViewY(v, c[0] * m[1] + c[1] * m[3] + m[5]);
        r.left = std::min(r.left, x);
        r.right = std::max(r.right, x);
        r.top = std::min(r.top, y);
        r.bottom = std::max(r.bottom, y);
    }
    return r;
}

TTextMarkInt RectToTextmark(const TRect& r) {
    return {r.left, r.top, r.right, r.top, r.right, r.bottom, r.left, r.bottom};
}

TTextMarkInt RectToTextmark2(const TRect& r) {
    // The second and third points are swapped against RectToTextmark, so joining the points in
    // order draws both diagonals instead of the outline.
    return {r.left, r.top, r.right, r.bottom, r.right, r.top, r.left, r.bottom};
}

}  // namespace halvora
