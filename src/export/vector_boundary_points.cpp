#include "export/vector_boundary_points.h"

#include <cstdlib>

namespace halvora {

namespace {

// Whether b lies on the straight way from a to c (the same row or column, going on the same way).
bool PassesStraight(TPoint a, TPoint b, TPoint c) {
    if (a.x == b.x && b.x == c.x) return (b.y - a.y > 0) == (c.y - b.y > 0);
    if (a.y == b.y && b.y == c.y) return (b.x - a.x > 0) == (c.x - b.x > 0);
    return false;
}

// Corners of the polyline without repeats and straight-through points; for a closed one the
// repeated last point is left out and the seam is treated like any other corner.
CornerPolyline TurningCorners(const CornerPolyline& line, bool closed) {
    CornerPolyline corners;
    corners.reserve(line.size());
    for (const TPoint p : line) {
        if (!corners.empty() && corners.back() == p) continue;
        while (corners.size() >= 2 && PassesStraight(corners[corners.size() - 2], corners.back(), p)) corners.pop_back();
        corners.push_back(p);
    }
    if (!closed) return corners;
    if (corners.size() > 1 && corners.back() == corners.front()) corners.pop_back();
    size_t first = 0;
    bool changed = true;
    while (changed && corners.size() - first >= 3) {
        changed = false;
        const size_t n = corners.size();
        if (PassesStraight(corners[n - 2], corners[n - 1], corners[first])) {
            corners.pop_back();
            changed = true;
        } else if (PassesStraight(corners[n - 1], corners[first], corners[first + 1])) {
            ++first;
            changed = true;
        }
    }
    return CornerPolyline(corners.begin() + static_cast<std::ptrdiff_t>(first), corners.end());
}

int32_t PieceLength(TPoint a, TPoint b) { return std::abs(b.x - a.x) + std::abs(b.y - a.y); }

// The point half a pixel from corner c towards its neighbour n.
VecPoint HalfTowards(TPoint c, TPoint n) {
    const double length = PieceLength(c, n);
    return {c.x + 0.5 * (n.x - c.x) / length, c.y + 0.5 * (n.y - c.y) / length};
}

bool AxisParallel(TPoint a, TPoint b) { return a.x == b.x || a.y == b.y; }

void AppendStepPoint(VecPolyline& out, VecPoint p) {
    if (out.empty() || out.back() != p) out.push_back(p);
}

}  // namespace

VecPolyline StepMiddles(const CornerPolyline& line) {
    const bool closed = line.size() >= 2 && line.front() == line.back();
    const CornerPolyline corners = TurningCorners(line, closed);
    const size_t n = corners.size();
    if (n < 3) return ToVecPolyline(line);
    VecPolyline out;
    out.reserve(2 * n + 1);
    for (size_t i = 0; i < n; ++i) {
        const TPoint c = corners[i];
        const bool end = !closed && (i == 0 || i == n - 1);
        const TPoint before = corners[(i + n - 1) % n], after = corners[(i + 1) % n];
        const bool step = !end && AxisParallel(before, c) && AxisParallel(c, after) &&
                          (PieceLength(before, c) == 1 || PieceLength(c, after) == 1);
        if (!step) {
            AppendStepPoint(out, ToVecPoint(c));
            continue;
        }
        AppendStepPoint(out, HalfTowards(c, before));
        AppendStepPoint(out, HalfTowards(c, after));
    }
    if (closed) {
        if (out.size() > 1 && out.back() == out.front()) out.pop_back();
        out.push_back(out.front());
    }
    return out;
}

}  // namespace halvora
