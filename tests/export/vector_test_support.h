// Small 1-bit pictures and polyline comparisons for the vectoriser tests.
#pragma once

#include "export/vector_types.h"
#include "platform/dib/dib_library.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace halvora::testing {

// A 1-bit picture of paper (index 1) with the given rectangles (x0, y0 to x1, y1 inclusive) in
// drawing (index 0).
struct PixelRect {
    int32_t x0, y0, x1, y1;
};
inline dib InkPicture(int32_t w, int32_t h, const std::vector<PixelRect>& rects = {}) {
    dib d;
    newdib(d, w, h, 1);
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x) setpixel(d, x, y, 1);
    }
    for (const PixelRect& r : rects) {
        for (int32_t y = r.y0; y <= r.y1; ++y) {
            for (int32_t x = r.x0; x <= r.x1; ++x) setpixel(d, x, y, 0);
        }
    }
    return d;
}

// A mask (1 drawing) from rows of text, '#' for drawing.
inline std::vector<uint8_t> MaskOf(const std::vector<std::string>& rows) {
    std::vector<uint8_t> mask;
    for (const std::string& row : rows) {
        for (const char c : row) mask.push_back(c == '#' ? 1 : 0);
    }
    return mask;
}

// Whether two closed polylines (first point repeated last) run through the same points in the
// same order, wherever they start.
inline bool SameRing(const VecPolyline& a, const VecPolyline& b) {
    if (a.size() != b.size() || a.empty() || a.front() != a.back() || b.front() != b.back()) return false;
    const size_t n = a.size() - 1;
    for (size_t shift = 0; shift < n; ++shift) {
        bool same = true;
        for (size_t i = 0; i < n && same; ++i) same = a[(i + shift) % n] == b[i];
        if (same) return true;
    }
    return false;
}

// A closed polyline without repeated points and without points on the straight way between
// their neighbours: where a ring starts can leave such a point at its seam.
inline VecPolyline Corners(const VecPolyline& ring) {
    VecPolyline points;
    for (size_t i = 0; i + 1 < ring.size(); ++i) {
        if (points.empty() || points.back() != ring[i]) points.push_back(ring[i]);
    }
    bool changed = true;
    while (changed && points.size() > 2) {
        changed = false;
        for (size_t i = 0; i < points.size(); ++i) {
            const VecPoint a = points[(i + points.size() - 1) % points.size()], b = points[i],
                           c = points[(i + 1) % points.size()];
            const double cross = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
            if (cross == 0 || a == b) {
                points.erase(points.begin() + static_cast<std::ptrdiff_t>(i));
                changed = true;
                break;
            }
        }
    }
    if (!points.empty()) points.push_back(points.front());
    return points;
}

inline std::string Number(double v) {
    std::string s = std::to_string(v);
    s.erase(s.find_last_not_of('0') + 1);
    if (s.back() == '.') s.pop_back();
    return s;
}

inline std::string Text(const VecPolyline& line) {
    std::string s;
    for (const VecPoint& p : line) s += "(" + Number(p.x) + "," + Number(p.y) + ")";
    return s;
}

// The pixels whose centres the polylines enclose, even-odd over all of them, as a mask like the
// picture's (1 inside): what a reader filling the outlines back would draw.
inline std::vector<uint8_t> FillBack(const std::vector<VecPolyline>& lines, int32_t w, int32_t h) {
    std::vector<uint8_t> mask(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
    for (int32_t y = 0; y < h; ++y) {
        const double yc = y + 0.5;
        std::vector<double> xs;
        for (const VecPolyline& line : lines) {
            for (size_t i = 0; i + 1 < line.size(); ++i) {
                const VecPoint a = line[i], b = line[i + 1];
                if ((a.y <= yc) == (b.y <= yc)) continue;
                xs.push_back(a.x + (yc - a.y) * (b.x - a.x) / (b.y - a.y));
            }
        }
        std::sort(xs.begin(), xs.end());
        for (size_t i = 0; i + 1 < xs.size(); i += 2) {
            for (int32_t x = 0; x < w; ++x) {
                if (x + 0.5 > xs[i] && x + 0.5 < xs[i + 1]) mask[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)] = 1;
            }
        }
    }
    return mask;
}

inline size_t Differing(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    size_t n = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) n += (a[i] != 0) != (b[i] != 0);
    return n;
}

// A sink that asks to cancel from its n-th poll on, counting the polls.
class CancelAfter : public RecognitionSink {
public:
    explicit CancelAfter(int n) : n_(n) {}
    bool cancelled() override { return ++polls >= n_; }
    void caption(int message) override { captions.push_back(message); }
    void found(const VecPolyline&) override { ++polylines; }
    int polls = 0;
    size_t polylines = 0;
    std::vector<int> captions;

private:
    int n_;
};

}  // namespace halvora::testing
