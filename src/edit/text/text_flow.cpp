#include "edit/text/text_flow.h"

#include "pdf/content/content_splice.h"
#include "pdf/content/matrix_maths.h"
#include "edit/objects/text_position.h"
#include "edit/gestures/pixel_rounding.h"
#include "edit/objects/view_geometry.h"
#include "model/document_state.h"
#include "model/modified_state.h"

#include <algorithm>
#include <climits>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <cmath>
#include <vector>

namespace halvora {

// A run of the caret page: a text record with characters, and its rectangle. Outside the unnamed
// namespace, because FlowNeighbours keeps a list of them.
struct TextFlowRun {
    int32_t index = 0;
    int32_t ordinal = 0;
    TRect r;
};

namespace {

using Run = TextFlowRun;

bool IsRun(const ttext& t) { return t.objtyp == kObjText && t.textobj && !t.textobj->codetext.empty(); }

// The runs of the caret page in list order; withempty also takes record keep when it is empty.
std::vector<Run> PageRuns(DocumentState& doc, const CaretModel& c, int32_t keep = -1) {
    std::vector<Run> runs;
    if (!CaretPageValid(doc, c)) return runs;
    const ViewGeometry v = PageViewOf(doc, c.cursorpage);
    int32_t ordinal = 0;
    for (size_t i = 0; i < doc.texte.count; ++i) {
        const ttext& t = doc.texte[i];
        if (t.page != c.cursorpage) continue;
        const auto index = static_cast<int32_t>(i);
        if (IsRun(t) || (index == keep && t.objtyp == kObjText && t.textobj)) {
            runs.push_back({index, ordinal, TextRunRect(t, v)});
        }
        ++ordinal;
    }
    return runs;
}

// The middle third of o's height meets r's vertical extent (the line test of the movers).
bool SameLine(const TRect& r, const TRect& o) {
    const int32_t h = o.bottom - o.top;
    return r.bottom >= o.top + h / 3 && o.top + 2 * h / 3 >= r.top;
}
bool SameColumn(const TRect& r, const TRect& o) {
    const int32_t w = o.right - o.left;
    return r.right >= o.left + w / 3 && o.left + 2 * w / 3 >= r.left;
}
// The line test of the look-ups and distances.
bool OnLine(const TRect& r, const TRect& o) {
    const int32_t h = o.bottom - o.top;
    return o.top + h / 3 <= r.bottom && o.bottom - h / 3 >= r.top;
}
bool InColumn(const TRect& r, const TRect& o) {
    const int32_t w = o.right - o.left;
    return o.left + w / 3 <= r.right && o.right - w / 3 >= r.left;
}

bool OverlapX(const TRect& r, const TRect& o) { return o.right >= r.left && r.right >= o.left; }

const ttext* Record(const DocumentState& doc, int32_t index) {
    if (index < 0 || static_cast<uint32_t>(index) >= doc.texte.count) return nullptr;
    return &doc.texte[static_cast<size_t>(index)];
}

// Picks the candidate with the smallest key; ties keep the first met.
template <typename Test, typename Key>
int32_t Nearest(const std::vector<Run>& runs, Test test, Key key) {
    int32_t best = -1;
    int64_t bestkey = 0;
    for (const Run& o : runs) {
        if (!test(o)) continue;
        const int64_t k = key(o);
        if (best == -1 || k < bestkey) {
            best = o.index;
            bestkey = k;
        }
    }
    return best;
}

// One run to move: by (sx, sy) pixels, right and up.
struct Move {
    int32_t index = 0;
    float sx = 0, sy = 0;
};

// Readers of the frame's pieces: each takes its text at i and moves i past it.
bool Literal(std::string_view s, size_t& i, std::string_view text) {
    if (s.substr(i, text.size()) != text) return false;
    i += text.size();
    return true;
}

// A number as the frame writes it: sign, digits and point, an exponent.
bool Number(std::string_view s, size_t& i) {
    const size_t start = i;
    if (i < s.size() && s[i] == '-') ++i;
    const size_t digits = i;
    while (i < s.size() && ((s[i] >= '0' && s[i] <= '9') || s[i] == '.')) ++i;
    if (i == digits) {
        i = start;
        return false;
    }
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
    }
    return true;
}

bool Matrix(std::string_view s, size_t& i) {
    for (int k = 0; k < 6; ++k) {
        if (!Number(s, i) || !Literal(s, i, " ")) return false;
    }
    return Literal(s, i, "Tm\r");
}

// The frame an earlier move put around the run: its prefix " 0 TL a b c d e f Tm\r" ends where the
// run's operand starts and its suffix " a b c d e f Tm\r[()j]TJ l TL\r" follows the run's operator.
// Returns where the prefix begins. The suffix sets the text matrix and leading again after the
// run, so a newer prefix can take the old one's place: the drawing is the same as with a second
// frame inside the first, and the content does not grow with every key typed.
std::optional<int32_t> EarlierFramePrefix(std::span<const uint8_t> content, const ttext& t) {
    constexpr int32_t kWindow = 240;
    const auto size = static_cast<int32_t>(content.size());
    if (t.streampos < 1 || t.streamend2 < t.streampos || t.streamend2 >= size) return std::nullopt;
    const auto text = [&](int32_t from, int32_t to) {
        return std::string_view(reinterpret_cast<const char*>(content.data()) + from, static_cast<size_t>(to - from));
    };
    const std::string_view after = text(t.streamend2, std::min(size, t.streamend2 + kWindow));
    size_t i = 0;
    if (!Literal(after, i, " ") || !Matrix(after, i) || !Literal(after, i, "[()") || !Number(after, i) ||
        !Literal(after, i, "]TJ ") || !Number(after, i) || !Literal(after, i, " TL\r")) {
        return std::nullopt;
    }
    const int32_t from = std::max(0, t.streampos - kWindow);
    const std::string_view before = text(from, t.streampos);
    const size_t at = before.rfind(" 0 TL ");
    if (at == std::string_view::npos) return std::nullopt;
    size_t k = at + 6;
    if (!Matrix(before, k) || k != before.size()) return std::nullopt;
    return from + static_cast<int32_t>(at);
}

// Moves the runs: each run's operand is framed by a prefix that sets its moved text matrix and a
// suffix that sets the old one again and moves over the run ("[()j]TJ"), all in one rebuild of
// the content; a run framed by an earlier move gets the new prefix in place of the old one. The page is not read again: the runs' offsets and cached geometry follow, and the
// one record each suffix makes when the page is read is added behind its run, so the list stays
// equal to a fresh reading. The caret and the anchor keep their records.
int32_t MoveRuns(DocumentState& doc, CaretModel& c, const std::vector<Move>& moves) {
    if (moves.empty() || !CaretPageValid(doc, c)) return 0;
    TPageRec* page = PageToEdit(doc, c.cursorpage, false);
    if (!page) return 0;
    const ViewGeometry v = PageViewOf(doc, c.cursorpage);
    const double k = 1.0 / v.z;  // pixels to points
    std::span<const uint8_t> content = PageContent(*page);
    std::vector<ContentInsertion> insertions;
    struct Closing {
        int32_t index;
        int32_t open, op;
    };
    std::vector<Closing> closings;
    std::vector<ContentReplacement> reframed;
    int32_t reframedruns = 0;
    for (const Move& m : moves) {
        ttext& t = doc.texte[static_cast<size_t>(m.index)];
        if (!t.textobj || t.streampos < 0 || t.streampos > t.streamend2 ||
            static_cast<size_t>(t.streamend2) > content.size()) {
            continue;
        }
        TMatrixx inv = t.textobj->matrix1;
        if (!invertmatrix(inv)) continue;
        const double px = m.sx * k, py = m.sy * k;
        const double dx = px * inv[0] + py * inv[2], dy = px * inv[1] + py * inv[3];
        const TMatrixx old = t.matrix0;
        TMatrixx moved = old;
        moved[4] = static_cast<float>(moved[4] + dx);
        moved[5] = static_cast<float>(moved[5] + dy);
        TextPositionTexts pieces = TextPositionPieces(t, moved, old, false, 0);
        const size_t open = pieces.suffix.find("[()");
        const size_t op = pieces.suffix.find("]TJ");
        if (pieces.prefix.empty() || open == std::string::npos || op == std::string::npos) continue;
        const TRect before = TextRunRect(t, v);
        const std::optional<int32_t> framed = EarlierFramePrefix(content, t);
        if (framed) {
            reframed.push_back({*framed, t.streampos - 1, std::move(pieces.prefix)});
        } else {
            // At one offset a suffix goes in before a prefix: it ends the run in front.
            insertions.push_back({t.streamend2, 0, std::move(pieces.suffix)});
            insertions.push_back({t.streampos, 1, std::move(pieces.prefix)});
        }
        t.matrix0 = moved;
        t.textobj->matrix2[4] = static_cast<float>(t.textobj->matrix2[4] + px);
        t.textobj->matrix2[5] = static_cast<float>(t.textobj->matrix2[5] + py);
        t.xp = static_cast<float>(t.xp + px);
        t.yp = static_cast<float>(t.yp + py);
        if (t.rare) Rare(t).screenrre = TextRunRect(t, v);
        UpdateIndrawOnlyVisible(c, before, RoundPixelOr(m.sx, 0), RoundPixelOr(m.sy, 0), false);
        if (framed) ++reframedruns;
        else closings.push_back({m.index, static_cast<int32_t>(open), static_cast<int32_t>(op)});
    }
    if (!reframed.empty()) {
        // The prefixes hold no records: what lies behind a replaced one moves by its change in length.
        std::sort(reframed.begin(), reframed.end(), [](const auto& a, const auto& b) { return a.from < b.from; });
        std::vector<std::pair<int32_t, int64_t>> change;  // last byte replaced, change up to there
        int64_t total = 0;
        for (const ContentReplacement& r : reframed) {
            total += static_cast<int64_t>(r.text.size()) - (r.too - r.from + 1);
            change.emplace_back(r.too, total);
        }
        const auto moved = [&](int32_t offset) {
            const auto it = std::lower_bound(change.begin(), change.end(), std::make_pair(offset, int64_t{INT64_MIN}));
            return it == change.begin() ? offset : static_cast<int32_t>(offset + std::prev(it)->second);
        };
        StoreContent(*page, WithReplacements(content, std::move(reframed)));
        content = PageContent(*page);
        for (ttext& r : doc.texte) {
            if (r.page != c.cursorpage) continue;
            r.streampos = moved(r.streampos);
            r.streamend = moved(r.streamend);
            r.streamend2 = moved(r.streamend2);
        }
        for (ContentInsertion& in : insertions) in.offset = moved(in.offset);
        SetStateToModified(doc);
    }
    if (closings.empty()) return reframedruns;
    // The offsets of the page's records: a start moves by what goes in at or before it, an end
    // (streamend2, just past an operator) by what goes in before it.
    std::vector<std::pair<int32_t, int64_t>> grow;  // offset, length inserted there and before
    for (const ContentInsertion& in : insertions) grow.emplace_back(in.offset, static_cast<int64_t>(in.text.size()));
    std::sort(grow.begin(), grow.end());
    for (size_t i = 1; i < grow.size(); ++i) grow[i].second += grow[i - 1].second;
    const auto shifted = [&](int32_t offset, bool end) {
        const auto it = end ? std::lower_bound(grow.begin(), grow.end(), std::make_pair(offset, int64_t{INT64_MIN}))
                            : std::upper_bound(grow.begin(), grow.end(), std::make_pair(offset, int64_t{INT64_MAX}));
        return it == grow.begin() ? offset : static_cast<int32_t>(offset + std::prev(it)->second);
    };
    StoreContent(*page, WithInsertions(content, std::move(insertions)));
    for (ttext& r : doc.texte) {
        if (r.page != c.cursorpage) continue;
        r.streampos = shifted(r.streampos, false);
        r.streamend = shifted(r.streamend, false);
        r.streamend2 = shifted(r.streamend2, true);
    }
    SetStateToModified(doc);

    // The record of each suffix's closing move, behind its run.
    std::vector<std::optional<ttext>> after(doc.texte.count);
    for (const Closing& cl : closings) {
        const ttext& t = doc.texte[static_cast<size_t>(cl.index)];
        ttext e;
        e.objtyp = kObjText;
        e.page = t.page;
        e.fontnr = t.fontnr;
        e.smode = t.smode;
        e.textobj = std::make_unique<ttextobj>();
        e.textobj->codepage = t.textobj->codepage;
        e.textobj->matrix1 = t.textobj->matrix1;
        e.textobj->matrix2 = t.textobj->matrix2;
        e.textobj->hscaling = t.textobj->hscaling;
        e.matrix0 = t.matrix0;
        e.streampos = t.streamend2 + cl.open;
        e.streamend = t.streamend2 + cl.op + 1;
        e.streamend2 = e.streamend + 2;
        after[static_cast<size_t>(cl.index)] = std::move(e);
    }
    const std::optional<int32_t> caret = CaretRecord(doc, c), anchor = AnchorRecord(doc, c);
    int32_t caretshift = 0, anchorshift = 0;
    std::vector<ttext> records;
    records.reserve(doc.texte.count + closings.size());
    for (size_t i = 0; i < doc.texte.count; ++i) {
        records.push_back(std::move(doc.texte[i]));
        if (!after[i]) continue;
        records.push_back(std::move(*after[i]));
        if (caret && static_cast<int32_t>(i) < *caret) ++caretshift;
        if (anchor && static_cast<int32_t>(i) < *anchor) ++anchorshift;
    }
    doc.texte.Clear();
    doc.texte.Reserve(static_cast<uint32_t>(records.size()));
    for (ttext& r : records) *doc.texte.Add() = std::move(r);
    c.cursorObj += caretshift;
    c.cursorobj2 += anchorshift;
    return reframedruns + static_cast<int32_t>(closings.size());
}

// The flow limits in pixels. A limit set far beyond the page (the searches switch the limits off
// with 1e10) stays far beyond it instead of falling back to the page's corner.
int32_t FlowPx(double z, float limit) { return RoundPixelOr(std::clamp(limit * z, -kMaxPixel, kMaxPixel), 0); }

}  // namespace

