#include "edit/text/justification.h"

#include "pdf/content/content_splice.h"
#include "pdf/content/matrix_maths.h"
#include "edit/objects/selection.h"
#include "edit/objects/text_position.h"
#include "edit/objects/view_geometry.h"
#include "edit/text/caret_model.h"
#include "edit/text/text_flow.h"
#include "model/document_state.h"
#include "model/modified_state.h"
#include "pdf/content/glyph_index.h"
#include "pdf/content/interpreter.h"
#include "pdf/writer/page_regeneration.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <vector>

namespace halvora {

namespace {

bool IsRun(const ttext& t, int32_t n) {
    return t.page == n && t.objtyp == kObjText && t.textobj && !t.textobj->codetext.empty();
}

// One planned move: the run, its shift in pixels and the growth of its character spacing.
struct Move {
    size_t index = 0;
    int32_t shift = 0;
    float spacing = 0;
    bool setspacing = false;
};

struct Line {
    std::vector<size_t> runs;
    int32_t l = 0, r = 0;
};

struct Block {
    int32_t page = 0;
    ViewGeometry view;
    int32_t L = 0, R = 0;
    std::vector<Line> lines;
};

// The selected runs of the selection page grouped into lines; nothing (after message 117) when
// none is selected.
std::optional<Block> FormLines(DocumentState& doc, bool overlap) {
    Block b;
    b.page = SelectionPage(doc);
    if (b.page < 1 || static_cast<uint32_t>(b.page) > doc.pages.count) return std::nullopt;
    doc.view.pageed = b.page;
    b.view = PageViewOf(doc, b.page);
    std::vector<size_t> selected;
    std::vector<TRect> rects(doc.texte.count);
    bool any = false;
    for (size_t i = 0; i < doc.texte.count; ++i) {
        const ttext& t = doc.texte[i];
        if (!t.selected || !IsRun(t, b.page)) continue;
        rects[i] = TextRunRect(t, b.view);
        b.L = any ? std::min(b.L, rects[i].left) : rects[i].left;
        b.R = any ? std::max(b.R, rects[i].right) : rects[i].right;
        any = true;
        selected.push_back(i);
    }
    if (!any) {
        doc.services().messages.show(MessageKind::Error, doc.translation.LanguageMessage(117));
        return std::nullopt;
    }
    for (const size_t i : selected) {
        if (!doc.texte[i].selected) continue;
        doc.texte[i].selected = false;
        const int32_t t1 = rects[i].top, b1 = rects[i].bottom;
        Line line{{i}, rects[i].left, rects[i].right};
        for (const size_t j : selected) {
            if (!doc.texte[j].selected) continue;
            const TRect& o = rects[j];
            const int32_t h = o.bottom - o.top;
            const bool joins = overlap ? b1 >= o.top && o.bottom >= t1 : b1 >= o.top + h / 3 && o.top + 2 * h / 3 >= t1;
            if (!joins) continue;
            doc.texte[j].selected = false;
            line.runs.push_back(j);
            line.l = std::min(line.l, o.left);
            line.r = std::max(line.r, o.right);
        }
        b.lines.push_back(std::move(line));
    }
    return b;
}

// Applies the moves from the last content position to the first, so that each rewrite lies
// behind the runs still to come, then reads the page again once.
bool Apply(DocumentState& doc, const Block& b, std::vector<Move> moves) {
    std::erase_if(moves, [](const Move& m) { return m.shift == 0 && (!m.setspacing || m.spacing == 0); });
    if (moves.empty()) return false;
    std::stable_sort(moves.begin(), moves.end(), [&doc](const Move& a, const Move& c) {
        return doc.texte[a.index].streampos < doc.texte[c.index].streampos;
    });
    if (!PageToEdit(doc, b.page)) return false;
    bool changed = false;
    const float topoints = 1.0f / b.view.z;
    for (auto it = moves.rbegin(); it != moves.rend(); ++it) {
        const ttext& t = doc.texte[it->index];
        TMatrixx m = t.textobj->matrix1;
        if (!invertmatrix(m)) continue;
        // The shift along the page's x axis in the run's user space.
        const float dx = static_cast<float>(it->shift) * topoints;
        TMatrixx moved = t.matrix0;
        moved[4] += dx * m[0];
        moved[5] += dx * m[1];
        const auto size = static_cast<int32_t>(PageContent(doc.pages[static_cast<size_t>(b.page - 1)]).size());
        const float spacing = t.textobj->charspacing + it->spacing;
        changed |= EditTextPosition(doc, t, t.streampos, t.streamend2, size, moved, false, false, it->setspacing,
                                    spacing, false);
    }
    if (!changed) return false;
    InterpretAndPaint(doc, b.page);
    SetStateToModified(doc);
    return true;
}

}  // namespace

bool JustifyText(DocumentState& doc, Justify mode, bool addedtext) {
    const std::optional<Block> b = FormLines(doc, false);
    if (!b) return false;
    std::vector<Move> moves;
    const int32_t ref = addedtext ? b->L : b->R;
    for (const Line& line : b->lines) {
        int32_t shift = 0;
        switch (mode) {
            case Justify::Left: shift = b->L - line.l; break;
            case Justify::Right: shift = ref - line.r; break;
            case Justify::Centre: shift = ((ref - line.r) + (line.l - b->L)) / 2 - (line.l - b->L); break;
        }
        for (const size_t i : line.runs) moves.push_back({i, shift, 0, false});
    }
    return Apply(doc, *b, std::move(moves));
}

bool JustifyBothSides(DocumentState& doc) {
    const std::optional<Block> b = FormLines(doc, true);
    if (!b) return false;
    std::vector<Move> moves;
    const float topoints = 1.0f / b->view.z;
    for (const Line& line : b->lines) {
        // A line without width cannot be stretched: it stays as it is.
        if (line.r == line.l) continue;
        const double scale = static_cast<double>(b->R - b->L) / (line.r - line.l);
        for (const size_t i : line.runs) {
            const ttext& t = doc.texte[i];
            const TRect o = TextRunRect(t, b->view);
            const auto left = static_cast<int32_t>(std::nearbyint((o.left - line.l) * scale + b->L));
            const auto right = static_cast<int32_t>(std::nearbyint((o.right - line.l) * scale + b->L));
            Move m{i, left - o.left, 0, false};
            const size_t n = t.textobj->codetext.size();
            TMatrixx m2 = t.textobj->matrix2;
            if (n >= 2 && invertmatrix(m2)) {
                const float grow = static_cast<float>((right - left) - (o.right - o.left)) * topoints;
                m.spacing = grow * m2[0] / static_cast<float>(n - 1);
                m.setspacing = true;
            }
            moves.push_back(m);
        }
    }
    return Apply(doc, *b, std::move(moves));
}

bool JustifyAddedText(DocumentState& doc, int32_t apag, Justify mode, int32_t lines, bool inback) {
    if (mode == Justify::Left || lines <= 0) return false;
    std::vector<size_t> runs;
    for (size_t i = 0; i < doc.texte.count; ++i) {
        if (doc.texte[i].page != apag) continue;
        // Only the new lines move: whatever else was selected on the page is left alone.
        doc.texte[i].selected = false;
        if (doc.texte[i].objtyp == kObjText) runs.push_back(i);
    }
    const size_t n = std::min(runs.size(), static_cast<size_t>(lines));
    if (inback) {
        runs.resize(n);
    } else {
        runs.erase(runs.begin(), runs.end() - static_cast<ptrdiff_t>(n));
    }
    for (const size_t i : runs) doc.texte[i].selected = true;
    doc.interp.globalrrepage = apag;
    return JustifyText(doc, mode, true);
}

namespace {

struct Point {
    double x = 0, y = 0;
};

// The page point at offset x along a run's base line (text space, with its rise).
Point PagePoint(const ttextobj& o, double x) {
    const TMatrixx& m = o.matrix2;
    return {m[0] * x + m[2] * o.textrise + m[4], m[1] * x + m[3] * o.textrise + m[5]};
}

// The run that continues run i in its reading direction (90 degrees: above, -90: below, 180: to
// the left, else to the right); -1 for none.
int32_t ReadingNeighbour(DocumentState& doc, const CaretModel& c, int32_t i, double angle) {
    if (angle == 90) return GetObjectOnthetop(doc, c, i, true);
    if (angle == -90) return GetObjectOntheBottom(doc, c, i);
    if (angle == 180) return GetObjectOntheleft(doc, c, i);
    return GetObjectOntheright(doc, c, i);
}

// Merges the runs of page n; the number absorbed.
int32_t MergePage(DocumentState& doc, int32_t n) {
    CaretModel c;
    c.cursorpage = n;
    // No flow limits: every run of the page may be a neighbour.
    c.maxflowx = c.maxflowy = 1e6f;
    c.maxflowx2 = c.maxflowy2 = -1e6f;
    int32_t merged = 0;
    for (size_t k = doc.texte.count; k-- > 0;) {
        ttext& t = doc.texte[k];
        if (!IsRun(t, n)) continue;
        const TMatrixx& m2 = t.textobj->matrix2;
        const double angle = std::atan2(m2[1], m2[0]) * 180.0 / std::numbers::pi;
        const int32_t j = ReadingNeighbour(doc, c, static_cast<int32_t>(k), angle);
        if (j < 0 || static_cast<size_t>(j) == k) continue;
        ttext& nb = doc.texte[static_cast<size_t>(j)];
        if (!IsRun(nb, n) || nb.fontnr != t.fontnr || nb.fsize != t.fsize) continue;
        const bool across = angle == 0 || angle == 180, down = angle == 90 || angle == -90;
        if (!((across && nb.yp == t.yp) || (down && nb.xp == t.xp))) continue;
        ttextobj& to = *t.textobj;
        ttextobj& no = *nb.textobj;
        const size_t last = to.codetext.size() - 1;
        to.gwids.resize(to.codetext.size(), 0);
        to.wids.resize(to.codetext.size(), 0);
        to.adds.resize(to.codetext.size(), 0);
        // The gap from the run's end to the neighbour's start, measured on the page in points (not
        // in rounded pixels, so that the absorbed text keeps its place to a fraction of a point)
        // and taken into the run's text space; its last TJ number then moves over it.
        const Point end = PagePoint(to, GlyphOffset(to, to.codetext.size()));
        const Point start = PagePoint(no, GlyphOffset(no, 0));
        TMatrixx inv = m2;
        const double th = to.hscaling != 0 ? to.hscaling / 100.0 : 1.0;
        if (invertmatrix(inv) && t.textobj->fsizeTf != 0) {
            const double dx = start.x - end.x, dy = start.y - end.y;
            const double along = dx * inv[0] + dy * inv[2];
            to.gwids[last] -= static_cast<float>(along * 1000.0 / t.textobj->fsizeTf / th);
        }
        to.disptext += no.disptext;
        to.codetext += no.codetext;
        to.unitext += no.unitext;
        no.gwids.resize(no.codetext.size(), 0);
        no.wids.resize(no.codetext.size(), 0);
        no.adds.resize(no.codetext.size(), 0);
        to.gwids.insert(to.gwids.end(), no.gwids.begin(), no.gwids.end());
        to.wids.insert(to.wids.end(), no.wids.begin(), no.wids.end());
        to.adds.insert(to.adds.end(), no.adds.begin(), no.adds.end());
        no.disptext.clear();
        no.codetext.clear();
        no.unitext.clear();
        no.gwids.clear();
        no.wids.clear();
        no.adds.clear();
        ++merged;
    }
    return merged;
}

}  // namespace

int32_t MergeTextActionExecute(DocumentState& doc) {
    const auto count = static_cast<int32_t>(doc.pages.count);
    if (count == 0) return 0;
    Progress& progress = doc.services().progress;
    const int32_t shown = CurrentPageNumber(doc);
    int32_t total = 0;
    for (int32_t n = 1; n <= count; ++n) {
        if (progress.cancelled()) break;
        if (n != CurrentPageNumber(doc)) deinterpretall(doc);
        doc.view.pageed = n;
        if (!PageToEdit(doc, n, false)) continue;
        if (!doc.pages[static_cast<size_t>(n - 1)].interpreted) InterpretPageAgain(doc, n - 1);
        const int32_t merged = MergePage(doc, n);
        if (merged == 0) continue;
        // Only pages where runs merged are written anew: the others keep their bytes.
        DeInterPretPage(doc, n - 1);
        InterpretPageAgain(doc, n - 1);
        total += merged;
    }
    if (shown >= 1 && shown <= count) doc.view.pageed = shown;
    if (total > 0) SetStateToModified(doc);
    if (doc.interp.PaintBox1Paint) doc.interp.PaintBox1Paint();
    return total;
}

}  // namespace halvora
