// Scan-line polygon filling: each row meets the edges that span it (lower end included, upper
// end not, so a vertex between two edges counts once), and the pixels between pairs of meetings
// are inside.
#include "imageeditor/polygon_fill.h"

#include "platform/dib/dib_draw.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace halvora {

void FillPolygonEvenOdd(dib& d, std::span<const TPoint> points, uint32_t value) {
    if (d.poi == nullptr || points.empty()) return;
    const size_t n = points.size();
    int32_t top = points[0].y, bottom = points[0].y;
    for (const TPoint& p : points) {
        top = std::min(top, p.y);
        bottom = std::max(bottom, p.y);
    }
    top = std::max(top, 0);
    bottom = std::min(bottom, DibHeight(d) - 1);
    std::vector<double> meets;
    for (int32_t y = top; y <= bottom; ++y) {
        meets.clear();
        for (size_t i = 0; i < n; ++i) {
            const TPoint& a = points[i];
            const TPoint& b = points[(i + 1) % n];
            if (a.y == b.y) continue;
            const int32_t lo = std::min(a.y, b.y), hi = std::max(a.y, b.y);
            if (y < lo || y >= hi) continue;
            meets.push_back(a.x + static_cast<double>(y - a.y) * (b.x - a.x) / (b.y - a.y));
        }
        std::sort(meets.begin(), meets.end());
        for (size_t k = 0; k + 1 < meets.size(); k += 2) {
            const double from = std::max(std::ceil(meets[k]), -1.0);
            const double to = std::min(std::floor(meets[k + 1]), static_cast<double>(DibWidth(d)));
            if (from <= to) recht_filled(d, static_cast<int32_t>(from), y, static_cast<int32_t>(to), y, value);
        }
    }
    for (size_t i = 0; i < n; ++i) {
        const TPoint& a = points[i];
        const TPoint& b = points[(i + 1) % n];
        line(d, a.x, a.y, b.x, b.y, value);
    }
}

}  // namespace halvora
