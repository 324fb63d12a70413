// The marked text of direct typing: which characters lie between the anchor and the caret, and
// their deletion, recolouring and copy.
#include "pdf/content/content_splice.h"
#include "edit/objects/property_changes.h"
#include "edit/objects/view_geometry.h"
#include "edit/text/char_insert.h"
#include "edit/text/string_rewriting.h"
#include "edit/text/text_flow.h"
#include "edit/text/text_unicode.h"
#include "edit/text/typing.h"
#include "edit/text/typing_steps.h"
#include "edit/gestures/pixel_rounding.h"
#include "model/document_state.h"
#include "model/modified_state.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace halvora {

namespace {

// The middle third of o's height meets the vertical extent of r.
bool OnLineOf(const TRect& r, const TRect& o) {
    const int32_t h = o.bottom - o.top;
    return o.top + h / 3 <= r.bottom && o.top + 2 * h / 3 >= r.top;
}

int32_t CaretX(DocumentState& doc, int32_t index, int32_t pos) {
    const std::optional<CaretGeometry> g = CaretAt(doc, index, pos);
    return g ? g->x : 0;
}

// A cell from x1 to x2 over the height of r.
TRect Cell(const TRect& r, int32_t x1, int32_t x2) { return {std::min(x1, x2), r.top, std::max(x1, x2), r.bottom}; }

}  // namespace

MarkingLayout ComputeMarking(DocumentState& doc, CaretModel& c) {
    MarkingLayout out;
    c.exchanged = false;
    if (!c.HasMarking()) return out;
    const std::optional<int32_t> ia = CaretRecord(doc, c), ib = AnchorRecord(doc, c);
    if (!ia || !ib) return out;
    const TRect A = RunRectOf(doc, *ia), B = RunRectOf(doc, *ib);
    const int32_t hB = B.bottom - B.top;
    bool caretfirst;
    if (A.bottom < B.top + hB / 3 || B.top + 2 * hB / 3 < A.top) {
        out.oneline = false;
        caretfirst = A.top < B.top;
    } else {
        out.oneline = true;
        caretfirst = A.left < B.left;
    }
    if (*ia == *ib) {
        const int32_t lo = std::min(c.cursorPos, c.cursorpos2), hi = std::max(c.cursorPos, c.cursorpos2);
        out.cells.push_back(Cell(A, CaretX(doc, *ia, lo), CaretX(doc, *ia, hi)));
        out.ranges.push_back({*ia, lo + 1, hi + 1});
        out.exchanged = c.cursorPos < c.cursorpos2;
        c.oneline = true;
        c.exchanged = out.exchanged;
        return out;
    }
    out.exchanged = caretfirst;
    const int32_t fi = caretfirst ? *ia : *ib, si = caretfirst ? *ib : *ia;
    const int32_t fp = caretfirst ? c.cursorPos : c.cursorpos2, sp = caretfirst ? c.cursorpos2 : c.cursorPos;
    const TRect F = caretfirst ? A : B, S = caretfirst ? B : A;
    out.cells.push_back(Cell(F, CaretX(doc, fi, fp), F.right));
    out.cells.push_back(Cell(S, S.left, CaretX(doc, si, sp)));
    out.ranges.push_back({fi, fp + 1, CodeCount(doc, fi)});
    out.ranges.push_back({si, 0, sp + 1});
    // The runs between the two ends in reading order, within the flow's horizontal limits.
    const FlowPixels f = FlowInPixels(doc, c);
    for (size_t i = 0; i < doc.texte.count; ++i) {
        const auto index = static_cast<int32_t>(i);
        const ttext& t = doc.texte[i];
        if (t.page != c.cursorpage || index == fi || index == si || CodeCount(doc, index) == 0) continue;
        const TRect o = RunRectOf(doc, index);
        if (!(f.x2 < o.left && o.right <= f.x)) continue;
        const bool onF = OnLineOf(F, o), onS = OnLineOf(S, o);
        bool between;
        if (onF || onS) {
            between = (!onF || o.left > F.left) && (!onS || o.right < S.right);
        } else {
            between = o.top >= F.top && o.bottom <= S.bottom;
        }
        if (!between) continue;
        out.cells.push_back(o);
        out.ranges.push_back({index, 0, CodeCount(doc, index)});
    }
    c.oneline = out.oneline;
    c.exchanged = out.exchanged;
    return out;
}

