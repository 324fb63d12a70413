/*
 * Selects the objects of one page that a dragged band meets or surrounds. The band is kept in two
 * forms, ordered page pixels for text and picture quads and page points for path lines and bounds.
 * Each candidate passes the selection filter, then a check for absurd values, then the geometric
 * test. Objects taken by geometry are left with an up-to-date selection quad in selectedhhrect.
 */
#include "edit/gestures/rubber_band.h"

#include "edit/gestures/pixel_rounding.h"
#include "edit/gestures/predicates.h"
#include "edit/objects/hit_geometry.h"
#include "pdf/content/matrix_maths.h"
#include "edit/objects/selection.h"
#include "edit/objects/view_geometry.h"
#include "model/document_state.h"
#include "model/modified_state.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace halvora {

namespace {

// Page points beyond this are no real drawing.
constexpr double kMaxPoint = 1e7;

bool SaneQuad(const TTextMarkInt& q) {
    for (const int32_t c : {q.x1, q.y1, q.x2, q.y2, q.x3, q.y3, q.x4, q.y4}) {
        if (std::abs(c) > kMaxPixel) return false;
    }
    return true;
}

// The matrices a quad is made from must be finite: a value that is not gives a quad at 0.
bool FiniteRecord(const ttext& t) {
    if (!IsFiniteMatrix(t.matrix0)) return false;
    if (t.textobj && (!IsFiniteMatrix(t.textobj->matrix2) || !std::isfinite(t.textobj->wid) || !std::isfinite(t.textobj->fsizeTf)))
        return false;
    return std::isfinite(t.xp) && std::isfinite(t.yp) && std::isfinite(t.xw) && std::isfinite(t.yh);
}

// Every point of the path: bounds skip a value that is not a number, so each is checked.
bool SanePath(const ttext& t) {
    for (const TPathPoint& p : t.path) {
        for (const float c : {p.c1x, p.c1y, p.c2x, p.c2y, p.endx, p.endy, p.style->pagewidth}) {
            if (!std::isfinite(c) || std::fabs(c) > kMaxPoint) return false;
        }
    }
    return true;
}

bool SaneBounds(const RectF& b) {
    for (const double c : {b.x1, b.y1, b.x2, b.y2}) {
        if (!std::isfinite(c) || std::fabs(c) > kMaxPoint) return false;
    }
    return true;
}

// ComputeSelectionQuad leaves its result in selectedhhrect, which is read back here. With surround
// the upright box around the quad must fit in the band; otherwise the quad itself, which may be
// turned, is tested against it.
bool QuadInBand(DocumentState& doc, ttext& t, const ViewGeometry& v, const TRect& band, bool surround) {
    if (!FiniteRecord(t) || !ComputeSelectionQuad(doc, t, v, QuadVariant::ReRender)) return false;
    const TTextMarkInt& q = RareOf(t).selectedhhrect;
    if (!SaneQuad(q)) return false;
    if (surround) return RectSelectsRect(true, band, QuadBox(q));
    return SchnittRectTextMark(band, q);
}

// A path against the band (points relative to the page box corner); on success its quad is set.
bool PathInBand(DocumentState& doc, ttext& t, const ViewGeometry& v, const RectF& band, const TRect& bandpx) {
    Bounds b;
    if (!SanePath(t) || !PathBounds(t, QuadVariant::Pasted, b)) return false;
    // A level or upright line has bounds without height or width, so they are widened by a point
    // each way: a line at y = 200 counts as 199 to 201. The surround test and the selection quad
    // both use the widened bounds.
    if (b.minx == b.maxx) b.minx -= 1, b.maxx += 1;
    if (b.miny == b.maxy) b.miny -= 1, b.maxy += 1;
    // The band is measured from the corner of the page box, so the bounds are moved to the same
    // origin before the two are compared. RenderBorders below gets the unshifted values.
    const RectF bounds{b.minx - v.apagefx, b.miny - v.apagefy, b.maxx - v.apagefx, b.maxy - v.apagefy};
    if (!SaneBounds(bounds)) return false;
    const ObjectEditState& o = doc.objectedit;
    // Kept as a lambda so that the lines are tested only where the conditions below come to need
    // it.
    const auto crossed = [&] {
        return SelectedBorderLines(t, v.apagefx, v.apagefy, static_cast<float>(band.x1), static_cast<float>(band.y1),
                                   static_cast<float>(band.x2), static_cast<float>(band.y2));
    };
    bool take = false;
    // The bounds test comes first and rules out paths away from the band. With surround it already
    // demands that the bounds lie inside, which makes the third test true as well, so containment
    // alone decides. Without surround, overlapping bounds are not enough: a line must cross the
    // band, the path must lie inside it, or the band must hit the filled area.
    if ((t.fill != 0 && t.path.size() > 1 && !o.borderlines) || o.surround) {
        take = RectSelectsRectF(o.surround, band, bounds) &&
               (crossed() || RectInsideRectF(band, bounds) ||
                clickRectInFilledVektorObject(t, bandpx, v, doc.viewoptions.vektorcheck));
    } else {
        // Only the lines count here, so a band drawn wholly within an outline without touching it
        // takes nothing.
        take = crossed() || RectInsideRectF(band, bounds);
    }
    if (take) Rare(t).selectedhhrect = RectToTextmark(RenderBorders(v, b.minx, b.miny, b.maxx, b.maxy));
    return take;
}

}  // namespace