FlowPixels FlowInPixels(DocumentState& doc, const CaretModel& c) {
    const double z = PageViewOf(doc, c.cursorpage).z;
    return {FlowPx(z, c.maxflowx), FlowPx(z, c.maxflowy), FlowPx(z, c.maxflowx2), FlowPx(z, c.maxflowy2)};
}

struct FlowNeighbours::Runs {
    std::vector<TextFlowRun> runs;
};

FlowNeighbours::FlowNeighbours(DocumentState& doc, const CaretModel& c)
    : doc_(doc), valid_(CaretPageValid(doc, c)), runs_(std::make_unique<Runs>()) {
    if (!valid_) return;
    f_ = FlowInPixels(doc, c);
    runs_->runs = PageRuns(doc, c);
}

FlowNeighbours::~FlowNeighbours() = default;

int32_t FlowNeighbours::Right(int32_t obj) const {
    const ttext* self = Record(doc_, obj);
    if (!self || !valid_) return -1;
    const TRect R = RunRectOf(doc_, obj);
    const bool empty = !self->textobj || self->textobj->codetext.empty();
    return Nearest(
        runs_->runs,
        [&](const Run& o) {
            const bool side = empty ? o.r.left >= R.left : R.left < o.r.left;
            return o.index != obj && OnLine(R, o.r) && side && o.r.right < f_.x;
        },
        [&](const Run& o) { return int64_t{o.r.left} - R.left; });
}

