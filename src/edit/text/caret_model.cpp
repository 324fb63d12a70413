/*
 * Finds the record and character a caret stands at and turns them into pixels, and turns a clicked
 * point back into a caret. The caret is kept as a page, an ordinal among that page's records and a
 * character position; the ordinal is resolved to an index in texte before the run is read.
 * CalcNewCursorPos goes from the model through CaretRecord to CaretAt and writes rotation and
 * height back. CaretAtPoint measures its candidates with the same CaretAt, so hit testing and
 * display agree. The setters touch only the model, so the geometry has to be computed again after
 * them.
 */
#include "edit/text/caret_model.h"

#include "edit/objects/view_geometry.h"
#include "edit/gestures/pixel_rounding.h"
#include "model/document_state.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace halvora {

namespace {

// The test against 1 comes first, so the cast to unsigned doesn't see a negative page. Pages count
// from 1, hence the `- 1` wherever doc.pages is indexed.
bool PageInRange(const DocumentState& doc, int32_t page) {
    return page >= 1 && static_cast<uint32_t>(page) <= doc.pages.count;
}

}  // namespace

// The first matrix row is the direction of the baseline: (0, 1) gives 90 and (-1, 0) gives 180.
// Narrowing to float drops the last-digit error of the double arithmetic, which the exact
// comparisons in ClassOfAngle depend on.
float RunAngle(const ttext& t) {
    if (!t.textobj) return 0;
    const TMatrixx& m = t.textobj->matrix2;
    return static_cast<float>(std::atan2(m[1], m[0]) * 180.0 / M_PI);
}

TextClass ClassOfAngle(float degrees) {
    if (degrees == 90.0f) return TextClass::Up90;
    if (degrees == -90.0f) return TextClass::Down90;
    if (degrees == 180.0f) return TextClass::Down180;
    return TextClass::Upright;
}

// Compares before it counts, so ordinal 0 is the page's first record. With records on pages 1, 2,
// 1, 2, ordinal 1 of page 2 gives index 3.
std::optional<int32_t> RecordOfOrdinal(const DocumentState& doc, int32_t page, int32_t ordinal) {
    if (ordinal < 0) return std::nullopt;
    int32_t k = 0;
    for (size_t i = 0; i < doc.texte.count; ++i) {
        if (doc.texte[i].page != page) continue;
        if (k++ == ordinal) return static_cast<int32_t>(i);
    }
    return std::nullopt;
}

std::optional<int32_t> CaretRecord(const DocumentState& doc, const CaretModel& c) {
    if (!PageInRange(doc, c.cursorpage)) return std::nullopt;
    return RecordOfOrdinal(doc, c.cursorpage, c.cursorObj);
}

// The anchor has no page of its own and is looked up on the caret's page, so a marking lies within
// one page.
std::optional<int32_t> AnchorRecord(const DocumentState& doc, const CaretModel& c) {
    if (!PageInRange(doc, c.cursorpage)) return std::nullopt;
    return RecordOfOrdinal(doc, c.cursorpage, c.cursorobj2);
}

// The inverse of RecordOfOrdinal on the caret page. A result of 0 can mean the first record, a bad
// index or a record of another page, so a caller who must tell them apart has to check the index
// first.
int32_t TellMeCursorObjNr(const DocumentState& doc, const CaretModel& c, int32_t index) {
    if (index == -1) return -1;
    if (index < 0 || static_cast<uint32_t>(index) >= doc.texte.count) return 0;
    if (doc.texte[static_cast<size_t>(index)].page != c.cursorpage) return 0;
    int32_t k = 0;
    for (int32_t i = 0; i < index; ++i) {
        if (doc.texte[static_cast<size_t>(i)].page == c.cursorpage) ++k;
    }
    return k;
}

int32_t LastPossibleObject(const DocumentState& doc, const CaretModel& c) {
    int32_t k = 0;
    for (const ttext& t : doc.texte) {
        if (t.page == c.cursorpage) ++k;
    }
    return std::max(0, k - 1);
}

bool CaretPageValid(const DocumentState& doc, const CaretModel& c) { return PageInRange(doc, c.cursorpage); }

// The anchor also takes the present cursorPos. With Shift held it stays behind, and the difference
// between the two is what HasMarking reports.
void SetCursorobj(CaretModel& c, int32_t ordinal) {
    c.cursorObj = ordinal;
    if (!c.shift && !c.inselectall) {
        c.cursorobj2 = ordinal;
        c.cursorpos2 = c.cursorPos;
    }
}

void SetCursorpos(CaretModel& c, int32_t pos) {
    if (!c.shift && !c.inselectall) {
        c.cursorpos2 = pos;
        c.cursorobj2 = c.cursorObj;
    }
    c.cursorPos = pos;
}