bool BandSelects(PixelPoint press, PixelPoint release) {
    return std::llabs(int64_t{release.x} - press.x) > 4 || std::llabs(int64_t{release.y} - press.y) > 4;
}

int32_t RubberBandSelect(DocumentState& doc, int32_t pagenr, PixelPoint press, PixelPoint release, bool add) {
    if (!BandSelects(press, release)) return -1;
    // This return and the next come before the old selection is cleared, so a page that does not
    // exist or a view without scale leaves it as it was.
    if (pagenr < 1 || static_cast<uint32_t>(pagenr) > doc.pages.count) return 0;
    const ViewGeometry v = PageViewOf(doc, pagenr);
    if (!(v.z > 0)) return 0;
    // v.z is the number of pixels per point, so k is points per pixel.
    const double k = 1.0 / v.z;
    const auto ptx = [&](int32_t x) { return x * k; };
    const auto pty = [&](int32_t y) { return (v.height - y - 1) * k; };
    // These corners stay in drag order, as RectSelectsRectF sorts them itself; bandpx is sorted
    // here.
    const RectF band{ptx(release.x), pty(release.y), ptx(press.x), pty(press.y)};
    const TRect bandpx{std::min(press.x, release.x), std::min(press.y, release.y), std::max(press.x, release.x),
                       std::max(press.y, release.y)};
    // Has to run before the loop, or it would also drop what the band has just selected.
    if (!add) DeHighlightAll(doc);
    const ObjectEditState& o = doc.objectedit;
    int32_t count = 0;
    // Counts down with an unsigned index: the test comes before the decrement takes effect, so the
    // loop ends after entry 0 and does nothing for an empty list.
    for (size_t i = doc.texte.count; i-- > 0;) {
        ttext& t = doc.texte[i];
        if (t.page != pagenr) continue;
        bool take = false;
        const bool text = t.objtyp == kObjText && t.textobj && !t.textobj->codetext.empty();
        if (text && KindAllowed(o.filter, kObjText)) {
            take = QuadInBand(doc, t, v, bandpx, o.surround);
        } else if (t.objtyp == kObjPicture && KindAllowed(o.filter, kObjPicture)) {
            take = QuadInBand(doc, t, v, bandpx, o.surround);
        } else if (t.objtyp == kObjPath && KindAllowed(o.filter, kObjPath) &&
                   ((t.candeleteasvector && !IsStateMarker(t)) || o.CanSelectClipCheckchecked)) {
            // A state marker gets this far only with CanSelectClipCheckchecked set, and is then
            // taken wherever the band lies on its page. Other paths must pass the geometric test.
            take = IsStateMarker(t) || PathInBand(doc, t, v, band, bandpx);
        }
        if (!take) continue;
        t.selected = true;
        doc.interp.globalrrepage = pagenr;
        // With add, an object that was already selected is counted again when the band takes it.
        ++count;
    }
    // Runs even when nothing was taken, because clearing the old selection may have changed the
    // state.
    PruefeObObjekteAusgewaehlt(doc);
    return count;
}

}  // namespace halvora