int32_t FlowNeighbours::Left(int32_t obj) const {
    if (!Record(doc_, obj) || !valid_) return -1;
    const TRect R = RunRectOf(doc_, obj);
    return Nearest(
        runs_->runs,
        [&](const Run& o) { return OnLine(R, o.r) && o.r.left < R.left && o.r.left > f_.x2; },
        [&](const Run& o) { return int64_t{R.right} - o.r.right; });
}

int32_t FlowNeighbours::Bottom(int32_t obj) const {
    if (!Record(doc_, obj) || !valid_) return -1;
    const TRect R = RunRectOf(doc_, obj);
    return Nearest(
        runs_->runs,
        [&](const Run& o) {
            const int32_t h = o.r.bottom - o.r.top;
            return o.index != obj && OverlapX(R, o.r) && o.r.top + h / 3 >= R.bottom && o.r.bottom <= f_.y &&
                   o.r.left >= f_.x2 && o.r.right <= f_.x;
        },
        [&](const Run& o) { return int64_t{o.r.top} - R.top; });
}

int32_t FlowNeighbours::Top(int32_t obj, bool mustnotbeinnextline) const {
    if (!Record(doc_, obj) || !valid_) return -1;
    const TRect R = RunRectOf(doc_, obj);
    return Nearest(
        runs_->runs,
        [&](const Run& o) {
            const int32_t h = o.r.bottom - o.r.top;
            if (o.index == obj || R.bottom - o.r.bottom <= 0) return false;
            if (!mustnotbeinnextline && o.r.bottom < 2 * R.top - R.bottom) return false;
            return OverlapX(R, o.r) && R.top >= o.r.bottom - h / 3 && o.r.top >= f_.y2 && o.r.left >= f_.x2 &&
                   o.r.right <= f_.x;
        },
        [&](const Run& o) { return int64_t{R.bottom} - o.r.bottom; });
}