// Shift is ignored here because an ordinal of the old page names a different record on the new
// one. cursorObj itself is kept and counts on the new page until the caret is placed.
void SetCursorpage(CaretModel& c, int32_t page) {
    c.cursorobj2 = c.cursorObj;
    c.cursorpos2 = c.cursorPos;
    c.cursorpage = page;
}

void PlaceCaret(CaretModel& c, int32_t ordinal, int32_t pos) {
    c.cursorObj = c.cursorobj2 = ordinal;
    c.cursorPos = c.cursorpos2 = pos;
}

TRect RunRectOf(DocumentState& doc, int32_t index) {
    if (index < 0 || static_cast<uint32_t>(index) >= doc.texte.count) return {};
    const ttext& t = doc.texte[static_cast<size_t>(index)];
    return TextRunRect(t, PageViewOf(doc, t.page));
}

// A pos past the end isn't refused: the sum stops at the last character. Widths or spacings
// missing from the lists count as 0.
std::optional<CaretGeometry> CaretAt(DocumentState& doc, int32_t index, int32_t pos) {
    if (index < 0 || static_cast<uint32_t>(index) >= doc.texte.count) return std::nullopt;
    const ttext& t = doc.texte[static_cast<size_t>(index)];
    if (t.objtyp != kObjText || !t.textobj || !PageInRange(doc, t.page)) return std::nullopt;
    const ttextobj& o = *t.textobj;
    const TPageRec& page = doc.pages[static_cast<size_t>(t.page - 1)];
    const ViewGeometry v = PageViewOf(doc, t.page);
    const double s = v.z;
    const float theta = RunAngle(t);
    CaretGeometry g;
    g.pageturnedquarter = page.rotate % 180 != 0;
    // The caret turns with the text's class: text at any other angle has an upright caret.
    const TextClass cls = ClassOfAngle(theta);
    const int32_t classangle = cls == TextClass::Up90 ? 90 : cls == TextClass::Down90 ? 270 : cls == TextClass::Down180 ? 180 : 0;
    // Example: upright text on a page turned by 90 gives -90, which becomes 270. A page rotation
    // that is no multiple of 90 leaves a remainder and yields -1.
    int32_t rot = (classangle - page.rotate) % 360;
    if (rot < 0) rot += 360;
    g.caretrot = rot % 90 == 0 ? rot : -1;
    int32_t h = RoundPixelOr(t.hoch * s, 0);
    // The pen runs along the baseline from the run's start; the widths are in text space.
    double px = 0, py = -t.hoch;
    const size_t n = o.codetext.size();
    // Computed in 64 bits so that pos + 1 can't overflow; pos -1 gives 0 and the loop is skipped.
    const int64_t upto = std::min<int64_t>(int64_t{pos} + 1, static_cast<int64_t>(n));
    const float hscale = o.hscaling / 100.0f;
    for (int64_t i = 0; i < upto; ++i) {
        const size_t k = static_cast<size_t>(i);
        const float w = k < o.wids.size() ? o.wids[k] : 0.0f;
        const float add = k < o.adds.size() ? o.adds[k] : 0.0f;
        // After the last character the caret stands at its width, without its extra spacing.
        const double adv = (static_cast<size_t>(i) + 1 == n ? w : w + add) * hscale;
        px += adv * o.matrix2[0];
        py += adv * o.matrix2[1];
    }
    g.x = RoundPixelOr((px + t.xp - v.apagefx) * s, 0);
    g.y = v.height - RoundPixelOr((t.yp - v.apagefy + py) * s, 0);
    if (h < 0) {
        // Upside-down text: the caret hangs below its point.
        g.y -= h;
        h = -h;
    }
    g.height = h;
    // The bar reaches from the baseline towards the glyph tops: down for text turned by 180, left
    // for text running up, right for text running down.
    switch (cls) {
        case TextClass::Down180: g.rect = {g.x, g.y, g.x + 2, g.y + h}; break;
        case TextClass::Up90: g.rect = {g.x - h, g.y, g.x, g.y + 2}; break;
        case TextClass::Down90: g.rect = {g.x, g.y, g.x + h, g.y + 2}; break;
        default: g.rect = {g.x, g.y - h, g.x + 2, g.y}; break;
    }
    return g;
}

// The model is written only on success; after a failure it still holds the values of the last
// caret that was found.
std::optional<CaretGeometry> CalcNewCursorPos(DocumentState& doc, CaretModel& c) {
    const std::optional<int32_t> index = CaretRecord(doc, c);
    if (!index) return std::nullopt;
    std::optional<CaretGeometry> g = CaretAt(doc, *index, c.cursorPos);
    if (!g) return std::nullopt;
    c.caretrot = g->caretrot;
    c.caretrotpageneedstocorrect = g->pageturnedquarter;
    c.lastcarethei = g->height;
    return g;
}

