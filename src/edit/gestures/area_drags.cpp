/*
 * Turns the end of a drag into edits of the current page's content. Path edits go through
 * EachHighlightedPath, which picks the paths and hands the byte range of each to a writer; text
 * edits get a new matrix from TextMoveMatrix and pass it to EditTextPosition. The paths must be
 * highlighted before the call, whereas MoveTextArea finds its runs itself.
 */
#include "edit/gestures/area_drags.h"

#include "edit/gestures/predicates.h"
#include "pdf/content/content_splice.h"
#include "pdf/content/matrix_maths.h"
#include "edit/objects/text_position.h"
#include "edit/objects/view_geometry.h"
#include "model/document_state.h"
#include "model/modified_state.h"

#include <cmath>

namespace halvora {

namespace {

// The reciprocal of the view's scale z. A z of zero or less gives 0, so a move computed with it
// leaves the text matrix as it was.
float PointsPerPixel(DocumentState& doc) {
    const ViewGeometry v = PageViewOf(doc, CurrentPageNumber(doc));
    return v.z > 0 ? 1.0f / v.z : 0.0f;
}

bool CurrentPageEditable(DocumentState& doc) {
    const int32_t n = CurrentPageNumber(doc);
    return n >= 1 && static_cast<uint32_t>(n) <= doc.pages.count;
}

// Runs edit on every highlighted path of the current page from the last to the first, then
// interprets the page once.
template <typename Edit>
int32_t EachHighlightedPath(DocumentState& doc, Edit edit) {
    // Without a valid current page the highlights stay; past this point they are cleared even when
    // no edit succeeded.
    if (!CurrentPageEditable(doc)) return 0;
    const int32_t n = CurrentPageNumber(doc);
    int32_t done = 0;
    for (size_t i = doc.texte.count; i-- > 0;) {
        const ttext& t = doc.texte[i];
        if (t.page != n || t.objtyp != kObjPath || !t.highlighted || IsStateMarker(t)) continue;
        DragFields f;
        f.dragtextfrompos = t.streamend2;
        f.dragtextendpos = t.streamend;
        f.dragtextfromobj = static_cast<int32_t>(i + 1);
        if (edit(f)) ++done;
    }
    if (done > 0) InterpretPageAgain(doc, n - 1);
    DeHighlightAll(doc);
    return done;
}

}  // namespace

std::optional<TMatrixx> TextMoveMatrix(const ttext& t, int32_t dx, int32_t dy, float k) {
    if (!t.textobj) return std::nullopt;
    TMatrixx c = t.textobj->matrix1;
    if (!invertmatrix(c)) return std::nullopt;
    // The inverse's translation is left out, since a displacement has no origin. With an inverse
    // of 0.5 on the diagonal and 0 elsewhere, k 0.75 and a drag of (10, 4), u is 5 and v is 2:
    // m[4] grows by 3.75 and m[5] drops by 1.5.
    const float u = static_cast<float>(dx) * c[0] + static_cast<float>(dy) * c[2];
    const float v = static_cast<float>(dx) * c[1] + static_cast<float>(dy) * c[3];
    TMatrixx m = t.matrix0;
    m[4] += u * k;
    m[5] -= v * k;
    if (!IsFiniteMatrix(m)) return std::nullopt;
    return m;
}

int32_t MoveGraphicsArea(DocumentState& doc, int32_t dx, int32_t dy) {
    return EachHighlightedPath(doc, [&](DragFields& f) {
        f.dragtextstartx = dx;
        f.dragtextstarty = dy;
        return SetGraphicsDragNow(doc, f, false);
    });
}

int32_t ChangeGraphicsArea(DocumentState& doc, const GraphicsChange& values) {
    return EachHighlightedPath(doc, [&](DragFields& f) { return SetGraphicsChangeNow(doc, f, values, false); });
}

int32_t MoveTextArea(DocumentState& doc, const TRect& area, int32_t dx, int32_t dy) {
    if (!CurrentPageEditable(doc)) return 0;
    const int32_t n = CurrentPageNumber(doc);
    const float k = PointsPerPixel(doc);
    const bool surround = doc.objectedit.surround;
    const ViewGeometry v = PageViewOf(doc, n);
    // Marks first and edits afterwards, so each run is judged by where it lay before the gesture.
    // The flag deletethis serves as the mark.
    for (ttext& t : doc.texte) {
        if (t.page != n || t.objtyp != kObjText) continue;
        // The run's rectangle as the page view paints it; a run without one is not in the area.
        const TRect r = TextRunRect(t, v);
        t.deletethis = r.left != 999999999 && RectSelectsRect(surround, area, r);
    }
    int32_t moved = 0;
    for (size_t i = doc.texte.count; i-- > 0;) {
        ttext& t = doc.texte[i];
        if (t.page != n || t.objtyp != kObjText || !t.deletethis) continue;
        // Cleared before the matrix is tried, so a run that is skipped keeps no mark.
        t.deletethis = false;
        const auto m = TextMoveMatrix(t, dx, dy, k);
        if (!m) continue;
        // Read again for each run, as the rewrite before it may have changed the length.
        const int32_t length = doc.pages[static_cast<size_t>(n - 1)].contentlen;
        if (EditTextPosition(doc, t, t.streampos, t.streamend2, length, *m, false, false, false, 0, false)) ++moved;
    }
    if (moved > 0) InterpretPageAgain(doc, n - 1);
    return moved;
}

bool MoveTextObject(DocumentState& doc, int32_t obj, int32_t dx, int32_t dy) {
    if (!CurrentPageEditable(doc) || obj < 1 || static_cast<uint32_t>(obj) > doc.texte.count) return false;
    // A copy: the page is interpreted anew while the run is rewritten.
    const ttext t = CopyPageObject(doc.texte[static_cast<size_t>(obj - 1)]);
    if (t.objtyp != kObjText || t.page != CurrentPageNumber(doc)) return false;
    const auto m = TextMoveMatrix(t, dx, dy, PointsPerPixel(doc));
    if (!m) return false;
    const int32_t length = doc.pages[static_cast<size_t>(t.page - 1)].contentlen;
    return EditTextPosition(doc, t, t.streampos, t.streamend2, length, *m, true, true, false, 0, false);
}

}  // namespace halvora
