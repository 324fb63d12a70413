#include "export/vector_simplify.h"

#include <algorithm>
#include <cmath>

namespace halvora {

double LineDistance(TPoint p, TPoint a, TPoint b) {
    const double bx = static_cast<double>(b.x) - a.x, by = static_cast<double>(b.y) - a.y;
    const double length = std::hypot(bx, by);
    if (length == 0) return 1000;
    return ((static_cast<double>(p.y) - a.y) * bx - (static_cast<double>(p.x) - a.x) * by) / length;
}

void DropStraightRuns(VecPolyline& line) {
    const size_t n = line.size();
    if (n < 3) return;
    // Kept points from the end backwards; `current` is the point the next test starts from and
    // line[j] the original point below it (deleting it makes the one below that its neighbour).
    VecPolyline kept;
    kept.reserve(n);
    kept.push_back(line[n - 1]);
    TPoint current = line[n - 1];
    for (size_t j = n - 2; j >= 1; --j) {
        const TPoint middle = line[j], below = line[j - 1];
        const bool straight = (current.x == middle.x && middle.x == below.x) ||
                              (current.y == middle.y && middle.y == below.y);
        if (!straight) {
            kept.push_back(middle);
            current = middle;
        }
    }
    kept.push_back(line[0]);
    std::reverse(kept.begin(), kept.end());
    line = std::move(kept);
}

namespace {

// Whether a point strictly between a and k lies at d or more from the line through both; the
// newest points are tried first, where a deviation usually shows.
bool Deviates(const VecPolyline& line, size_t a, size_t k, double d) {
    for (size_t q = k - 1; q > a; --q) {
        if (std::fabs(LineDistance(line[q], line[a], line[k])) >= d) return true;
    }
    return false;
}

}  // namespace

void SimplifyPolyline(VecPolyline& line, double d) {
    const size_t n = line.size();
    if (n < 3) return;
    VecPolyline kept;
    kept.push_back(line[0]);
    size_t a = 0;
    while (n - a >= 3) {
        size_t k = a + 2;
        while (true) {
            if (Deviates(line, a, k, d)) {
                a = k - 1;  // the points before k - 1 go
                break;
            }
            if (k == n - 1) {
                a = k;  // all points between go
                break;
            }
            ++k;
        }
        kept.push_back(line[a]);
    }
    for (size_t q = a + 1; q < n; ++q) kept.push_back(line[q]);
    line = std::move(kept);
}

}  // namespace halvora