// Where runs overlap, the one with the lowest index wins. The box is taken one pixel larger on
// each side, so thin runs can still be hit.
std::optional<std::pair<int32_t, int32_t>> CaretAtPoint(DocumentState& doc, int32_t page, int32_t x, int32_t y) {
    if (!PageInRange(doc, page)) return std::nullopt;
    const ViewGeometry v = PageViewOf(doc, page);
    for (size_t i = 0; i < doc.texte.count; ++i) {
        const ttext& t = doc.texte[i];
        if (t.page != page || t.objtyp != kObjText || !t.textobj || t.textobj->codetext.empty()) continue;
        const TRect r = TextRunRect(t, v);
        if (x < r.left - 1 || x > r.right + 1 || y < r.top - 1 || y > r.bottom + 1) continue;
        const auto index = static_cast<int32_t>(i);
        const TextClass cls = ClassOfAngle(RunAngle(t));
        const bool vertical = cls == TextClass::Up90 || cls == TextClass::Down90;
        int32_t best = -1;
        int64_t bestd = INT64_MAX;
        for (int32_t pos = -1; pos < static_cast<int32_t>(t.textobj->codetext.size()); ++pos) {
            const std::optional<CaretGeometry> g = CaretAt(doc, index, pos);
            if (!g) continue;
            const int64_t d = vertical ? std::llabs(int64_t{g->y} - y) : std::llabs(int64_t{g->x} - x);
            // The strict comparison keeps the earlier position on a tie, as after a character of
            // zero width.
            if (d < bestd) best = pos, bestd = d;
        }
        return std::make_pair(index, best);
    }
    return std::nullopt;
}

// Edges measured from the far side swap places, so left stays below right. With w 100 and h 200,
// state 2 turns (10, 20, 30, 40) into (160, 10, 180, 30).
TRect TurnRectForShow(const TRect& r, int32_t w, int32_t h, int32_t state) {
    switch (state) {
        case 2: return {h - r.bottom, r.left, h - r.top, r.right};
        case 1: return {r.top, w - r.right, r.bottom, w - r.left};
        case 3: return {w - r.right, h - r.bottom, w - r.left, h - r.top};
        default: return r;
    }
}

void UpdateIndrawOnlyVisible(CaretModel& c, TRect rre, int32_t movex, int32_t movey, bool initit) {
    if (rre.left > rre.right) std::swap(rre.left, rre.right);
    if (rre.top > rre.bottom) std::swap(rre.top, rre.bottom);
    const int32_t w = rre.right - rre.left, hh = rre.bottom - rre.top;
    int32_t g = std::min(w, hh);
    // A 30 x 12 rectangle gets a margin of 4; one without extent on an axis uses 5 / 3, which is
    // 1.
    g = (g > 0 ? g : 5) / 3;
    // Outwards on an axis with extent, inwards where there is none.
    if (w > 0) {
        rre.left -= g, rre.right += g;
    } else {
        // Moving inwards crosses the edges, 50..50 becoming 51..49. The minimum and maximum taken
        // below turn that into 49..51, so the area still grows.
        rre.left += g, rre.right -= g;
    }
    if (hh > 0) {
        rre.top -= g, rre.bottom += g;
    } else {
        rre.top += g, rre.bottom -= g;
    }
    const int32_t xs[] = {rre.left, rre.right, rre.left + movex, rre.right + movex};
    // movey counts upwards while pixel rows count downwards, hence the minus. Old and new place
    // are both covered.
    const int32_t ys[] = {rre.top, rre.bottom, rre.top - movey, rre.bottom - movey};
    // A keystroke's first rectangle starts the collection; the view clears the flag once it has
    // repainted the part.
    if (initit) {
        c.indrawonlyvisible = true;
        c.visiblestartx = c.visibleendx = xs[0];
        c.visiblestarty = c.visibleendy = ys[0];
    }
    for (int i = 0; i < 4; ++i) {
        c.visiblestartx = std::min(c.visiblestartx, xs[i]);
        c.visibleendx = std::max(c.visibleendx, xs[i]);
        c.visiblestarty = std::min(c.visiblestarty, ys[i]);
        c.visibleendy = std::max(c.visibleendy, ys[i]);
    }
    // Only the left and top limits of the page picture are applied; the rectangle may still reach
    // past its right or bottom edge.
    c.visiblestartx = std::max(0, c.visiblestartx);
    c.visiblestarty = std::max(0, c.visiblestarty);
    c.visibleendx = std::max(0, c.visibleendx);
    c.visibleendy = std::max(0, c.visibleendy);
}

}  // namespace halvora