namespace {

float MarkedWidth(const DocumentState& doc, const MarkedRange& m) {
    float w = 0;
    for (int32_t i = m.from; i < m.to; ++i) w += Zeichenbreite(doc, m.index, i);
    return w;
}

bool CutRange(DocumentState& doc, const MarkedRange& m) {
    if (m.to <= m.from) return false;
    if (!DelCharacters(doc, m.index, m.from, m.to - m.from, false)) return false;
    RecomputeRunWidth(doc.texte[static_cast<size_t>(m.index)]);
    return true;
}

// Empties the strings of the runs marked as a whole and reads the page again: their operators
// stay, every string becomes "()".
bool EmptyWholeRuns(DocumentState& doc, const CaretModel& c, const std::vector<MarkedRange>& whole) {
    if (whole.empty()) return true;
    if (!PageToEdit(doc, c.cursorpage)) return false;  // message 53
    const int32_t shown = doc.view.pageed;
    doc.view.pageed = c.cursorpage;
    for (ttext& t : doc.texte) t.deletethis = false;
    for (const MarkedRange& m : whole) doc.texte[static_cast<size_t>(m.index)].deletethis = true;
    const bool done = DeleteMarkedTexts(doc);
    for (ttext& t : doc.texte) t.deletethis = false;
    doc.view.pageed = shown;
    if (done) InterpretPageAgain(doc, c.cursorpage - 1);
    return done;
}

}  // namespace

bool DeleteMarkierung(DocumentState& doc, CaretModel& c) {
    const MarkingLayout layout = ComputeMarking(doc, c);
    if (layout.ranges.empty()) {
        PlaceCaret(c, c.cursorObj, c.cursorPos);
        return false;
    }
    const double z = PageViewOf(doc, c.cursorpage).z;
    if (c.cursorObj == c.cursorobj2) {
        const MarkedRange m = layout.ranges[0];
        const TRect R = RunRectOf(doc, m.index);
        const float wd = MarkedWidth(doc, m);
        const bool cut = CutRange(doc, m);
        PlaceCaret(c, c.cursorObj, std::min(c.cursorPos, c.cursorpos2));
        if (cut && c.reflow) CorrectObjsOnTheRight(doc, c, m.index, static_cast<float>(-RoundPixelOr(wd * z, 0)), 0, R);
        CalcNewCursorPos(doc, c);
        return cut;
    }
    // The two ends keep their places in the record list: emptying strings keeps every record.
    const MarkedRange first = layout.ranges[0], second = layout.ranges[1];
    const int32_t firstord = TellMeCursorObjNr(doc, c, first.index), secondord = TellMeCursorObjNr(doc, c, second.index);
    const TRect F = RunRectOf(doc, first.index), S = RunRectOf(doc, second.index);
    const float wd = MarkedWidth(doc, first);
    const std::vector<MarkedRange> whole(layout.ranges.begin() + 2, layout.ranges.end());
    if (!EmptyWholeRuns(doc, c, whole)) return false;
    const std::optional<int32_t> fi = RecordOfOrdinal(doc, c.cursorpage, firstord);
    const std::optional<int32_t> si = RecordOfOrdinal(doc, c.cursorpage, secondord);
    if (!fi || !si) return false;
    CutRange(doc, {*si, second.from, second.to});
    CutRange(doc, {*fi, first.from, first.to});
    // Caret and anchor join at the earlier end.
    PlaceCaret(c, firstord, first.from - 1);
    if (c.reflow) {
        if (layout.oneline) {
            CorrectObjsOnTheRight(doc, c, *fi, static_cast<float>(F.right - RoundPixelOr(wd * z, 0) - S.left), 0, F);
        } else {
            // The rest of the later line goes up behind what is left of the earlier one.
            const TRect left = RunRectOf(doc, *fi);
            const float lineend = static_cast<float>(left.left) + MoveObjToTheOuterRight(doc, c, left);
            const float dx = lineend - static_cast<float>(S.left);
            const float dy = static_cast<float>(S.bottom - F.bottom);
            const std::optional<int32_t> later = RecordOfOrdinal(doc, c.cursorpage, secondord);
            if (later) CorrectObjsOnTheBottomAndOnTheRight(doc, c, *later, dx, dy, S, true);
        }
    }
    CalcNewCursorPos(doc, c);
    return true;
}

