/*
 * Moves, aligns, scales, rotates, skews and mirrors the selected objects of a page by inserting
 * text around their operators in the page content. The commands measure the selection in view
 * pixels, build a matrix in page points and end in DoMatrixTransformation. Mode 0 applies one
 * matrix to the whole selection, while modes 1 to 11 derive one per object from its own box.
 * Insertion positions refer to the unchanged content, so they are collected first and applied
 * together, after which the page is interpreted again. Boxes are read from stored quads, which
 * have to be refreshed before they are used.
 */
#include "edit/objects/matrix_transformation.h"

#include "pdf/content/content_splice.h"
#include "pdf/content/matrix_maths.h"
#include "edit/objects/clips_of_selection.h"
#include "edit/objects/move_frame.h"
#include "edit/objects/moved_pattern_fill.h"
#include "edit/objects/moved_soft_mask.h"
#include "edit/objects/selection.h"
#include "edit/objects/text_position.h"
#include "edit/objects/transform_writers.h"
#include "model/document_state.h"
#include "model/modified_state.h"
#include "pdf/content/interpreter_selection.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <span>
#include <unordered_set>

namespace halvora {

namespace {

float Radians(float deg) { return static_cast<float>(deg * std::numbers::pi / 180.0); }

// Brings the quads of the selected objects of page n up to date.
void RefreshQuads(DocumentState& doc, int32_t n) {
    const ViewGeometry v = PageViewOf(doc, n);
    for (ttext& t : doc.texte) {
        if (t.page == n && t.selected && IsSelectableObject(t)) ComputeSelectionQuad(doc, t, v, QuadVariant::ReRender);
    }
}

// A quad with all eight coordinates zero counts as not computed. Callers test this before BoxOf,
// since a box at the origin would otherwise pull the selection's bounds to 0, 0.
bool HasQuad(const ttext& t) {
    if (!t.rare) return false;
    const TTextMarkInt& q = t.rare->selectedhhrect;
    return q.x1 != 0 || q.y1 != 0 || q.x2 != 0 || q.y2 != 0 || q.x3 != 0 || q.y3 != 0 || q.x4 != 0 || q.y4 != 0;
}

ViewBox BoxOf(const ttext& t) {
    const TRect r = QuadBox(RareOf(t).selectedhhrect);
    return {r.left, r.top, r.right, r.bottom};
}

// Written this way so that lo + hi cannot overflow. An odd extent is cut to whole pixels: 10 and
// 15 give 12.
int32_t Mid(int32_t lo, int32_t hi) { return lo + (hi - lo) / 2; }

// X of modes 1 to 11 for an object with view box b; nullopt leaves the object as it is.
std::optional<TMatrixx> ModeMatrix(int32_t mode, const ViewBox& b, float value, float value2, float q,
                                   const ViewGeometry& v, const std::vector<float>& spaces) {
    // q is page points per view pixel. View y grows downward and page y upward, so the vertical
    // moves subtract the other way round from the horizontal ones: a top edge at 50 brought to 20
    // with q 0.5 gives +15 points, which is up.
    const auto fx = static_cast<float>(b.minx), fy = static_cast<float>(b.miny);
    const auto gx = static_cast<float>(b.maxx), gy = static_cast<float>(b.maxy);
    switch (mode) {
        case 1: return TranslationMatrix((value - fx) * q, 0);
        case 2: return TranslationMatrix(0, (fy - value) * q);
        case 3: return TranslationMatrix((value - gx) * q, 0);
        case 4: return TranslationMatrix(0, (gy - value) * q);
        case 5: return TranslationMatrix((value - static_cast<float>(Mid(b.minx, b.maxx))) * q, 0);
        case 6: return TranslationMatrix(0, (static_cast<float>(Mid(b.miny, b.maxy)) - value) * q);
        case 7:
        case 8:
        case 9: {
            // The fixed edge is the object's top (7), left (8) or top-left corner (9) on the page.
            TMatrixx x = kIdentityMatrix;
            if (mode != 8) {
                // An object without height cannot be scaled to one, and the division below would
                // fail, so it stays as it is.
                if (gy == fy || value <= 0) return std::nullopt;
                // The factor is the wanted height over the present one, both in view pixels: 100
                // over 40 gives 2.5. Mode 9 carries the width in value and the height in value2.
                x[3] = (mode == 9 ? value2 : value) / (gy - fy);
            }
            if (mode != 7) {
                if (gx == fx || value <= 0) return std::nullopt;
                x[0] = value / (gx - fx);
            }
            // The fixed point goes in as negated page coordinates. An axis that is not scaled gets
            // 0, because with a factor of 1 its position makes no difference.
            MakeMatrixPointed(x, mode != 7 ? -PageX(v, fx) : 0, mode != 8 ? -PageY(v, fy) : 0);
            return x;
        }
        case 10:
        case 11: {
            if (spaces.size() < 2) return std::nullopt;
            const float edge = mode == 10 ? fy : fx;
            // The outermost edges are the ends of the row and stay where they are.
            if (edge == value || edge == value2) return std::nullopt;
            // Exact comparison works because both sides are whole view coordinates cast to float.
            // The position found is the object's rank, so spaces has to be sorted and free of
            // duplicates, and objects with the same edge move together.
            const auto it = std::find(spaces.begin(), spaces.end(), edge);
            if (it == spaces.end()) return std::nullopt;
            const auto i = static_cast<float>(it - spaces.begin());
            const auto n = static_cast<float>(spaces.size() - 1);
            // Spreads the edges evenly between the first and the last: for 0, 10 and 100 the
            // middle one has i = 1 and n = 2 and goes to 50.
            const float target = value + (value2 - value) * i / n;
            return mode == 10 ? TranslationMatrix(0, -(target - edge) * q) : TranslationMatrix((target - edge) * q, 0);
        }
        default: return std::nullopt;
    }
}

// After the frame's matrix and after its inverse: the soft mask the object is drawn under is
// set again there, so that it moves with the object and is back in place behind it.
void AddSoftMaskAgain(DocumentState& doc, const ttext& t, int32_t from, int32_t end, int64_t order,
                      SettableStates& states, std::vector<ContentInsertion>& out) {
    const std::optional<std::string> again = SoftMaskSetAgain(doc, t, states);
    if (!again) return;
    // Callers push the frame's pieces first, and these two carry the same order numbers, order at
    // the start and order + 1 at the end.
    out.push_back({from, order, *again});
    out.push_back({end, order + 1, *again});
}

// The insertions that draw record t under page-space X.
void AddObjectInsertions(DocumentState& doc, const ttext& t, const TMatrixx& x, int64_t order,
                         std::span<const uint8_t> content, MoveFrameTexts& framing, SettableStates& states,
                         std::vector<ContentInsertion>& out) {
    const auto length = static_cast<int32_t>(content.size());
    if (t.objtyp == kObjPath && !IsStateMarker(t)) {
        TMatrixx inverse = t.matrix0;
        // The inverse itself is not used here. A matrix that cannot be inverted could not be
        // undone behind the object, so the object is left out.
        if (!invertmatrix(inverse)) return;
        // With issh set the frame has to open before the operand of the operator at streampos, as
        // nothing may come between the two. Other paths are framed from streamend2.
        const int32_t from = t.issh ? OperandStartBefore(content, t.streampos) : t.streamend2;
        if (from < 0 || t.streamend > length) return;
        std::vector<ContentInsertion> framed = framing.Insertions(t.matrix0, x, from, t.streamend, order);
        if (framed.empty()) return;
        // The q of a pattern's copy goes outside the cm and its Q after the cm that undoes it.
        const std::optional<MovedPatternFrame> patterns = MovedPatternFrameFor(doc, t, x);
        if (patterns) {
            out.push_back({from, order, patterns->opening});
            // The selection in the opening does not suffice when a position comes back here: the
            // moved copy is then selected once more at that place, ahead of the paint.
            if (const auto paint = PatternReselectedBeforePaint(content, from, t.streamend)) {
                out.push_back({*paint, order, patterns->selection});
            }
        }
        // The pieces are pushed in the sequence they need in the stream: pattern opening, frame,
        // pattern closing, then the soft mask.
        for (ContentInsertion& i : framed) out.push_back(std::move(i));
        if (patterns) out.push_back({t.streamend, order + 1, patterns->closing});
        AddSoftMaskAgain(doc, t, from, t.streamend, order, states, out);
    } else if (t.objtyp == kObjPicture) {
        TMatrixx inverse = t.matrix0;
        if (!invertmatrix(inverse)) return;
        // Right after "Do" or "EI" (an inline image's end is already the byte after it).
        const int32_t end = t.bildnr == -1 ? t.streamend : t.streamend + 1;
        if (t.streampos < 0 || end > length || end <= t.streampos) return;
        std::vector<ContentInsertion> framed = framing.Insertions(t.matrix0, x, t.streampos, end, order);
        if (framed.empty()) return;
        const std::optional<MovedPatternFrame> patterns = MovedPatternFrameFor(doc, t, x);
        if (patterns) out.push_back({t.streampos, order, patterns->opening});
        for (ContentInsertion& i : framed) out.push_back(std::move(i));
        if (patterns) out.push_back({end, order + 1, patterns->closing});
        AddSoftMaskAgain(doc, t, t.streampos, end, order, states, out);
    } else if (t.objtyp == kObjText && t.textobj) {
        const TMatrixx& c = t.textobj->matrix1;
        TMatrixx cinverse = c;
        if (!invertmatrix(cinverse)) return;
        // matrix1 stays in force around the text, so the new matrix has to satisfy nm * c =
        // matrix0 * c * x, which is solved by multiplying with the inverse of c at the end. If c
        // scales by 2 and x moves by 10 points, nm moves by only 5.
        const TMatrixx nm = multiplicateMatrix(multiplicateMatrix(multiplicateMatrix(t.matrix0, c), x), cinverse);
        TMatrixx check = nm;
        // The product can overflow or collapse even when its factors are sound, so it is tested
        // again before it is written out as numbers.
        if (!IsFiniteMatrix(nm) || !invertmatrix(check)) return;
        if (t.streampos < 0 || t.streampos > t.streamend2 || t.streamend2 > length) return;
        const TextPositionTexts texts = TextPositionPieces(t, nm, t.matrix0, false, 0);
        if (texts.prefix.empty()) return;
        // The double-quote operator's word and character spacing stand in front of its string:
        // the new matrix goes before them.
        const bool doublequote = !t.textcommand.empty() && t.textcommand.back() == u'"';
        // Two steps back over two operands: in 1 2 (ab) " the first goes from the string to the 2,
        // the second to the 1.
        const int32_t from = doublequote ? OperandStartBefore(content, OperandStartBefore(content, t.streampos))
                                         : t.streampos;
        // A pattern lies in the page's space, which the new text matrix does not reach: the run
        // paints with a moved copy and gives the page its own pattern back after it.
        const std::optional<MovedPatternFrame> patterns = MovedPatternTextFrameFor(doc, t, x);
        // Prefix and suffix lie inside the pattern's opening and closing, so the two pairs nest.
        out.push_back({from, order, patterns ? patterns->opening + texts.prefix : texts.prefix});
        out.push_back({t.streamend2, order + 1, patterns ? texts.suffix + patterns->closing : texts.suffix});
    }
}

}  // namespace

// Refreshes the quads itself, so it can be called at any time. The result is in view pixels, and
// nullopt means that no selected object has a quad.
std::optional<ViewBox> SelectionBox(DocumentState& doc) {
    const int32_t n = SelectionPage(doc);
    RefreshQuads(doc, n);
    std::optional<ViewBox> box;
    for (const ttext& t : doc.texte) {
        if (t.page != n || !t.selected || !IsSelectableObject(t) || !HasQuad(t)) continue;
        const ViewBox b = BoxOf(t);
        if (!box) {
            box = b;
        } else {
            box->minx = std::min(box->minx, b.minx);
            box->miny = std::min(box->miny, b.miny);
            box->maxx = std::max(box->maxx, b.maxx);
            box->maxy = std::max(box->maxy, b.maxy);
        }
    }
    return box;
}

// False only when the page cannot be edited. Otherwise the page is interpreted and painted again
// and the document marked as modified, even if no object took an insertion.
bool DoMatrixTransformation(DocumentState& doc, const TMatrixx& rotmatrix, int32_t mode, float value, float value2,
                            const std::vector<float>& spaces) {
    const int32_t n = SelectionPage(doc);
    TPageRec* page = PageToEdit(doc, n);
    if (!page) return false;
    const ViewGeometry v = PageViewOf(doc, n);
    const float q = 1.0f / v.z;
    if (mode > 0) RefreshQuads(doc, n);
    const std::span<const uint8_t> content = PageContent(*page);
    std::vector<ContentInsertion> insertions;
    // Records that share their bytes (one operator read as several) are framed once.
    std::unordered_set<int64_t> framed;
    // Room for every selected object at once: a drawing moved whole has hundreds of thousands.
    const auto candidates = static_cast<size_t>(std::count_if(doc.texte.begin(), doc.texte.end(), [n](const ttext& t) {
        return t.page == n && t.selected && !IsStateMarker(t);
    }));
    framed.reserve(candidates);
    // An object needs at least one piece before it and one after it. Patterns and soft masks add
    // more, for which the vector grows.
    insertions.reserve(2 * candidates);
    MoveFrameTexts framing;
    SettableStates states;
    // One matrix for all: the clips that hold only selected objects take it too, so that what
    // moves stays inside its clip.
    std::vector<bool> clipgoes;
    // In the other modes each object gets a matrix of its own, so a clip shared by several would
    // have no single matrix to follow.
    if (mode == 0) {
        for (const size_t c : ClipsOfSelectionOnly(doc, n)) {
            // Sized only when there is a clip to mark. An empty vector means none, which the loop
            // below checks before it indexes.
            if (clipgoes.empty()) clipgoes.resize(doc.texte.count);
            clipgoes[c] = true;
        }
    }
    // The test comes before the decrement, so the unsigned index ends cleanly after record 0.
    // Going backward, the last of several records sharing their bytes is the one that is framed.
    for (size_t i = doc.texte.count; i-- > 0;) {
        const ttext& t = doc.texte[i];
        const bool goes = t.selected || (!clipgoes.empty() && clipgoes[i]);
        if (t.page != n || !goes || IsStateMarker(t)) continue;
        // The start fills the upper 32 bits and the end the lower ones, so different pairs give
        // different keys. The unsigned cast keeps a negative end from spreading into the upper
        // half.
        if (!framed.insert((int64_t{t.streampos} << 32) ^ static_cast<uint32_t>(t.streamend)).second) continue;
        TMatrixx x = rotmatrix;
        if (mode > 0) {
            // These modes measure the object itself, so one without a quad has nothing to align.
            // rotmatrix is not used for them.
            if (!HasQuad(t)) continue;
            const auto m = ModeMatrix(mode, BoxOf(t), value, value2, q, v, spaces);
            if (!m) continue;
            x = *m;
        }
        if (!IsFiniteMatrix(x)) continue;
        // Doubling the index leaves each record two order numbers, one for its opening and one for
        // its closing: record 3 has 6 and 7, and record 4 starts at 8.
        AddObjectInsertions(doc, t, x, static_cast<int64_t>(i) * 2, content, framing, states, insertions);
    }
    // content still views the old bytes, so the new content is built completely before
    // StoreContent replaces them.
    if (!insertions.empty()) StoreContent(*page, WithInsertions(content, std::move(insertions)));
    // Set only around this one interpretation, so that the selection survives it. Left on, it
    // would also affect later ones.
    doc.interp.maintainselection = true;
    InterpretPageAgain(doc, n - 1);
    doc.interp.maintainselection = false;
    doc.view.pageed = n;
    if (doc.interp.PaintBox1Paint) doc.interp.PaintBox1Paint();
    SetStateToModified(doc);
    return true;
}

// Modes 0 to 10 here are modes 1 to 11 of DoMatrixTransformation. This pass finds the common
// target from all selected objects, and the second one computes each object's matrix towards it.
bool AlignSelectedObjects(DocumentState& doc, int32_t mode) {
    if (mode < 0 || mode > 10) return false;
    const int32_t n = SelectionPage(doc);
    if (n < 1 || static_cast<uint32_t>(n) > doc.pages.count) return false;
    RefreshQuads(doc, n);
    std::optional<ViewBox> box;
    int32_t w = 0, h = 0;
    std::vector<float> spaces;
    for (size_t i = doc.texte.count; i-- > 0;) {
        const ttext& t = doc.texte[i];
        if (t.page != n || !t.selected || !IsSelectableObject(t) || !HasQuad(t)) continue;
        const ViewBox b = BoxOf(t);
        if (!box) box = b;
        box->minx = std::min(box->minx, b.minx);
        box->miny = std::min(box->miny, b.miny);
        box->maxx = std::max(box->maxx, b.maxx);
        box->maxy = std::max(box->maxy, b.maxy);
        // The largest width and height become the common size in modes 6 to 8: heights of 20, 35
        // and 30 all go to 35.
        w = std::max(w, b.maxx - b.minx);
        h = std::max(h, b.maxy - b.miny);
        const auto edge = static_cast<float>(mode == 9 ? b.miny : b.minx);
        // Equal edges take one place in the row: 10, 10, 50 and 100 are kept as 10, 50 and 100.
        // Without this, two aligned objects would leave a gap for a place that nobody fills.
        if ((mode == 9 || mode == 10) && std::find(spaces.begin(), spaces.end(), edge) == spaces.end()) {
            spaces.push_back(edge);
        }
    }
    // Without a box there is nothing to align to, but the call still goes through, so the page is
    // interpreted and painted as after a change.
    if (!box) return DoMatrixTransformation(doc, kIdentityMatrix, mode + 1, 0, 0);
    // Puts the ends of the row at front and back, and makes an edge's index its rank for
    // ModeMatrix.
    std::sort(spaces.begin(), spaces.end());
    float value = 0, value2 = 0;
    switch (mode) {
        case 0: value = static_cast<float>(box->minx); break;
        case 1: value = static_cast<float>(box->miny); break;
        case 2: value = static_cast<float>(box->maxx); break;
        case 3: value = static_cast<float>(box->maxy); break;
        case 4: value = static_cast<float>(Mid(box->minx, box->maxx)); break;
        case 5: value = static_cast<float>(Mid(box->miny, box->maxy)); break;
        case 6: value = static_cast<float>(h); break;
        case 7: value = static_cast<float>(w); break;
        case 8:
            value = static_cast<float>(w);
            value2 = static_cast<float>(h);
            break;
        default:
            if (!spaces.empty()) {
                value = spaces.front();
                value2 = spaces.back();
            }
            break;
    }
    return DoMatrixTransformation(doc, kIdentityMatrix, mode + 1, value, value2, spaces);
}

namespace {

// The selection box's middle on the page; nullopt when nothing is selected.
std::optional<std::array<float, 2>> BoxMiddle(DocumentState& doc) {
    const auto box = SelectionBox(doc);
    if (!box) return std::nullopt;
    const ViewGeometry v = PageViewOf(doc, SelectionPage(doc));
    return std::array<float, 2>{PageX(v, static_cast<float>(Mid(box->minx, box->maxx))),
                                PageY(v, static_cast<float>(Mid(box->miny, box->maxy)))};
}

}  // namespace

bool RotateSelection(DocumentState& doc, float angledeg) {
    const auto c = BoxMiddle(doc);
    // With nothing selected the identity is sent through, which still interprets and paints the
    // page. The other commands built on a centre do the same.
    if (!c) return DoMatrixTransformation(doc, kIdentityMatrix, 0, 0, 0);
    return DoMatrixTransformation(doc, Rotieren((*c)[0], (*c)[1], -Radians(angledeg)), 0, 0, 0);
}

bool MoveSelectionByPoints(DocumentState& doc, float dx, float dy) {
    return DoMatrixTransformation(doc, TranslationMatrix(dx, dy), 0, 0, 0);
}

// x and y count right and down, while page y grows upward, hence the minus sign. Without inches
// the values are millimetres: 50.8 gives 144 points.
bool MoveSelection(DocumentState& doc, float x, float y, bool inches) {
    return MoveSelectionByPoints(doc, inches ? x * 72.0f : x / 25.4f * 72.0f, inches ? -y * 72.0f : -y / 25.4f * 72.0f);
}

bool PositionSelection(DocumentState& doc, float x, float y) {
    const auto box = SelectionBox(doc);
    if (!box) return DoMatrixTransformation(doc, kIdentityMatrix, 0, 0, 0);
    const ViewGeometry v = PageViewOf(doc, SelectionPage(doc));
    // v.z is view pixels per point, so dividing by it and by 72 gives inches. With v.z 2 a left
    // edge at 288 is shown at 2 inches, and a wanted x of 3 moves the selection 72 points to the
    // right.
    const float shownx = static_cast<float>(box->minx) / v.z / 72.0f;
    const float showny = static_cast<float>(box->miny) / v.z / 72.0f;
    return MoveSelectionByPoints(doc, (x - shownx) * 72.0f, -(y - showny) * 72.0f);
}

bool ScaleSelection(DocumentState& doc, int32_t centre, float percent) {
    const auto box = SelectionBox(doc);
    if (!box) return DoMatrixTransformation(doc, kIdentityMatrix, 0, 0, 0);
    // Written as a negation so that NaN is refused too. An empty selection has already returned
    // above, whatever the percentage.
    if (!(percent > 0) || !std::isfinite(percent)) return false;
    const ViewGeometry v = PageViewOf(doc, SelectionPage(doc));
    int32_t px = Mid(box->minx, box->maxx);
    int32_t py = Mid(box->miny, box->maxy);
    // The fixed corner: 1 top left, 2 top right, 3 bottom left, 4 bottom right. Any other value
    // keeps the middle.
    if (centre >= 1 && centre <= 4) {
        px = centre == 1 || centre == 3 ? box->minx : box->maxx;
        py = centre <= 2 ? box->miny : box->maxy;
    }
    return DoMatrixTransformation(
        doc, Vergroessern(PageX(v, static_cast<float>(px)), PageY(v, static_cast<float>(py)), percent), 0, 0, 0);
}

// Turns the wanted size of one side into a percentage for both, so the proportions stay. Unlike
// ScaleSelection, it returns false without a selection, as there is no extent to compare with.
bool ScaleSelectionToSize(DocumentState& doc, int32_t centre, float inches, bool height) {
    const auto box = SelectionBox(doc);
    if (!box) return false;
    const ViewGeometry v = PageViewOf(doc, SelectionPage(doc));
    const auto extent = static_cast<float>(height ? box->maxy - box->miny : box->maxx - box->minx);
    if (extent <= 0) return false;
    // A width of 144 pixels at v.z 1 is 2 inches, so 3 wanted inches give 150 percent. A size of
    // zero or less is refused by ScaleSelection.
    return ScaleSelection(doc, centre, inches * 100.0f / (extent / v.z / 72.0f));
}

bool SkewSelection(DocumentState& doc, float skewxdeg, float skewydeg) {
    const auto c = BoxMiddle(doc);
    if (!c) return DoMatrixTransformation(doc, kIdentityMatrix, 0, 0, 0);
    // Skew takes the y angle before the x angle, the reverse of this function's own parameters.
    return DoMatrixTransformation(doc, Skew((*c)[0], (*c)[1], Radians(skewydeg), Radians(skewxdeg)), 0, 0, 0);
}

bool MirrorSelection(DocumentState& doc) {
    const auto c = BoxMiddle(doc);
    if (!c) return DoMatrixTransformation(doc, kIdentityMatrix, 0, 0, 0);
    // Only the middle's x matters for mirroring, as only its y does for flipping, so the selection
    // keeps its place within a pixel.
    return DoMatrixTransformation(doc, Mirror((*c)[0]), 0, 0, 0);
}

bool FlipSelection(DocumentState& doc) {
    const auto c = BoxMiddle(doc);
    if (!c) return DoMatrixTransformation(doc, kIdentityMatrix, 0, 0, 0);
    return DoMatrixTransformation(doc, Flip((*c)[1]), 0, 0, 0);
}

}  // namespace halvora
