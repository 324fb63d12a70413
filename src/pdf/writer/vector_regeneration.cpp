// DeInterPretVektor. Point numbers: a move one, a line one (its end), a curve three (control
// points and end), a closepath none.
#include "pdf/writer/vector_regeneration.h"

#include "pdf/content/matrix_maths.h"
#include "foundation/number_text.h"
#include "foundation/string_routines.h"
#include "model/page_object.h"
#include "pdf/content/path_operators.h"

namespace halvora {

namespace {

// Rebuilds the content text of a path from its stored points, applying at most one edit on the
// way. The points go through the inverse of the object's matrix, then one pass writes a move,
// line, curve or close for each while a running number n is compared with the selected point.
// Edits that split the path insert a painting operator and a new move between segments, and the
// object's own operator, or a plain stroke, ends the text.
struct Pt {
    float x = 0, y = 0;
};

Pt Map(const TMatrixx& m, float x, float y) {
    return {m[0] * x + m[2] * y + m[4], m[1] * x + m[3] * y + m[5]};
}

std::string P(Pt p) { return FloatToStrPlain(p.x) + " " + FloatToStrPlain(p.y); }

}  // namespace

std::optional<std::string> DeInterPretVektor(const ttext& t, const VektorEdit& e) {
    if (t.path.empty()) return std::string();
    TMatrixx inverse = t.matrix0;
    if (!invertmatrix(inverse)) return std::nullopt;
    const std::string op = WideToByteString(t.textcommand);
    // The painting line; "s" strokes without closing here, and split pieces are strokes.
    const std::string paintsplit = (e.splitintolines || op == "s" ? "S" : op) + "\r\n";
    const std::string paint = (op == "s" ? "S" : op) + "\r\n";
    const int32_t sel = RareOf(t).linenr;
    std::string out;
    int32_t n = 0;
    bool first = true;
    Pt current{};  // the current point before each move, for a deleted move
    // The text command may hold more than the operator, so the word after its last blank is the
    // one tested.
    const size_t blank = op.rfind(' ');
    // The closing segment of an "s", "f" or "b" is the operator's own: it is not written as "h".
    const bool implicit = ClosesBeforePainting(op.substr(blank == std::string::npos ? 0 : blank + 1)) &&
                          t.path.back().closes && t.path.back().draws;
    // With an implicit close the last point is skipped: a move, two lines and a closing segment
    // under "s" come out as m, l, l, s.
    for (size_t i = 0; i + (implicit ? 1 : 0) < t.path.size(); ++i) {
        const TPathPoint& p = t.path[i];
        const TPathXY s = SegmentStart(t.path, i);
        const Pt start = Map(inverse, s.x, s.y), c1 = Map(inverse, p.c1x, p.c1y);
        const Pt c2 = Map(inverse, p.c2x, p.c2y), end = Map(inverse, p.endx, p.endy);
        if (p.draws && p.closes) {
            out += e.splitintolines ? P(end) + " l\r\n" : "h\r\n";
        } else if (p.draws && !p.curve) {
            if (e.insertpoint && sel == n) {
                // A line from 0 0 to 10 4 becomes one to 5 2 and one to 10 4.
                out += P({(end.x - start.x) / 2 + start.x, (end.y - start.y) / 2 + start.y}) + " l\r\n";
                out += P(end) + " l\r\n";
            } else {
                if (!(e.deletepoint && sel == n)) out += P(end) + " l\r\n";
                // Painting ends the current path, so the move to the same end point gives the next
                // segment its start.
                if ((e.breakpath && sel == n) || e.splitintolines) out += paintsplit + P(end) + " m\r\n";
            }
            ++n;
        } else if (p.draws) {
            // A curve owns the numbers n to n + 2, so selecting a control point selects the whole
            // curve for insertion and deletion. Insertion replaces it by two straight lines.
            const bool selected = sel >= n && sel <= n + 2;
            if (e.insertpoint && selected) {
                out += P({(end.x - start.x) / 2 + start.x, (end.y - start.y) / 2 + start.y}) + " l\r\n";
                out += P(end) + " l\r\n";
                n += 3;
            } else {
                if (!(e.deletepoint && selected)) out += P(c1) + " " + P(c2) + " " + P(end) + " c\r\n";
                if ((e.breakpath && sel == n) || e.splitintolines) out += paintsplit + P(end) + " m\r\n";
                ++n;
                // The two remaining numbers of the curve are tested one by one, so a break fires
                // once whichever of the three is selected.
                for (int k = 0; k < 2; ++k) {
                    if (e.breakpath && sel == n) out += paint + P(end) + " m\r\n";
                    ++n;
                }
            }
        } else {
            // Style is read from moves alone, so each move point must have one.
            out += std::to_string(p.style->cap) + " J\r\n" + std::to_string(p.style->join) + " j\r\n[";
            for (const float v : DashLengths(p)) out += FloatToStrPlain(v) + " ";
            out += "]" + std::to_string(p.style->dashphase) + " d\r\n";
            if (!first && ((e.breakpath && sel == n) || e.splitintolines)) out += paintsplit;
            if (!first && e.ungroup) out += paint;
            // A deleted move goes to the previous end point, so the next segment starts there. The
            // first move stays, as there is no earlier point to start from.
            out += (e.deletepoint && !first && sel == n ? P(current) : P(end)) + " m\r\n";
            ++n;
        }
        current = end;
        first = false;
    }
    out += (e.splitintolines ? std::string("S") : op) + "\r\n";
    return out;
}

}  // namespace halvora
