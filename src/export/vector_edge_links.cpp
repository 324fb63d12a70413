/*
 * Chains loose edge pieces into polylines by the corners they share, and joins polylines whose
 * ends meet. LinkEdgePieces works on the pieces of one stripe, finds neighbours through
 * CornerIndex and hands each finished line to the sink and to out. JoinPolylines works on a whole
 * list, in which the lines from fresh on are the new ones, and finds partners through a hash table
 * of end points. Both ask the sink about cancelling as they go and keep the lines made up to then.
 */
#include "export/vector_edge_links.h"

#include <algorithm>
#include <unordered_map>

namespace halvora {

namespace {

// The pieces at each corner of the stripe: a list per corner through `next`, node 2 i + e being
// end e of piece i. The table of first nodes is the caller's, all -1 between stripes: only the
// corners that pieces touch are set and reset, so a stripe costs its pieces, not its area.
class CornerIndex {
public:
    CornerIndex(const std::vector<EdgePiece>& pieces, int32_t width, int32_t top, int32_t bottom,
                std::vector<int32_t>& heads)
        : pieces_(pieces), columns_(static_cast<size_t>(width) + 1), top_(top), head_(heads),
          next_(2 * pieces.size(), -1), alive_(pieces.size(), 1) {
        const size_t slots = columns_ * static_cast<size_t>(bottom - top + 1);
        // The table only grows: new slots start at -1, and the old ones already are, so nothing is
        // cleared here.
        if (head_.size() < slots) head_.resize(slots, -1);
        for (size_t i = 0; i < pieces.size(); ++i) {
            Add(pieces[i].a, static_cast<int32_t>(2 * i));
            Add(pieces[i].b, static_cast<int32_t>(2 * i + 1));
        }
    }
    // Runs on a cancelled return as well, so the next stripe finds the table all -1. The pieces
    // must still be there unchanged.
    ~CornerIndex() {
        for (const EdgePiece& piece : pieces_) head_[Slot(piece.a)] = head_[Slot(piece.b)] = -1;
    }
    CornerIndex(const CornerIndex&) = delete;
    CornerIndex& operator=(const CornerIndex&) = delete;

    bool alive(size_t piece) const { return alive_[piece] != 0; }
    void Take(size_t piece) { alive_[piece] = 0; }

    // A piece not yet taken with an end at p, or -1.
    int32_t Touching(TPoint p) const {
        for (int32_t node = head_[Slot(p)]; node >= 0; node = next_[static_cast<size_t>(node)]) {
            // Taken pieces stay in the list and are passed over. node / 2 gets the piece back from
            // either end: 6 and 7 both give 3.
            if (alive_[static_cast<size_t>(node / 2)]) return node / 2;
        }
        return -1;
    }

private:
    // With width 4 a row has 5 corners, so (3, 12) with top 10 is slot 2 * 5 + 3 = 13.
    size_t Slot(TPoint p) const {
        return static_cast<size_t>(p.y - top_) * columns_ + static_cast<size_t>(p.x);
    }
    void Add(TPoint p, int32_t node) {
        int32_t& first = head_[Slot(p)];
        if (first < 0) {
            first = node;
            return;
        }
        // Appended, so that a corner offers its pieces in the order they were made.
        int32_t last = first;
        while (next_[static_cast<size_t>(last)] >= 0) last = next_[static_cast<size_t>(last)];
        next_[static_cast<size_t>(last)] = node;
    }