int32_t GetObjectOntheright(DocumentState& doc, const CaretModel& c, int32_t obj) {
    return FlowNeighbours(doc, c).Right(obj);
}

int32_t GetObjectOntheleft(DocumentState& doc, const CaretModel& c, int32_t obj) {
    return FlowNeighbours(doc, c).Left(obj);
}

int32_t GetObjectOntheBottom(DocumentState& doc, const CaretModel& c, int32_t obj) {
    return FlowNeighbours(doc, c).Bottom(obj);
}

int32_t GetObjectOnthetop(DocumentState& doc, const CaretModel& c, int32_t obj, bool mustnotbeinnextline) {
    return FlowNeighbours(doc, c).Top(obj, mustnotbeinnextline);
}

namespace {

// The outer ends of orre's line or column: the runs on it within the flow limits.
template <typename Step>
float OuterEnd(DocumentState& doc, const CaretModel& c, const TRect& orre, bool column, int32_t start, Step step) {
    if (!CaretPageValid(doc, c)) return static_cast<float>(start);
    const FlowPixels f = FlowInPixels(doc, c);
    int32_t p = start;
    const std::vector<Run> runs = PageRuns(doc, c);
    for (auto it = runs.rbegin(); it != runs.rend(); ++it) {
        const TRect& o = it->r;
        const bool on = column ? InColumn(orre, o) && o.top >= f.y2 && o.bottom <= f.y
                               : OnLine(orre, o) && o.left >= f.x2 && o.right <= f.x;
        if (on) p = step(p, o);
    }
    return static_cast<float>(p);
}

}  // namespace

