#include "export/vector_outlines.h"

#include "export/vector_boundary_points.h"
#include "export/vector_edge_links.h"
#include "export/vector_fitted_vertices.h"
#include "export/vector_simplify.h"

#include <algorithm>

namespace halvora {

namespace {

bool InkAt(const uint8_t* row, int32_t x) { return (row[x >> 3] & (0x80u >> (x & 7))) == 0; }

// The unit pieces of the stripe's rows y0 ... y1 - 1: one per side of a drawing pixel that faces
// paper. The first row counts as outside, so shapes touching it get an edge between rows 0 and 1.
std::vector<EdgePiece> StripeEdges(const InkRows& ink, int32_t y0, int32_t y1) {
    const int32_t width = ink.width, height = ink.height;
    std::vector<EdgePiece> pieces;
    for (int32_t y = y0; y < y1; ++y) {
        const uint8_t* row = ink.Row(y);
        // Neighbours in rows that count as outside are paper.
        const uint8_t* same = y > 0 ? row : nullptr;
        const uint8_t* above = y - 1 > 0 ? ink.Row(y - 1) : nullptr;
        const uint8_t* below = y + 1 < height ? ink.Row(y + 1) : nullptr;
        auto paper = [width](const uint8_t* r, int32_t x) { return r == nullptr || x < 0 || x >= width || !InkAt(r, x); };
        for (int32_t x = 0; x < width; ++x) {
            if ((x & 7) == 0 && x + 8 <= width && row[x >> 3] == 0xFF) {
                x += 7;  // eight pixels of paper
                continue;
            }
            if (!InkAt(row, x)) continue;
            if (paper(same, x - 1)) pieces.push_back({{x, y}, {x, y + 1}, x});
            if (paper(same, x + 1)) pieces.push_back({{x + 1, y + 1}, {x + 1, y}, x});
            if (paper(above, x)) pieces.push_back({{x, y}, {x + 1, y}, x});
            if (paper(below, x)) pieces.push_back({{x, y + 1}, {x + 1, y + 1}, x});
        }
    }
    return pieces;
}

bool Closed(const CornerPolyline& line) { return !line.empty() && line.front() == line.back(); }

// Moves the closed polylines of plines to the end of closed, keeping the order of both.
bool MoveClosed(std::vector<CornerPolyline>& plines, std::vector<CornerPolyline>& closed, RecognitionSink& sink) {
    size_t kept = 0;
    bool cancelled = false;
    for (size_t i = 0; i < plines.size(); ++i) {
        if (!cancelled && sink.cancelled()) cancelled = true;
        if (!cancelled && Closed(plines[i])) {
            closed.push_back(std::move(plines[i]));
            continue;
        }
        if (kept != i) plines[kept] = std::move(plines[i]);
        ++kept;
    }
    plines.resize(kept);
    return !cancelled;
}

}  // namespace

bool RecogniseOutlines(const InkRows& picture, double d, RecognitionSink& sink, std::vector<VecPolyline>& plines) {
    const int32_t width = picture.width, height = picture.height;
    std::vector<CornerPolyline> open;
    std::vector<CornerPolyline> closed;
    // A cancel keeps every polyline linked so far, open and closed alike.
    auto stop = [&] {
        for (const CornerPolyline& line : open) plines.push_back(ToVecPolyline(line));
        for (const CornerPolyline& line : closed) plines.push_back(ToVecPolyline(line));
        return true;
    };
    if (width <= 0 || height <= 0 || picture.top == nullptr) return false;
    std::vector<int32_t> cornerHeads;
    for (int32_t y0 = 0; y0 < height; y0 += kOutlineStripeRows) {
        const int32_t y1 = std::min(height, y0 + kOutlineStripeRows);
        const std::vector<EdgePiece> pieces = StripeEdges(picture, y0, y1);
        const size_t before = open.size();
        if (!LinkEdgePieces(pieces, width, y0, y1, sink, open, cornerHeads)) return stop();
        sink.caption(198);
        for (CornerPolyline& line : open) DropStraightRuns(line);
        // Where the new polylines start once the closed ones have left.
        const auto oldClosed = static_cast<size_t>(
            std::count_if(open.begin(), open.begin() + static_cast<std::ptrdiff_t>(before), Closed));
        if (!MoveClosed(open, closed, sink)) return stop();
        sink.caption(199);
        if (!JoinPolylines(open, before - oldClosed, sink)) return stop();
        sink.caption(200);
    }
    if (!MoveClosed(open, closed, sink)) return stop();
    for (CornerPolyline& line : closed) open.push_back(std::move(line));
    closed.clear();
    plines.reserve(plines.size() + open.size());
    for (size_t i = 0; i < open.size(); ++i) {
        if (sink.cancelled()) {
            // The polylines not straightened yet are kept as they were linked.
            for (size_t j = i; j < open.size(); ++j) plines.push_back(ToVecPolyline(open[j]));
            return true;
        }
        const VecPolyline points = StepMiddles(open[i]);
        CornerPolyline().swap(open[i]);
        plines.push_back(FittedVertices(points, SimplifiedIndices(points, d / 2), std::max(d / 2, 0.5)));
    }
    return false;
}

bool RecogniseOutlines(std::span<const uint8_t> mask, int32_t width, int32_t height, double d,
                       RecognitionSink& sink, std::vector<VecPolyline>& plines) {
    if (width <= 0 || height <= 0 || mask.size() < static_cast<size_t>(width) * static_cast<size_t>(height)) return false;
    const size_t stride = (static_cast<size_t>(width) + 7) / 8;
    std::vector<uint8_t> bits(stride * static_cast<size_t>(height), 0xFF);
    for (size_t y = 0; y < static_cast<size_t>(height); ++y) {
        for (size_t x = 0; x < static_cast<size_t>(width); ++x) {
            if (mask[y * static_cast<size_t>(width) + x] != 0) bits[y * stride + x / 8] &= static_cast<uint8_t>(~(0x80u >> (x % 8)));
        }
    }
    return RecogniseOutlines(InkRows{bits.data(), static_cast<std::ptrdiff_t>(stride), width, height}, d, sink, plines);
}

}  // namespace halvora
