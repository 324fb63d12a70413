#include "export/vector_fitted_vertices.h"

#include <cmath>

namespace halvora {

namespace {

// A line as a point on it and a unit direction; valid is false for pieces of no length.
struct FittedLine {
    VecPoint at;
    double dx = 0, dy = 0;
    bool valid = false;
};

// The least-squares line of the polyline from index a to index b, each piece weighted by its
// length, so that a long straight run counts for its length and not for its two end points.
FittedLine FitPieces(const VecPolyline& line, size_t a, size_t b) {
    double length = 0, sx = 0, sy = 0, sxx = 0, syy = 0, sxy = 0;
    for (size_t i = a; i < b; ++i) {
        const VecPoint p = line[i], q = line[i + 1];
        const double l = std::hypot(q.x - p.x, q.y - p.y);
        if (l == 0) continue;
        length += l;
        sx += l * (p.x + q.x) / 2;
        sy += l * (p.y + q.y) / 2;
        sxx += l * (p.x * p.x + p.x * q.x + q.x * q.x) / 3;
        syy += l * (p.y * p.y + p.y * q.y + q.y * q.y) / 3;
        sxy += l * (2 * p.x * p.y + p.x * q.y + q.x * p.y + 2 * q.x * q.y) / 6;
    }
    FittedLine fit;
    if (length == 0) return fit;
    const VecPoint centre{sx / length, sy / length};
    const double cxx = sxx / length - centre.x * centre.x, cyy = syy / length - centre.y * centre.y,
                 cxy = sxy / length - centre.x * centre.y;
    // The direction of largest spread: the principal axis of the pieces.
    const double angle = 0.5 * std::atan2(2 * cxy, cxx - cyy);
    fit.at = centre;
    fit.dx = std::cos(angle);
    fit.dy = std::sin(angle);
    fit.valid = true;
    return fit;
}

// Where the two lines meet; false when they barely cross (nearly parallel).
bool FittedLinesMeet(const FittedLine& u, const FittedLine& v, VecPoint& out) {
    const double cross = u.dx * v.dy - u.dy * v.dx;
    if (std::fabs(cross) < 0.05) return false;  // under some 3 degrees
    const double t = ((v.at.x - u.at.x) * v.dy - (v.at.y - u.at.y) * v.dx) / cross;
    out = {u.at.x + t * u.dx, u.at.y + t * u.dy};
    return true;
}

}  // namespace

VecPolyline FittedVertices(const VecPolyline& line, const std::vector<size_t>& kept, double reach) {
    VecPolyline out;
    out.reserve(kept.size());
    for (const size_t i : kept) out.push_back(line[i]);
    const size_t n = kept.size();
    if (n < 3) return out;
    std::vector<FittedLine> fits(n - 1);
    for (size_t j = 0; j + 1 < n; ++j) fits[j] = FitPieces(line, kept[j], kept[j + 1]);
    const bool closed = line.front() == line.back();
    auto place = [&](size_t j, const FittedLine& before, const FittedLine& after) {
        VecPoint meet;
        if (!before.valid || !after.valid || !FittedLinesMeet(before, after, meet)) return;
        // A point the lines pass within rounding (a corner between two straight runs) stays
        // exactly where it is.
        const double moved = std::hypot(meet.x - out[j].x, meet.y - out[j].y);
        if (moved > 1e-6 && moved <= reach) out[j] = meet;
    };
    for (size_t j = 1; j + 1 < n; ++j) place(j, fits[j - 1], fits[j]);
    if (closed) {
        place(0, fits[n - 2], fits[0]);
        out[n - 1] = out[0];
    }
    return out;
}

}  // namespace halvora