float MoveObjToTheOuterRight(DocumentState& doc, const CaretModel& c, const TRect& orre) {
    return OuterEnd(doc, c, orre, false, orre.left, [](int32_t p, const TRect& o) { return std::max(p, o.right); }) -
           static_cast<float>(orre.left);
}

float MoveObjToTheOuterLeft(DocumentState& doc, const CaretModel& c, const TRect& orre) {
    return static_cast<float>(orre.left) -
           OuterEnd(doc, c, orre, false, orre.left, [](int32_t p, const TRect& o) { return std::min(p, o.left); });
}

float MoveObjToTheOuterBottom(DocumentState& doc, const CaretModel& c, const TRect& orre) {
    return OuterEnd(doc, c, orre, true, orre.bottom, [](int32_t p, const TRect& o) { return std::max(p, o.bottom); }) -
           static_cast<float>(orre.bottom);
}

float MoveObjToTheOuterTop(DocumentState& doc, const CaretModel& c, const TRect& orre) {
    return static_cast<float>(orre.top) -
           OuterEnd(doc, c, orre, true, orre.top, [](int32_t p, const TRect& o) { return std::min(p, o.top); });
}

namespace {

// The straight movers: the runs passing test move by (deltax, deltay).
template <typename Test>
int32_t MoveStraight(DocumentState& doc, CaretModel& c, float deltax, float deltay, Test test) {
    if (!CaretPageValid(doc, c)) return 0;
    const FlowPixels f = FlowInPixels(doc, c);
    std::vector<Move> moves;
    for (const Run& o : PageRuns(doc, c)) {
        if (test(o.r, f)) moves.push_back({o.index, deltax, deltay});
    }
    return MoveRuns(doc, c, moves);
}

}  // namespace

