#include "export/vector_outlines.h"

#include "export/vector_edge_links.h"
#include "export/vector_simplify.h"

#include <algorithm>

namespace halvora {

namespace {

// The unit pieces of the stripe's rows y0 ... y1 - 1: one per side of a drawing pixel that faces
// paper. The first row counts as outside, so shapes touching it get an edge between rows 0 and 1.
std::vector<EdgePiece> StripeEdges(std::span<const uint8_t> mask, int32_t width, int32_t height, int32_t y0,
                                   int32_t y1) {
    auto paper = [&](int32_t x, int32_t y) {
        return x < 0 || x >= width || y <= 0 || y >= height ||
               mask[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] == 0;
    };
    std::vector<EdgePiece> pieces;
    for (int32_t y = y0; y < y1; ++y) {
        const uint8_t* row = mask.data() + static_cast<size_t>(y) * static_cast<size_t>(width);
        for (int32_t x = 0; x < width; ++x) {
            if (row[x] == 0) continue;
            if (paper(x - 1, y)) pieces.push_back({{x, y}, {x, y + 1}, x});
            if (paper(x + 1, y)) pieces.push_back({{x + 1, y + 1}, {x + 1, y}, x});
            if (paper(x, y - 1)) pieces.push_back({{x, y}, {x + 1, y}, x});
            if (paper(x, y + 1)) pieces.push_back({{x, y + 1}, {x + 1, y + 1}, x});
        }
    }
    return pieces;
}

bool Closed(const VecPolyline& line) { return !line.empty() && line.front() == line.back(); }

// Moves the closed polylines of plines to the end of closed, keeping the order of both.
bool MoveClosed(std::vector<VecPolyline>& plines, std::vector<VecPolyline>& closed, RecognitionSink& sink) {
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

bool RecogniseOutlines(std::span<const uint8_t> mask, int32_t width, int32_t height, double d,
                       RecognitionSink& sink, std::vector<VecPolyline>& plines) {
    std::vector<VecPolyline> open;
    std::vector<VecPolyline> closed;
    // A cancel keeps every polyline linked so far, open and closed alike.
    auto stop = [&] {
        for (VecPolyline& line : open) plines.push_back(std::move(line));
        for (VecPolyline& line : closed) plines.push_back(std::move(line));
        return true;
    };
    if (width <= 0 || height <= 0 || mask.size() < static_cast<size_t>(width) * static_cast<size_t>(height)) return false;
    for (int32_t y0 = 0; y0 < height; y0 += kOutlineStripeRows) {
        const int32_t y1 = std::min(height, y0 + kOutlineStripeRows);
        const std::vector<EdgePiece> pieces = StripeEdges(mask, width, height, y0, y1);
        const size_t before = open.size();
        if (!LinkEdgePieces(pieces, width, y0, y1, sink, open)) return stop();
        sink.caption(198);
        for (VecPolyline& line : open) DropStraightRuns(line);
        // Where the new polylines start once the closed ones have left.
        const auto oldClosed = static_cast<size_t>(
            std::count_if(open.begin(), open.begin() + static_cast<std::ptrdiff_t>(before), Closed));
        if (!MoveClosed(open, closed, sink)) return stop();
        sink.caption(199);
        if (!JoinPolylines(open, before - oldClosed, sink)) return stop();
        sink.caption(200);
    }
    if (!MoveClosed(open, closed, sink)) return stop();
    for (VecPolyline& line : closed) open.push_back(std::move(line));
    closed.clear();
    for (VecPolyline& line : open) {
        if (sink.cancelled()) return stop();
        SimplifyPolyline(line, d);
    }
    stop();
    return false;
}

}  // namespace halvora
