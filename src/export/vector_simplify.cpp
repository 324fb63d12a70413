#include "export/vector_simplify.h"

#include <algorithm>
#include <cmath>

namespace halvora {

double LineDistance(VecPoint p, VecPoint a, VecPoint b) {
    const double bx = b.x - a.x, by = b.y - a.y;
    const double length = std::hypot(bx, by);
    if (length == 0) return 1000;
    return ((p.y - a.y) * bx - (p.x - a.x) * by) / length;
}

void DropStraightRuns(CornerPolyline& line) {
    const size_t n = line.size();
    if (n < 3) return;
    // Kept points from the end backwards; `current` is the point the next test starts from and
    // line[j] the original point below it (deleting it makes the one below that its neighbour).
    CornerPolyline kept;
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

std::vector<size_t> SimplifiedIndices(const VecPolyline& line, double d) {
    const size_t n = line.size();
    std::vector<size_t> kept;
    if (n < 3) {
        for (size_t q = 0; q < n; ++q) kept.push_back(q);
        return kept;
    }
    kept.push_back(0);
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
        kept.push_back(a);
    }
    for (size_t q = a + 1; q < n; ++q) kept.push_back(q);
    return kept;
}

void SimplifyPolyline(VecPolyline& line, double d) {
    if (line.size() < 3) return;
    VecPolyline kept;
    for (const size_t q : SimplifiedIndices(line, d)) kept.push_back(line[q]);
    line = std::move(kept);
}

}  // namespace halvora