    const std::vector<EdgePiece>& pieces_;
    size_t columns_;
    int32_t top_;
    std::vector<int32_t>& head_;
    std::vector<int32_t> next_;
    std::vector<uint8_t> alive_;
};

TPoint OtherEnd(const EdgePiece& piece, TPoint p) { return piece.a == p ? piece.b : piece.a; }

}  // namespace

bool LinkEdgePieces(const std::vector<EdgePiece>& pieces, int32_t width, int32_t top, int32_t bottom,
                    RecognitionSink& sink, std::vector<CornerPolyline>& out, std::vector<int32_t>& cornerHeads) {
    if (pieces.empty()) return true;
    CornerIndex corners(pieces, width, top, bottom, cornerHeads);
    // The pieces of each column in the order they were made, to find where a polyline starts.
    std::vector<size_t> columnStart(static_cast<size_t>(width) + 2, 0);
    // Counted one place to the right, so that the sums below turn counts into starts: columns 0, 0
    // and 2 with width 2 give 0, 2, 2, 3, and column c runs from columnStart[c] up to, but not
    // including, columnStart[c + 1].
    for (const EdgePiece& piece : pieces) ++columnStart[static_cast<size_t>(piece.column) + 1];
    for (size_t c = 1; c < columnStart.size(); ++c) columnStart[c] += columnStart[c - 1];
    std::vector<size_t> byColumn(pieces.size());
    {
        std::vector<size_t> fill(columnStart.begin(), columnStart.end() - 1);
        for (size_t i = 0; i < pieces.size(); ++i) byColumn[fill[static_cast<size_t>(pieces[i].column)]++] = i;
    }
    std::vector<size_t> columnEnd(columnStart.begin() + 1, columnStart.end());

    size_t remaining = pieces.size();
    size_t column = 0;
    while (remaining > 0) {
        if (sink.cancelled()) return false;
        // The last piece still free in the leftmost column that has one.
        size_t first = pieces.size();
        // column only rises and columnEnd only falls: a taken piece never becomes free again, so a
        // column once used up stays so.
        while (column <= static_cast<size_t>(width)) {
            size_t& end = columnEnd[column];
            while (end > columnStart[column] && !corners.alive(byColumn[end - 1])) --end;
            if (end > columnStart[column]) {
                first = byColumn[end - 1];
                break;
            }
            ++column;
        }
        if (first == pieces.size()) break;
        corners.Take(first);
        --remaining;
        CornerPolyline line{pieces[first].a, pieces[first].b};
        // Grows the line at its back until no free piece touches it; the second loop below does
        // the same from its front.
        for (int32_t next; (next = corners.Touching(line.back())) >= 0; --remaining) {
            corners.Take(static_cast<size_t>(next));
            line.push_back(OtherEnd(pieces[static_cast<size_t>(next)], line.back()));
        }
        CornerPolyline front;
        for (int32_t next; (next = corners.Touching(front.empty() ? line.front() : front.back())) >= 0; --remaining) {
            corners.Take(static_cast<size_t>(next));
            front.push_back(OtherEnd(pieces[static_cast<size_t>(next)], front.empty() ? line.front() : front.back()));
        }
        if (!front.empty()) line.insert(line.begin(), front.rbegin(), front.rend());
        sink.found(ToVecPolyline(line));
        out.push_back(std::move(line));
        if (remaining % 1000 == 0) sink.caption(197);
    }
    return true;
}

namespace {

uint64_t Key(TPoint p) {
    // Each half goes through uint32_t first; a negative y would otherwise spread its sign over the
    // half that holds x.
    return static_cast<uint64_t>(static_cast<uint32_t>(p.x)) << 32 | static_cast<uint32_t>(p.y);
}

}  // namespace

bool JoinPolylines(std::vector<CornerPolyline>& lines, size_t fresh, RecognitionSink& sink) {
    std::unordered_map<uint64_t, std::vector<size_t>> ends;
    auto index = [&](size_t id) {
        const CornerPolyline& line = lines[id];
        if (line.empty()) return;
        ends[Key(line.front())].push_back(id);
        if (line.back() != line.front()) ends[Key(line.back())].push_back(id);
    };
    for (size_t id = 0; id < lines.size(); ++id) index(id);
    std::vector<uint8_t> alive(lines.size(), 1);

    // Only polylines that meet a new one can join: the old ones did not meet each other before.
    std::vector<size_t> outer;
    for (size_t id = fresh; id < lines.size(); ++id) {
        if (lines[id].empty()) continue;
        outer.push_back(id);
        for (const TPoint p : {lines[id].front(), lines[id].back()}) {
            for (const size_t other : ends[Key(p)]) outer.push_back(other);
        }
    }
    // A line can be entered several times, as a new one and through each end it shares. In sorted
    // order the lower ids take in their partners first.
    std::sort(outer.begin(), outer.end());
    outer.erase(std::unique(outer.begin(), outer.end()), outer.end());

    auto meets = [&](size_t id, TPoint p) {
        // The table still lists ids under corners that a join has since buried inside a line, so
        // the present ends are compared.
        return alive[id] && !lines[id].empty() && (lines[id].front() == p || lines[id].back() == p);
    };
    bool cancelled = false;
    for (const size_t a : outer) {
        if (cancelled) break;
        while (alive[a] && !lines[a].empty()) {
            size_t b = lines.size();
            for (const TPoint p : {lines[a].front(), lines[a].back()}) {
                auto found = ends.find(Key(p));
                if (found == ends.end()) continue;
                for (const size_t other : found->second) {
                    // Of the lines that meet either end, the lowest id wins.
                    if (other != a && other < b && meets(other, p)) b = other;
                }
            }
            if (b == lines.size()) break;
            if (sink.cancelled()) {
                cancelled = true;
                break;
            }
            CornerPolyline& A = lines[a];
            CornerPolyline& B = lines[b];
            // B is turned where needed so that the shared corner lies at the seam, where it then
            // stands twice: 1, 2 and 1, 3 give 3, 1, 1, 2.
            if (A.front() == B.front()) {
                A.insert(A.begin(), B.rbegin(), B.rend());
            } else if (A.front() == B.back()) {
                A.insert(A.begin(), B.begin(), B.end());
            } else if (A.back() == B.front()) {
                A.insert(A.end(), B.begin(), B.end());
            } else {
                A.insert(A.end(), B.rbegin(), B.rend());
            }
            alive[b] = 0;
            B.clear();
            B.shrink_to_fit();
            // The joined line has a new end, which later lookups must find under its id.
            index(a);
        }
    }
    size_t kept = 0;
    for (size_t id = 0; id < lines.size(); ++id) {
        // Also runs after a cancel, so that lines emptied by a join do not stay in the list; the
        // others keep their order.
        if (alive[id]) {
            if (kept != id) lines[kept] = std::move(lines[id]);
            ++kept;
        }
    }
    lines.resize(kept);
    return !cancelled;
}

}  // namespace halvora