bool SetSelTextColor(DocumentState& doc, CaretModel& c, uint32_t colour) {
    const MarkingLayout layout = ComputeMarking(doc, c);
    if (layout.ranges.empty() || !PageToEdit(doc, c.cursorpage)) return false;
    // Split every partly marked run so that its marked characters form a run of their own; the
    // runs are visited from the last in the content, each split lying behind those still to do.
    struct Piece {
        int32_t pos;  // streampos of the run before its splits
        int32_t from, to, length;
    };
    std::vector<Piece> pieces;
    for (const MarkedRange& m : layout.ranges) {
        if (m.to > m.from) pieces.push_back({doc.texte[static_cast<size_t>(m.index)].streampos, m.from, m.to, CodeCount(doc, m.index)});
    }
    std::sort(pieces.begin(), pieces.end(), [](const Piece& a, const Piece& b) { return a.pos > b.pos; });
    const int32_t page = c.cursorpage;
    const auto at = [&](int32_t streampos) -> int32_t {
        for (size_t i = 0; i < doc.texte.count; ++i) {
            const ttext& t = doc.texte[i];
            if (t.page == page && t.objtyp == kObjText && t.streampos == streampos) return static_cast<int32_t>(i);
        }
        return -1;
    };
    std::vector<int32_t> marked;  // streampos of the runs to recolour, from the last
    for (const Piece& p : pieces) {
        int32_t index = at(p.pos);
        if (index < 0) continue;
        float mx = 0, my = 0;
        if (p.to < p.length) SplitTextObject(doc, index, p.to - 1, mx, my);
        index = at(p.pos);
        if (index >= 0 && p.from > 0) index = SplitTextObject(doc, index, p.from - 1, mx, my);
        if (index >= 0) marked.push_back(doc.texte[static_cast<size_t>(index)].streampos);
    }
    const int32_t shown = doc.view.pageed;
    doc.view.pageed = page;
    bool done = false;
    for (const int32_t pos : marked) {
        const int32_t index = at(pos);
        if (index >= 0) done |= SetTextObjectColor(doc, doc.texte[static_cast<size_t>(index)], colour);
    }
    doc.view.pageed = shown;
    InterpretPageAgain(doc, page - 1);
    SetStateToModified(doc);
    // The marking's ends no longer name the same characters: the caret stays, alone.
    PlaceCaret(c, std::min(c.cursorObj, LastPossibleObject(doc, c)), -1);
    return done;
}

std::vector<CopiedParagraph> CopyMarkedText(DocumentState& doc, CaretModel& c) {
    std::vector<CopiedParagraph> out;
    const MarkingLayout layout = ComputeMarking(doc, c);
    struct Piece {
        float xp, yp, hoch;
        CopiedRun run;
        int32_t line = 0;
    };
    std::vector<Piece> pieces;
    for (const MarkedRange& m : layout.ranges) {
        const ttext& t = doc.texte[static_cast<size_t>(m.index)];
        if (!t.textobj || t.textobj->rendermode == 3 || m.to <= m.from) continue;
        const std::u16string text = MakeUpStr2tt2W(doc, t, false);
        const ttextobj& o = *t.textobj;
        // The marked characters, with blanks where extra spacing adds up to a blank's width.
        const float blank = std::max(0.01f, doc.screenfont.CharWidth(u"", false, false, 1000, u' ') * t.hoch / 1000.0f);
        std::u16string taken;
        float extra = 0;
        for (int32_t i = m.from; i < m.to && static_cast<size_t>(i) < text.size(); ++i) {
            taken += text[static_cast<size_t>(i)];
            const size_t k = static_cast<size_t>(i);
            const float gap = k < o.gwids.size() ? -o.gwids[k] / 1000.0f * t.textobj->fsizeTf : 0.0f;
            extra += (k < o.adds.size() ? o.adds[k] : 0.0f) * o.matrix2[0] + gap * o.matrix2[0];
            while (extra >= blank) {
                taken += u' ';
                extra -= blank;
            }
        }
        pieces.push_back({t.xp, t.yp, t.hoch, {taken, RoundPixelOr(t.hoch, 0), t.col2}});
    }
    // Lines from the top of the page down; runs left to right within a line. The list of records
    // is left as it is.
    std::stable_sort(pieces.begin(), pieces.end(), [](const Piece& a, const Piece& b) { return a.yp > b.yp; });
    int32_t line = -1;
    float lineyp = 0, lineh = 0;
    for (Piece& p : pieces) {
        if (line < 0 || p.yp < lineyp - 0.6f * lineh || p.yp > lineyp + 0.6f * p.hoch) {
            ++line;
            lineyp = p.yp;
            lineh = p.hoch;
        }
        p.line = line;
    }
    std::stable_sort(pieces.begin(), pieces.end(),
                     [](const Piece& a, const Piece& b) { return a.line != b.line ? a.line < b.line : a.xp < b.xp; });
    for (const Piece& p : pieces) {
        if (out.size() <= static_cast<size_t>(p.line)) out.resize(static_cast<size_t>(p.line) + 1);
        out[static_cast<size_t>(p.line)].push_back(p.run);
    }
    return out;
}

std::u16string PlainTextOf(const std::vector<CopiedParagraph>& paragraphs) {
    std::u16string s;
    for (size_t i = 0; i < paragraphs.size(); ++i) {
        if (i > 0) s += u'\n';
        for (const CopiedRun& r : paragraphs[i]) s += r.text;
    }
    return s;
}

}  // namespace halvora
