/*
 * Fills the triangles of a shading mesh with colour blended from their corner values, writing
 * straight into the image's scan lines. PaintMesh carries the mesh's points through toImage and
 * hands triangles to one TrianglePainter; a patch is first sampled on a grid and split into
 * triangles that take the same path. Corner values are interpolated before the colour callback
 * runs, so a function sees the blended parameter. Pixels are overwritten, not blended, so whatever
 * is painted later covers what came before.
 */
#include "render/shading_mesh_painter.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace halvora {

namespace {

// Patches are cut into at most this many steps along each parameter.
constexpr int kMaxPatchSteps = 64;
// Device pixels a patch step may span.
constexpr double kPixelsPerStep = 4;

struct DevicePoint {
    double x = 0, y = 0;
    std::array<float, 4> c{};
};

// Keeps references to the image and the colour callback, so both must outlive it.
class TrianglePainter {
public:
    TrianglePainter(QImage& img, const MeshColour& colour, int alpha) : img_(img), colour_(colour), alpha_(alpha) {}

    // The corners may turn either way: dividing by the signed area makes the weights of an inside
    // point positive in both cases.
    void Paint(const DevicePoint& a, const DevicePoint& b, const DevicePoint& c) {
        const double area = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
        // The negated comparison also turns away a NaN, so a collapsed or non-finite triangle
        // never reaches the division below.
        if (!(std::fabs(area) > 1e-12) || !std::isfinite(area)) return;
        const double minx = std::min({a.x, b.x, c.x}), maxx = std::max({a.x, b.x, c.x});
        const double miny = std::min({a.y, b.y, c.y}), maxy = std::max({a.y, b.y, c.y});
        // Only pixels whose centres can lie in the box are visited: a box from 2.6 to 5.4 gives
        // ceil(2.1) = 3 to floor(4.9) = 4, with centres 3.5 and 4.5. The limits at the image's
        // edges keep the row writes inside it.
        const int x0 = static_cast<int>(std::max(0.0, std::ceil(minx - 0.5)));
        const int x1 = static_cast<int>(std::min<double>(img_.width() - 1, std::floor(maxx - 0.5)));
        const int y0 = static_cast<int>(std::max(0.0, std::ceil(miny - 0.5)));
        const int y1 = static_cast<int>(std::min<double>(img_.height() - 1, std::floor(maxy - 0.5)));
        if (x0 > x1 || y0 > y1) return;
        const double inv = 1.0 / area;
        for (int y = y0; y <= y1; ++y) {
            auto* row = reinterpret_cast<QRgb*>(img_.scanLine(y));
            const double py = y + 0.5;
            for (int x = x0; x <= x1; ++x) {
                // With corners (0,0), (4,0) and (0,4), area is 16 and pixel 0,0 has its centre at
                // (0.5,0.5), which gives the weights 0.75, 0.125 and 0.125.
                const double px = x + 0.5;
                // Barycentric weights of the pixel centre; all of one sign inside.
                const double wa = ((b.x - px) * (c.y - py) - (b.y - py) * (c.x - px)) * inv;
                const double wb = ((c.x - px) * (a.y - py) - (c.y - py) * (a.x - px)) * inv;
                const double wc = 1 - wa - wb;
                // The small tolerance keeps rounding from leaving gaps: a centre on an edge shared
                // by two triangles may be painted by both, and the later one stays.
                constexpr double kEdge = -1e-9;
                if (wa < kEdge || wb < kEdge || wc < kEdge) continue;
                std::array<float, 4> v{};
                for (size_t i = 0; i < v.size(); ++i) {
                    v[i] = static_cast<float>(wa * a.c[i] + wb * b.c[i] + wc * c.c[i]);
                }
                const QRgb rgb = colour_(v);
                // The callback's own alpha is dropped for alpha_. Since the pixel is replaced,
                // overlapping triangles do not add up their opacity.
                row[x] = qPremultiply(qRgba(qRed(rgb), qGreen(rgb), qBlue(rgb), alpha_));
            }
        }
    }

private:
    QImage& img_;
    const MeshColour& colour_;
    int alpha_;
};

DevicePoint ToDevice(const QTransform& t, double x, double y, const std::array<float, 4>& c) {
    const QPointF q = t.map(QPointF(x, y));
    return {q.x(), q.y(), c};
}

// The corner colours c[0] to c[3] belong to (u,v) = (0,0), (0,1), (1,1) and (1,0). At u = 0.25, v
// = 0.5 their weights are 0.375, 0.375, 0.125 and 0.125.
std::array<float, 4> Bilinear(const MeshPatch& patch, double u, double v) {
    std::array<float, 4> c{};
    const double w00 = (1 - u) * (1 - v), w01 = (1 - u) * v, w11 = u * v, w10 = u * (1 - v);
    for (size_t i = 0; i < c.size(); ++i) {
        c[i] = static_cast<float>(w00 * patch.c[0][i] + w01 * patch.c[1][i] + w11 * patch.c[2][i] + w10 * patch.c[3][i]);
    }
    return c;
}

// The device box of a patch's control points, which hold its surface.
QRectF DeviceBounds(const MeshPatch& patch, const QTransform& t) {
    // Starting from reversed infinities lets the first point set all four sides.
    double minx = HUGE_VAL, maxx = -HUGE_VAL, miny = HUGE_VAL, maxy = -HUGE_VAL;
    for (const auto& p : patch.p) {
        const QPointF q = t.map(QPointF(p[0], p[1]));
        minx = std::min(minx, q.x());
        maxx = std::max(maxx, q.x());
        miny = std::min(miny, q.y());
        maxy = std::max(maxy, q.y());
    }
    return QRectF(QPointF(minx, miny), QPointF(maxx, maxy));
}

// Steps along each parameter: enough that a step spans a few pixels of the patch's box; 0 for a
// patch outside the image or at no finite place.
int PatchSteps(const QRectF& box, const QImage& img) {
    const double size = std::max(box.width(), box.height());
    if (!std::isfinite(size)) return 0;
    if (box.right() < 0 || box.bottom() < 0 || box.left() > img.width() || box.top() > img.height()) return 0;
    // The longer side decides for both parameters: 100 pixels give 25 steps, and from 253 pixels
    // on the limit of 64 holds.
    return static_cast<int>(std::clamp(std::ceil(size / kPixelsPerStep), 1.0, double{kMaxPatchSteps}));
}

// Needs steps of at least 1, as u and v divide by it. With 2 steps the grid has 9 points, which
// make 4 cells and 8 triangles.
void PaintPatch(TrianglePainter& painter, const MeshPatch& patch, const QTransform& t, int steps) {
    const size_t n = static_cast<size_t>(steps) + 1;
    std::vector<DevicePoint> grid(n * n);
    for (size_t i = 0; i < n; ++i) {
        const double u = static_cast<double>(i) / steps;
        for (size_t j = 0; j < n; ++j) {
            const double v = static_cast<double>(j) / steps;
            const auto p = PatchPoint(patch, u, v);
            grid[i * n + j] = ToDevice(t, p[0], p[1], Bilinear(patch, u, v));
        }
    }
    for (size_t i = 0; i + 1 < n; ++i) {
        for (size_t j = 0; j + 1 < n; ++j) {
            const DevicePoint& p00 = grid[i * n + j];
            const DevicePoint& p01 = grid[i * n + j + 1];
            const DevicePoint& p10 = grid[(i + 1) * n + j];
            const DevicePoint& p11 = grid[(i + 1) * n + j + 1];
            // Both triangles share the diagonal from p00 to p11, so together they cover the cell.
            painter.Paint(p00, p10, p11);
            painter.Paint(p00, p11, p01);
        }
    }
}

}  // namespace

void PaintMesh(QImage& img, const ShadingMesh& mesh, const QTransform& toImage, const MeshColour& colour, int alpha) {
    TrianglePainter painter(img, colour, alpha);
    for (const MeshTriangle& t : mesh.triangles) {
        painter.Paint(ToDevice(toImage, t[0].x, t[0].y, t[0].c), ToDevice(toImage, t[1].x, t[1].y, t[1].c),
                      ToDevice(toImage, t[2].x, t[2].y, t[2].c));
    }
    for (const MeshPatch& patch : mesh.patches) {
        const int steps = PatchSteps(DeviceBounds(patch, toImage), img);
        if (steps > 0) PaintPatch(painter, patch, toImage, steps);
    }
}

}  // namespace halvora