int32_t CorrectObjsOnTheRight(DocumentState& doc, CaretModel& c, int32_t, float deltax, float deltay,
                              const TRect& orre) {
    return MoveStraight(doc, c, deltax, deltay, [&](const TRect& o, const FlowPixels& f) {
        return SameLine(orre, o) && orre.left < o.left && o.right <= f.x;
    });
}

int32_t CorrectObjsOnTheLeft(DocumentState& doc, CaretModel& c, int32_t, float deltax, float deltay,
                             const TRect& orre) {
    return MoveStraight(doc, c, deltax, deltay, [&](const TRect& o, const FlowPixels& f) {
        return SameLine(orre, o) && o.right < orre.right && o.left >= f.x2;
    });
}

int32_t CorrectObjsOnTheBottom(DocumentState& doc, CaretModel& c, int32_t, float deltax, float deltay,
                               const TRect& orre) {
    return MoveStraight(doc, c, deltax, deltay, [&](const TRect& o, const FlowPixels& f) {
        return SameColumn(orre, o) && orre.top < o.top && o.bottom <= f.y;
    });
}

int32_t CorrectObjsOnTheTop(DocumentState& doc, CaretModel& c, int32_t, float deltax, float deltay,
                            const TRect& orre) {
    return MoveStraight(doc, c, deltax, deltay, [&](const TRect& o, const FlowPixels& f) {
        return SameColumn(orre, o) && o.bottom < orre.bottom && o.top >= f.y2;
    });
}

namespace {

// The diagonal movers. restofline selects the rest of theobj's line or column (moved by both
// components), following the runs of the following lines (moved across the line only: by deltay
// for horizontal text, by deltax for vertical text).
template <typename RestOfLine, typename Following>
int32_t MoveDiagonal(DocumentState& doc, CaretModel& c, int32_t theobj, float deltax, float deltay, bool moveself,
                     bool vertical, RestOfLine restofline, Following following) {
    if (!CaretPageValid(doc, c)) return 0;
    const FlowPixels f = FlowInPixels(doc, c);
    std::vector<Move> moves;
    for (const Run& o : PageRuns(doc, c, moveself ? theobj : -1)) {
        if (o.index == theobj) {
            if (moveself) moves.push_back({o.index, deltax, deltay});
            continue;
        }
        if (!c.reflow || !IsRun(doc.texte[static_cast<size_t>(o.index)])) continue;
        if (restofline(o.r, f)) {
            moves.push_back({o.index, deltax, deltay});
        } else if (following(o.r, f)) {
            moves.push_back({o.index, vertical ? deltax : 0.0f, vertical ? 0.0f : deltay});
        }
    }
    return MoveRuns(doc, c, moves);
}

}  // namespace

