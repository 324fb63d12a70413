/*
 * Thins a mask to narrow curves by taking border pixels away pass by pass, then walks what is left
 * into polylines. RecogniseMidLines drives both steps: ThinDrawing fills a picture of pixel
 * states, deciding by a table of 256 neighbourhood codes, and a Tracer then uses that picture up,
 * clearing each pixel it walks over so that none is walked twice. Thinning has to finish first,
 * since the trace follows whichever neighbour is left and would wander about inside a thick
 * stroke. A cancel during thinning yields no polylines.
 */
#include "export/vector_midlines.h"

#include "export/vector_simplify.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace halvora {

namespace {

// Neighbour offsets in code-bit order.
constexpr int32_t kCodeDx[8] = {-1, 0, 1, -1, 1, -1, 0, 1};
constexpr int32_t kCodeDy[8] = {-1, -1, -1, 0, 0, 1, 1, 1};

// The eight directions in the order a trace looks for its next pixel.
constexpr int32_t kTraceDx[8] = {-1, 1, 0, 0, -1, 1, 1, -1};
// The four side neighbours come before the four diagonals, so a stair is walked step by step
// instead of jumping over its corner pixels.
constexpr int32_t kTraceDy[8] = {0, 0, -1, 1, -1, 1, -1, 1};

// Whether the set cells of the ring around the centre form one group through 8-adjacent steps.
bool RingConnected(int code) {
    int cells = 0;
    for (int bit = 0; bit < 8; ++bit) cells += (code >> bit) & 1;
    if (cells < 2) return true;
    // Flood fill from the lowest set bit; the ring is one group when the fill reaches every set
    // cell. Code 10 (above and left) is one group because the two touch diagonally, code 24 (left
    // and right) is two.
    int seen = 0;
    // A cell is marked as seen before it is pushed, so it enters once and eight slots are enough.
    int stack[8];
    int top = 0;
    // The early return above guarantees a non-zero code here; for zero the shift below would be
    // out of range.
    const int start = std::countr_zero(static_cast<unsigned>(code));
    seen |= 1 << start;
    stack[top++] = start;
    while (top > 0) {
        const int cell = stack[--top];
        for (int other = 0; other < 8; ++other) {
            if (!((code >> other) & 1) || ((seen >> other) & 1)) continue;
            if (std::abs(kCodeDx[cell] - kCodeDx[other]) <= 1 && std::abs(kCodeDy[cell] - kCodeDy[other]) <= 1) {
                seen |= 1 << other;
                stack[top++] = other;
            }
        }
    }
    return seen == code;
}

// Code 0 stays removable, so a pixel with no set neighbour goes as well.
std::array<bool, 256> MakeRemovable() {
    std::array<bool, 256> table{};
    for (int code = 0; code < 256; ++code) table[static_cast<size_t>(code)] = RingConnected(code);
    // Removing the last pixel of an open stroke would eat the stroke from its ends.
    for (int bit = 0; bit < 8; ++bit) table[static_cast<size_t>(1 << bit)] = false;
    return table;
}

}  // namespace

const std::array<bool, 256>& RemovableCodes() {
    static const std::array<bool, 256> table = MakeRemovable();
    return table;
}

// Each pass looks at a pixel in two ways: the paper count uses the picture at the start of the
// pass, the code uses it as it is now. In a bar of three rows, away from its ends, the outer rows
// go in the first pass, while the middle one counts no paper yet. In the second it counts six, its
// code is 24 (left and right), and it becomes Kept.
bool ThinDrawing(std::span<const uint8_t> mask, int32_t width, int32_t height, RecognitionSink& sink,
                 std::vector<ThinPixel>& thinned) {
    const size_t w = static_cast<size_t>(width), count = w * static_cast<size_t>(height);
    thinned.assign(count, ThinPixel::Paper);
    for (size_t i = 0; i < count; ++i) {
        if (mask[i]) thinned[i] = ThinPixel::Drawing;
    }
    // Pixels changed in the running pass still count as drawing for the neighbour count, which
    // reads the picture as it was when the pass began.
    std::vector<uint8_t> changedNow(count, 0);
    // Marks pixels already in the candidate list, since one pixel can border several changed ones.
    std::vector<uint8_t> queued(count, 0);
    const std::array<bool, 256>& removable = RemovableCodes();

    // Only drawing pixels next to something that changed can count two paper neighbours.
    std::vector<size_t> candidates;
    for (size_t i = 0; i < count; ++i) {
        if (thinned[i] == ThinPixel::Drawing) candidates.push_back(i);
    }
    std::vector<size_t> changed;
    while (!candidates.empty()) {
        if (sink.cancelled()) return false;
        bool removed = false;
        changed.clear();
        for (const size_t i : candidates) {
            queued[i] = 0;
            if (thinned[i] != ThinPixel::Drawing) continue;
            const auto x = static_cast<int32_t>(i % w), y = static_cast<int32_t>(i / w);
            int paper = 0;
            int code = 0;
            for (int bit = 0; bit < 8; ++bit) {
                const int32_t nx = x + kCodeDx[bit], ny = y + kCodeDy[bit];
                if (nx <= 0 || ny < 0 || nx >= width || ny >= height) {
                    code |= 1 << bit;
                    continue;
                }
                const size_t n = static_cast<size_t>(ny) * w + static_cast<size_t>(nx);
                // A pixel kept in an earlier pass counts as paper here but still sets its bit in
                // the code, so thinning goes on beside it without cutting it off.
                if (thinned[n] != ThinPixel::Drawing && !changedNow[n]) ++paper;
                if (thinned[n] != ThinPixel::Paper) code |= 1 << bit;
            }
            if (paper < 2) continue;
            // The code already shows removals made earlier in this pass. Without that, both rows
            // of a two-row bar would go at once; as it is, the second row finds only its left and
            // right neighbours and is kept.
            if (removable[static_cast<size_t>(code)]) {
                thinned[i] = ThinPixel::Paper;
                removed = true;
            } else {
                thinned[i] = ThinPixel::Kept;
            }
            changedNow[i] = 1;
            changed.push_back(i);
        }
        // Pixels still marked Drawing may remain at this point; the trace treats them like Kept
        // ones.
        if (!removed) break;
        candidates.clear();
        for (const size_t i : changed) {
            changedNow[i] = 0;
            const auto x = static_cast<int32_t>(i % w), y = static_cast<int32_t>(i / w);
            for (int bit = 0; bit < 8; ++bit) {
                const int32_t nx = x + kCodeDx[bit], ny = y + kCodeDy[bit];
                if (nx < 0 || ny < 0 || nx >= width || ny >= height) continue;
                const size_t n = static_cast<size_t>(ny) * w + static_cast<size_t>(nx);
                if (thinned[n] == ThinPixel::Drawing && !queued[n]) {
                    queued[n] = 1;
                    candidates.push_back(n);
                }
            }
        }
        // Back to row order: the outcome depends on which of two neighbours is tested first.
        std::sort(candidates.begin(), candidates.end());
    }
    return true;
}

