/*
 * Edits paths by changing their records or passing an edit to the vector writer, then splicing the
 * new text over the path's bytes in the page source. Commands on one path check the index with
 * PathOnCurrentPage and mostly end in Regenerate, which has the page interpreted at once; none of
 * them touches its record after the splice. The point picked in the menu arrives in the record's
 * linenr, which ElementOfPoint translates into a path element. Commands on several paths share
 * RegenerateSeveral, which puts interpretation off until its loop is done.
 */
#include "edit/objects/path_editing.h"

#include "pdf/content/content_splice.h"
#include "edit/objects/selection.h"
#include "model/document_state.h"
#include "model/modified_state.h"
#include "pdf/writer/vector_regeneration.h"

namespace halvora {
namespace {

// The path record at index i when it is a path on the current page (not a q or Q marker).
ttext* PathOnCurrentPage(DocumentState& doc, int32_t i) {
    if (i < 0 || static_cast<uint32_t>(i) >= doc.texte.count) return nullptr;
    ttext& t = doc.texte[static_cast<size_t>(i)];
    if (t.objtyp != kObjPath || IsStateMarker(t) || t.page != CurrentPageNumber(doc)) return nullptr;
    return &t;
}

// Writes the path anew (with one writer edit) in place of its bytes and interprets the page.
bool Regenerate(DocumentState& doc, ttext& t, const VektorEdit& edit = {}) {
    // Without text from the writer nothing is spliced and the page source stays as it was. The
    // selection flag is set just around the splice, so that later interpretations do not inherit
    // it.
    const std::optional<std::string> text = DeInterPretVektor(t, edit);
    if (!text) return false;
    doc.interp.maintainselection = true;
    const bool done = ReCreateVektorPageSrc(doc, t.streamend2, PathTextLastByte(t), *text, true);
    doc.interp.maintainselection = false;
    return done;
}

// The element holding point n (menu numbering), and which of its points it is (0, 1 or 2 for a
// curve's first control, second control and end; 0 otherwise).
struct PickedElement {
    size_t index = 0;
    int32_t part = 0;
};
std::optional<PickedElement> ElementOfPoint(const ttext& t, int32_t n) {
    int32_t count = 0;
    for (size_t i = 0; i < t.path.size(); ++i) {
        const TPathPoint& p = t.path[i];
        if (p.draws && p.closes) continue;
        const int32_t points = p.draws && p.curve ? 3 : 1;
        if (n >= count && n < count + points) return PickedElement{i, n - count};
        count += points;
    }
    return std::nullopt;
}

// The index of the element of the picked point for "Line" and "Spline"; a picked move passes to
// the element after it.
std::optional<size_t> PickedSegment(ttext& t) {
    const auto picked = ElementOfPoint(t, RareOf(t).linenr);
    if (!picked) return std::nullopt;
    size_t i = picked->index;
    if (!t.path[i].draws) {
        // A move takes one number and closing elements none, so one more is the first point of the
        // element reached below. A path that ends with the move has no segment to give.
        ++Rare(t).linenr;
        ++i;
        while (i < t.path.size() && t.path[i].draws && t.path[i].closes) ++i;
        if (i >= t.path.size()) return std::nullopt;
    }
    return i;
}

bool RegenerateSeveral(DocumentState& doc, bool selectedonly, const VektorEdit& edit) {
    const int32_t n = CurrentPageNumber(doc);
    if (!PageToEdit(doc, n)) return false;
    if (selectedonly && CountSelected(doc, n) == 0) return false;
    bool changed = false;
    // Goes from the last record to the first, because a splice that changes the text length would
    // shift the byte positions of paths behind it.
    for (size_t i = doc.texte.count; i-- > 0;) {
        ttext& t = doc.texte[i];
        if (t.page != n || t.objtyp != kObjPath || IsStateMarker(t) || (selectedonly && !t.selected)) continue;
        const std::optional<std::string> text = DeInterPretVektor(t, edit);
        if (!text) continue;
        // The |= makes the call run for each path; a short-circuiting || would stop splicing after
        // the first success.
        changed |= ReCreateVektorPageSrc(doc, t.streamend2, PathTextLastByte(t), *text, false);
    }
    doc.interp.maintainselection = true;
    InterpretAndPaint(doc, n);
    doc.interp.maintainselection = false;
    SetStateToModified(doc);
    return changed;
}

}  // namespace

int32_t PathTextLastByte(const ttext& t) { return t.streamend - 1; }

bool PathHasClosing(const ttext& t) {
    for (const TPathPoint& p : t.path)
        if (p.closes) return true;
    return false;
}

// Lower-case s and b close the path before painting, S and B leave it open. A path without fill
// has no fill rule, so the two rule changes just keep it closed or open. A stroked, even-odd
// filled path with a closing element becomes "b" under NonZero.
std::string NewPaintOperator(PaintChange change, bool stroke, uint8_t fill, bool hasclosing) {
    if (fill == 0) {
        if (change == PaintChange::Close) return "s";
        if (change == PaintChange::Open) return "S";
        return hasclosing ? "s" : "S";
    }
    switch (change) {
        case PaintChange::Close:
            if (stroke) return fill == 2 ? "b*" : "b";
            return fill == 2 ? "f*" : "f";
        case PaintChange::Open:
            if (stroke) return fill == 2 ? "B*" : "B";
            return "F";
        case PaintChange::OddEven:
            if (stroke) return hasclosing ? "b*" : "B*";
            return "f*";
        case PaintChange::NonZero:
            if (stroke) return hasclosing ? "b" : "B";
            return hasclosing ? "f" : "F";
    }
    return "S";
}

bool StraightLineActionExecute(DocumentState& doc, int32_t lineobj) {
    ttext* t = PathOnCurrentPage(doc, lineobj);
    if (!t) return false;
    if (const std::optional<size_t> i = PickedSegment(*t); i && t->path[*i].curve) {
        TPathPoint* p = &t->path[*i];
        const TPathXY s = SegmentStart(t->path, *i);
        p->curve = 0;
        // The controls of a straight element are set to its two ends, so no old curve handles stay
        // in the record.
        p->c1x = s.x;
        p->c1y = s.y;
        p->c2x = p->endx;
        p->c2y = p->endy;
    }
    return Regenerate(doc, *t);
}

bool InKurveActionExecute(DocumentState& doc, int32_t lineobj) {
    ttext* t = PathOnCurrentPage(doc, lineobj);
    if (!t) return false;
    // The element after a picked move can be another move, which draws nothing and has no chord to
    // bend.
    if (const std::optional<size_t> i = PickedSegment(*t); i && t->path[*i].draws && !t->path[*i].curve) {
        TPathPoint* p = &t->path[*i];
        const TPathXY s = SegmentStart(t->path, *i);
        p->curve = 1;
        // A curve with these controls still runs along the chord: from (0, 0) to (30, 60) they are
        // (10, 20) and (20, 40). The shape changes once a control is moved.
        p->c1x = s.x + (p->endx - s.x) / 3;
        p->c1y = s.y + (p->endy - s.y) / 3;
        p->c2x = s.x + 2 * (p->endx - s.x) / 3;
        p->c2y = s.y + 2 * (p->endy - s.y) / 3;
    }
    return Regenerate(doc, *t);
}

bool BreakPathActionExecute(DocumentState& doc, int32_t lineobj) {
    ttext* t = PathOnCurrentPage(doc, lineobj);
    return t && Regenerate(doc, *t, {.breakpath = true});
}

bool DeletePointActionExecute(DocumentState& doc, int32_t lineobj) {
    ttext* t = PathOnCurrentPage(doc, lineobj);
    return t && Regenerate(doc, *t, {.deletepoint = true});
}

bool InsertpointActionExecute(DocumentState& doc, int32_t lineobj) {
    ttext* t = PathOnCurrentPage(doc, lineobj);
    return t && Regenerate(doc, *t, {.insertpoint = true});
}

bool ChangePaintOperator(DocumentState& doc, int32_t lineobj, PaintChange change) {
    ttext* t = PathOnCurrentPage(doc, lineobj);
    // Without a range for the painting operator there is nothing to replace, and the last byte
    // would lie before the first.
    if (!t || t->streampos < 0 || t->streamend <= t->streampos) return false;
    const std::string op = NewPaintOperator(change, t->stroke, t->fill, PathHasClosing(*t)) + "\r\n";
    doc.interp.maintainselection = true;
    const bool done = ReCreateVektorPageSrc(doc, t->streampos, PathTextLastByte(*t), op, true);
    doc.interp.maintainselection = false;
    return done;
}

bool Pointposition1Click(DocumentState& doc, int32_t lineobj, const AskPointPosition& ask) {
    ttext* t = PathOnCurrentPage(doc, lineobj);
    if (!t || !t->selected) return false;
    const auto picked = ElementOfPoint(*t, RareOf(*t).linenr);
    const TPageRec& page = doc.pages[static_cast<size_t>(t->page - 1)];
    if (picked) {
        TPathPoint& p = t->path[picked->index];
        // The end point serves moves, lines and the third point of a curve; the two control points
        // replace it below.
        float* x = &p.endx;
        float* y = &p.endy;
        if (p.draws && p.curve && picked->part == 0) x = &p.c1x, y = &p.c1y;
        if (p.draws && p.curve && picked->part == 1) x = &p.c2x, y = &p.c2y;
        // The dialog measures y downwards in inches. With the top at 792, a point at y 720 is
        // shown as 1, and an answer of 2 puts it at 648.
        const float top = page.pagebox.y2;
        if (const auto answer = ask(*x / 72.0, (top - *y) / 72.0)) {
            *x = static_cast<float>(answer->first * 72.0);
            *y = static_cast<float>(top - answer->second * 72.0);
        }
    }
    return Regenerate(doc, *t);
}

bool UngroupOneVektorObjectExecute(DocumentState& doc, int32_t popupobjnr) {
    ttext* t = PathOnCurrentPage(doc, popupobjnr);
    return t && Regenerate(doc, *t, {.ungroup = true});
}

bool DeleteOneVektorObjectExecute(DocumentState& doc, int32_t popupobjnr) {
    ttext* t = PathOnCurrentPage(doc, popupobjnr);
    // Deletes the same byte range that Regenerate would replace, so no text has to be written
    // first.
    return t && DelVektorFromPageSrc(doc, t->streamend2, PathTextLastByte(*t), false);
}

bool UngroupActionExecute(DocumentState& doc) { return RegenerateSeveral(doc, true, {.ungroup = true}); }
bool SplitIntoLinesActionExecute(DocumentState& doc) { return RegenerateSeveral(doc, true, {.splitintolines = true}); }
bool UngroupAllActionExecute(DocumentState& doc) { return RegenerateSeveral(doc, false, {.ungroup = true}); }

}  // namespace halvora