int32_t CorrectObjsOnTheBottomAndOnTheRight(DocumentState& doc, CaretModel& c, int32_t theobj, float deltax,
                                            float deltay, const TRect& orre, bool moveself) {
    return MoveDiagonal(
        doc, c, theobj, deltax, deltay, moveself, false,
        [&](const TRect& o, const FlowPixels& f) { return SameLine(orre, o) && orre.left < o.left && o.left <= f.x; },
        [&](const TRect& o, const FlowPixels& f) {
            const int32_t h = o.bottom - o.top;
            return orre.bottom < o.top + h / 3 && o.right <= f.x && o.bottom <= f.y && o.left > f.x2;
        });
}

int32_t CorrectObjsOnTheTopAndOnTheLeft(DocumentState& doc, CaretModel& c, int32_t theobj, float deltax, float deltay,
                                        const TRect& orre, bool moveself) {
    return MoveDiagonal(
        doc, c, theobj, deltax, deltay, moveself, false,
        [&](const TRect& o, const FlowPixels& f) {
            return SameLine(orre, o) && o.right < orre.right && o.right >= f.x2;
        },
        [&](const TRect& o, const FlowPixels& f) {
            const int32_t h = o.bottom - o.top;
            return o.bottom - h / 3 < orre.top && o.right <= f.x && o.top >= f.y2 && o.left > f.x2;
        });
}

int32_t CorrectObjsOnTheLeftAndOnTheBottom(DocumentState& doc, CaretModel& c, int32_t theobj, float deltax,
                                           float deltay, const TRect& orre, bool moveself) {
    return MoveDiagonal(
        doc, c, theobj, deltax, deltay, moveself, true,
        [&](const TRect& o, const FlowPixels& f) { return SameColumn(orre, o) && orre.top < o.top && o.bottom <= f.y; },
        [&](const TRect& o, const FlowPixels& f) {
            const int32_t w = o.right - o.left;
            return o.right - w / 3 < orre.left && o.bottom <= f.y && o.left > f.x2 && o.top > f.y2;
        });
}

int32_t CorrectObjsOnTheRightAndOnTheTop(DocumentState& doc, CaretModel& c, int32_t theobj, float deltax,
                                         float deltay, const TRect& orre, bool moveself) {
    return MoveDiagonal(
        doc, c, theobj, deltax, deltay, moveself, true,
        [&](const TRect& o, const FlowPixels& f) {
            return SameColumn(orre, o) && o.bottom < orre.bottom && o.top >= f.y2;
        },
        [&](const TRect& o, const FlowPixels& f) {
            const int32_t w = o.right - o.left;
            return orre.right < o.left + w / 3 && o.top >= f.y2 && o.right <= f.x && o.bottom < f.y;
        });
}