namespace {

// Follows connected pixels from each first one found row by row, clearing them, and cuts the
// way into straight pieces wherever a passed pixel leaves the deviation.
class Tracer {
public:
    // Holds references, so the picture and the polyline list must outlive the tracer.
    Tracer(std::vector<ThinPixel>& picture, int32_t width, int32_t height, double d,
           std::vector<VecPolyline>& plines)
        : picture_(picture), width_(width), height_(height), d_(d), plines_(plines) {}

    // Makes exactly one polyline. It runs one way only: a stroke first met in its middle leaves
    // its other part for a later call, as a polyline of its own.
    void Trace(TPoint start) {
        TPoint a = start, current = start;
        bool firstLine = true;
        points_.assign(1, start);
        while (true) {
            At(current) = ThinPixel::Paper;
            TPoint next{};
            if (!Next(current, next)) {
                if (!points_.empty()) Piece(a, current, firstLine);
                return;
            }
            points_.push_back(next);
            // The test includes the new pixel, but the cut is made at the one before it, the last
            // that still fitted. With d = 1 and the way (0,1), (1,1), (2,1), (2,2), (2,3), the
            // last step puts (2,1) about 1.41 off the line, so the piece ends at (2,2) and the
            // next one starts there.
            if (next != a && Leaves(a, next)) {
                Piece(a, current, firstLine);
                firstLine = false;
                a = current;
                points_.clear();
            }
            current = next;
        }
    }

private:
    ThinPixel& At(TPoint p) {
        return picture_[static_cast<size_t>(p.y) * static_cast<size_t>(width_) + static_cast<size_t>(p.x)];
    }

    // The first pixel around p that is left, in direction order; the first row is never entered.
    bool Next(TPoint p, TPoint& next) {
        for (int k = 0; k < 8; ++k) {
            const TPoint n{p.x + kTraceDx[k], p.y + kTraceDy[k]};
            if (n.x < 0 || n.x >= width_ || n.y <= 0 || n.y >= height_) continue;
            if (At(n) != ThinPixel::Paper) {
                next = n;
                return true;
            }
        }
        return false;
    }

    bool Leaves(TPoint a, TPoint n) const {
        for (auto it = points_.rbegin(); it != points_.rend(); ++it) {
            if (std::fabs(LineDistance(*it, a, n)) >= d_) return true;
        }
        return false;
    }

    // Later pieces add only their end point, because they start where the previous one ended. A
    // single pixel without neighbours gives a polyline of two equal points.
    void Piece(TPoint from, TPoint to, bool startsNew) {
        if (startsNew || plines_.empty())
            plines_.push_back({ToVecPoint(from), ToVecPoint(to)});
        else
            plines_.back().push_back(ToVecPoint(to));
    }

    std::vector<ThinPixel>& picture_;
    int32_t width_, height_;
    double d_;
    std::vector<VecPolyline>& plines_;
    std::vector<TPoint> points_;
};

}  // namespace

bool RecogniseMidLines(std::span<const uint8_t> mask, int32_t width, int32_t height, double d,
                       RecognitionSink& sink, std::vector<VecPolyline>& plines) {
    // False means "not cancelled", so unusable sizes look to the caller like a picture without
    // lines.
    if (width <= 0 || height <= 0 || mask.size() < static_cast<size_t>(width) * static_cast<size_t>(height)) return false;
    std::vector<ThinPixel> picture;
    if (!ThinDrawing(mask, width, height, sink, picture)) return true;
    Tracer tracer(picture, width, height, d, plines);
    for (int32_t y = 0; y < height; ++y) {
        if (sink.cancelled()) return true;
        for (int32_t x = 0; x < width; ++x) {
            if (picture[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] == ThinPixel::Paper)
                continue;
            // The list may already hold polylines from before the call; only those added by this
            // trace are reported to the sink.
            const size_t before = plines.size();
            tracer.Trace({x, y});
            for (size_t i = before; i < plines.size(); ++i) sink.found(plines[i]);
        }
    }
    return false;
}

}  // namespace halvora