void FindMaxx(DocumentState& doc, CaretModel& c, bool maximum, int32_t startobj, bool useotherwidth, float ow, float oh,
              int32_t pagebitwidth, int32_t pagebitheight) {
    const ViewGeometry v = PageViewOf(doc, c.cursorpage);
    const double z = v.z > 0 ? v.z : 96.0 / 72.0;
    const double m = 216.0 / doc.interp.screendpi * 100.0 / doc.view.zoomed;
    c.maxflowx2 = 0;
    c.maxflowy2 = 0;
    if (useotherwidth) {
        c.maxflowx = static_cast<float>(ow - m);
        c.maxflowy = static_cast<float>(oh - m);
    } else if (CaretPageValid(doc, c)) {
        const TPageBox& b = doc.pages[static_cast<size_t>(c.cursorpage - 1)].pagebox;
        c.maxflowx = static_cast<float>(std::fabs(b.x2 - b.x1) - m);
        c.maxflowy = static_cast<float>(std::fabs(b.y2 - b.y1) - m);
    }
    c.wasmaximum = maximum;
    if (maximum || !CaretPageValid(doc, c)) return;
    const ttext* start = Record(doc, startobj);
    if (!start || start->page != c.cursorpage || !start->textobj) return;
    const int32_t Wb = pagebitwidth > 0 ? pagebitwidth : v.width;
    const int32_t Hb = pagebitheight > 0 ? pagebitheight : v.height;
    const auto points = [&](int32_t px) { return static_cast<float>((px + 1) / z); };

    // The region grows from the start run over the runs that come near it.
    int32_t left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
    bool grew = false;
    const auto add = [&](const TRect& o) {
        if (o.right > right && o.right <= Wb) right = o.right, c.maxflowx = points(right), grew = true;
        if (o.bottom > bottom && o.bottom <= Hb) bottom = o.bottom, c.maxflowy = points(bottom), grew = true;
        if (o.left < left && o.left >= 0) left = o.left, c.maxflowx2 = points(left - 2), grew = true;
        if (o.top < top && o.top >= 1) top = o.top, c.maxflowy2 = points(top - 2), grew = true;
    };
    const TRect s = TextRunRect(*start, v);
    add(s);
    const float theta = RunAngle(*start);
    const std::vector<Run> runs = PageRuns(doc, c);
    const int32_t g = std::min(RoundPixelOr(doc.view.zoomed * 10 / 100, 0), 2 * std::min(s.right - s.left, s.bottom - s.top));
    const size_t n = runs.size();
    for (size_t pass = 0; pass < n; ++pass) {
        grew = false;
        for (const Run& o : runs) {
            if (right + g >= o.r.left && o.r.right >= left - g && bottom + g >= o.r.top && o.r.bottom >= top - g) add(o.r);
        }
        if (!grew) break;
    }

    // Out to the next obstacle in the reading direction and where the lines follow.
    const auto band = [&](const TRect& o) { return o.bottom >= top && o.top <= bottom; };
    const auto overlapx = [&](const TRect& o) { return o.right >= left && o.left <= right; };
    const auto widen = [&](float& limit, int32_t px, bool grows) {
        const float p = points(px);
        limit = grows ? std::max(limit, p) : std::min(limit, p);
    };
    int32_t lx = 0, ly = 0;
    switch (ClassOfAngle(theta)) {
        case TextClass::Upright:
            lx = Wb - 3, ly = Hb - 3;
            for (const Run& o : runs) {
                if (band(o.r) && o.r.left >= right) lx = std::min(lx, o.r.left - 5);
                if ((overlapx(o.r) || o.r.left >= right) && o.r.top >= bottom) ly = std::min(ly, o.r.top - 5);
            }
            widen(c.maxflowx, lx, true);
            widen(c.maxflowy, ly, true);
            break;
        case TextClass::Down180:
            lx = 3, ly = 3;
            for (const Run& o : runs) {
                if (band(o.r) && o.r.right <= left) lx = std::max(lx, o.r.right + 5);
                if ((overlapx(o.r) || o.r.right <= left) && o.r.bottom <= top) ly = std::max(ly, o.r.bottom + 5);
            }
            widen(c.maxflowx2, lx, false);
            widen(c.maxflowy2, ly, false);
            break;
        case TextClass::Up90:
            lx = Wb - 3, ly = 0;
            for (const Run& o : runs) {
                if ((band(o.r) || o.r.bottom <= top) && o.r.left >= right) lx = std::min(lx, o.r.left - 5);
                if (overlapx(o.r) && o.r.bottom <= top) ly = std::max(ly, o.r.bottom + 5);
            }
            widen(c.maxflowx, lx, true);
            widen(c.maxflowy2, ly, false);
            break;
        case TextClass::Down90:
            lx = 0, ly = Hb - 3;
            for (const Run& o : runs) {
                if ((band(o.r) || o.r.top >= bottom) && o.r.right <= left) lx = std::max(lx, o.r.right + 5);
                if (overlapx(o.r) && o.r.top >= bottom) ly = std::min(ly, o.r.top - 5);
            }
            widen(c.maxflowx2, lx, false);
            widen(c.maxflowy, ly, true);
            break;
    }
}

}  // namespace halvora
