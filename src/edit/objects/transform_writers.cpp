/*
 * Turns drag distances and dialog values into "cm" operators and splices them around an object's
 * bytes. Picture and graphics writers wrap the object in q and Q and hand their lines to
 * PictureBlockOpening, which makes them act in points from the object's origin. Text-block writers
 * go through TextBlockPair, which puts a matrix before the block and its inverse after it. Both
 * kinds end in Splice, which stores the content, interprets it if asked and marks the document
 * modified. SetGraphicsMatrix stands apart: it only stores the content and leaves the rest to its
 * caller.
 */
#include "edit/objects/transform_writers.h"

#include "pdf/content/colour_command.h"
#include "pdf/content/content_splice.h"
#include "pdf/content/matrix_maths.h"
#include "edit/objects/view_geometry.h"
#include "foundation/number_text.h"
#include "model/document_state.h"
#include "model/modified_state.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace halvora {

std::string MatrixText(const TMatrixx& m) {
    std::string s;
    for (size_t i = 0; i < m.size(); ++i) {
        if (i > 0) s += ' ';
        s += FloatToStrFixed18(m[i]);
    }
    return s;
}

namespace {

std::string N(float v) { return FloatToStrFixed18(v); }

float Radians(float deg) { return static_cast<float>(deg * std::numbers::pi / 180.0); }

// Pixels of the page view to points.
float PixelsToPoints(const DocumentState& doc, float px) {
    // A zoom or resolution that is not set falls back to 100 percent and 96 dpi, so the division
    // is always by a positive number. At zoom 200 and 96 dpi, 192 pixels are 192 * 100/200 * 72/96
    // = 72 points.
    const double zoom = doc.view.zoomed > 0 ? doc.view.zoomed : 100;
    const double dpi = doc.interp.screendpi > 0 ? doc.interp.screendpi : 96;
    return static_cast<float>(px * 100.0 / zoom * 72.0 / dpi);
}

const ttext* Record(DocumentState& doc, int32_t number1) {
    // Object numbers count from 1, so the 0 a drag field starts with finds no record and the
    // writer returns false.
    if (number1 < 1 || static_cast<uint32_t>(number1) > doc.texte.count) return nullptr;
    return &doc.texte[static_cast<size_t>(number1 - 1)];
}

TMatrixx Linear(const TMatrixx& m) { return {m[0], m[1], m[2], m[3], 0, 0}; }

// Inserts opening before `open` and closing before `close` (opening first when equal), stores the
// content and interprets and marks modified as asked.
bool Splice(DocumentState& doc, int32_t open, const std::string& opening, int32_t close,
            const std::string& closing, bool interpret) {
    const int32_t n = CurrentPageNumber(doc);
    TPageRec* page = PageToEdit(doc, n);
    if (!page) return false;
    StoreContent(*page, WithInsertions(PageContent(*page), {{open, 0, opening}, {close, 1, closing}}));
    if (interpret) InterpretAndPaint(doc, n);
    SetStateToModified(doc);
    return true;
}

// The picture block around an object with linear part L: L^-1, the lines, L.
std::optional<std::string> PictureBlockOpening(const TMatrixx& objectmatrix, const std::string& lines) {
    // A "cm" matrix is applied before the one in force, so L^-1 cancels the object's scale and
    // turn but leaves its origin. Under 2 0 0 2 100 50 the lines then work under 1 0 0 1 100 50,
    // where a move by 10 is 10 points; L at the end gives the object its own size back.
    TMatrixx l = Linear(objectmatrix);
    TMatrixx inverse = l;
    // A flat object has no inverse; its writer returns false and the content stays as it was.
    if (!invertmatrix(inverse)) return std::nullopt;
    inverse[4] = inverse[5] = 0;
    return " q\r" + MatrixText(inverse) + " cm\r\n" + lines + N(l[0]) + " " + N(l[1]) + " " + N(l[2]) + " " +
           N(l[3]) + " 0 0 cm\r\n";
}

// Frames the bytes dragpicstartpos .. dragpicendpos of picture dragdibnr. The closing Q drops the
// inserted matrices, so what follows is drawn as before.
bool PictureBlock(DocumentState& doc, const DragFields& f, const std::string& lines, bool interpret) {
    if (!PageToEdit(doc, CurrentPageNumber(doc))) return false;
    const ttext* t = Record(doc, f.dragdibnr);
    if (!t) return false;
    const auto opening = PictureBlockOpening(t->matrix0, lines);
    if (!opening) return false;
    return Splice(doc, f.dragpicstartpos, *opening, f.dragpicendpos, " Q\r", interpret);
}

bool GraphicsBlock(DocumentState& doc, const DragFields& f, const std::string& lines, bool interpret) {
    if (!PageToEdit(doc, CurrentPageNumber(doc))) return false;
    const ttext* t = Record(doc, f.dragtextfromobj);
    if (!t) return false;
    const int32_t length = doc.apage->contentlen;
    // The offsets must lie in order inside the content, since Splice inserts at them without a
    // check of its own.
    if (f.dragtextfrompos < 0 || f.dragtextfrompos > f.dragtextendpos || f.dragtextendpos > length) return false;
    const auto opening = PictureBlockOpening(t->matrix0, lines);
    if (!opening) return false;
    return Splice(doc, f.dragtextfrompos, *opening, f.dragtextendpos, " Q\r", interpret);
}

// The elements c s -s c turn counter-clockwise with y upward: 90 degrees takes the point (1, 0) to
// (0, 1).
std::string TurnLine(float theta) {
    const auto c = static_cast<float>(std::cos(static_cast<double>(theta)));
    const auto s = static_cast<float>(std::sin(static_cast<double>(theta)));
    return N(c) + " " + N(s) + " " + N(-s) + " " + N(c) + " 0 0 cm\r\n";
}

// The middle of the drag rectangle in points.
std::array<float, 2> DragCentre(const DocumentState& doc, const DragFields& f) {
    const float sx = PixelsToPoints(doc, static_cast<float>(f.dragtextstartx));
    const float ex = PixelsToPoints(doc, static_cast<float>(f.dragtextendx));
    const float sy = PixelsToPoints(doc, static_cast<float>(f.dragtextstarty));
    const float ey = PixelsToPoints(doc, static_cast<float>(f.dragtextendy));
    // Half the difference added to the start gives the same middle whichever corner the drag began
    // at: 72 and 216 points give 144, in either order.
    return {(ex - sx) / 2 + sx, (ey - sy) / 2 + sy};
}

// The text-block pair: M = L T(-c) X T(c + move) L^-1 before the block, M^-1 after it.
bool TextBlockPair(DocumentState& doc, const DragFields& f, const TMatrixx& objectmatrix, std::array<float, 2> c,
                   const TMatrixx& x, std::array<float, 2> move) {
    // Reading M from the left, a point is brought to page scale by L, moved so that c is the
    // origin, changed by X, moved back with the drag added, and returned to the block's own units.
    // With L the identity, c = (50, 0) and a zoom of 2, x = 50 stays and x = 60 becomes 70. There
    // is no q and Q, so font and colour set inside the block go on after it and M^-1 takes back
    // the matrix alone.
    if (!PageToEdit(doc, CurrentPageNumber(doc))) return false;
    const TMatrixx l = Linear(objectmatrix);
    TMatrixx linverse = l;
    if (!invertmatrix(linverse)) return false;
    TMatrixx m = multiplicateMatrix(l, TranslationMatrix(-c[0], -c[1]));
    m = multiplicateMatrix(m, x);
    m = multiplicateMatrix(m, TranslationMatrix(c[0] + move[0], c[1] + move[1]));
    m = multiplicateMatrix(m, linverse);
    TMatrixx minverse = m;
    // A matrix that cannot be undone would distort everything behind the block, so it is refused;
    // a zoom of 0 ends here too.
    if (!IsFiniteMatrix(m) || !invertmatrix(minverse)) return false;
    return Splice(doc, f.dragtextfrompos, " " + MatrixText(m) + " cm\r\n", f.dragtextendpos,
                  " " + MatrixText(minverse) + " cm\r\n", true);
}

// Centre of the rotate, skew and mirror text-block writers, from dragtextrre.
std::array<float, 2> RectCentre(const DocumentState& doc, const DragFields& f, const TMatrixx& m) {
    const TRect& r = f.dragtextrre;
    const int32_t height = PageViewOf(const_cast<DocumentState&>(doc), CurrentPageNumber(doc)).height;
    const float cx = PixelsToPoints(doc, static_cast<float>(r.left + (r.right - r.left) / 2)) - m[4];
    // View pixels count down from the top and points count up, hence the subtraction from the
    // height: height 800, top 100 and bottom 200 give 800 - 50 - 100 - 1 = 649 pixels. Taking off
    // m[4] and m[5] makes the centre relative to the object's origin, as TextBlockPair needs it.
    const float cy = PixelsToPoints(doc, static_cast<float>(height - (r.bottom - r.top) / 2 - r.top - 1)) - m[5];
    return {cx, cy};
}

// The record whose matrices stand for the text block: the given one, or for a BT marker (which
// carries no matrix) the first text run after it in the block.
const ttext* TextBlockRecord(DocumentState& doc, const DragFields& f) {
    const ttext* t = Record(doc, f.dragtextfromobj);
    if (!t || t->objtyp != kObjBeginText) return t;
    // The number counts from 1 and the index from 0, so this starts at the record behind the
    // marker: marker number 5 has index 4 and the search begins at index 5. It ends at the page's
    // last record or the end of the text object, so a run of another block is not taken.
    for (auto i = static_cast<size_t>(f.dragtextfromobj); i < doc.texte.count; ++i) {
        const ttext& r = doc.texte[i];
        if (r.page != t->page || r.objtyp == kObjEndText) break;
        if (r.objtyp == kObjText && r.textobj) return &r;
    }
    return nullptr;
}

}  // namespace

bool SetPicBlockDragNow(DocumentState& doc, const DragFields& f, bool interpretandpaint) {
    const float z = f.dragpiczoom;
    // Written as !(z > 0) so that NaN is refused along with zero and negative zooms.
    if (!(z > 0) || !std::isfinite(z)) return false;
    const float dx = PixelsToPoints(doc, static_cast<float>(f.dragpicstartx));
    const float dy = PixelsToPoints(doc, static_cast<float>(f.dragpicstarty));
    // dragpicstartx and dragpicstarty serve as the distance moved, with y negated because pixels
    // run downward. The scaling comes first and leaves the move unscaled: 96 pixels right and 48
    // down at zoom 100 and 96 dpi give a move of 72 -36.
    const std::string lines = N(z) + " 0 0 " + N(z) + " " + N(dx) + " " + N(-dy) + " cm\r\n";
    return PictureBlock(doc, f, lines, interpretandpaint);
}

bool SetPictureRotation(DocumentState& doc, const DragFields& f, float angledeg, bool showdialog, bool setzentrum,
                        float mitx, float mity) {
    const ttext* t = Record(doc, f.dragdibnr);
    if (!t) return false;
    const TMatrixx& m = t->matrix0;
    const float theta = Radians(angledeg);
    std::array<float, 2> c{mitx, mity};
    if (!setzentrum) {
        // These are the corners of the unit square under the linear part, relative to the
        // picture's origin. A picture with 200 0 0 100 gets the middle (100, 50); a given mitx,
        // mity must be relative to that origin too.
        const std::array<float, 4> xs{0, m[0], m[2], m[0] + m[2]};
        const std::array<float, 4> ys{0, m[1], m[3], m[1] + m[3]};
        const auto [x0, x1] = std::minmax_element(xs.begin(), xs.end());
        const auto [y0, y1] = std::minmax_element(ys.begin(), ys.end());
        c = {(*x0 + *x1) / 2, (*y0 + *y1) / 2};
    }
    // C - C R(theta): the turn about the origin moved back onto C.
    const double co = std::cos(static_cast<double>(theta));
    const double si = std::sin(static_cast<double>(theta));
    // For 90 degrees about (100, 50) the turn alone takes the centre to (-50, 100), so the move is
    // 150 -50. The move is written in front of the turn because the operator written last acts on
    // the object first.
    const auto tx = static_cast<float>(c[0] - (c[0] * co - c[1] * si));
    const auto ty = static_cast<float>(c[1] - (c[0] * si + c[1] * co));
    const std::string lines = "1 0 0 1 " + N(tx) + " " + N(ty) + " cm\r\n" + TurnLine(theta);
    return PictureBlock(doc, f, lines, showdialog);
}

bool SetPictureSkew(DocumentState& doc, const DragFields& f, float skewxdeg, float skewydeg) {
    // The slant starts at the picture's origin, which stays in place: with skewxdeg 45 a point at
    // height 100 moves 100 to the right.
    const auto ty = static_cast<float>(std::tan(static_cast<double>(Radians(skewydeg))));
    const auto tx = static_cast<float>(std::tan(static_cast<double>(Radians(skewxdeg))));
    return PictureBlock(doc, f, "1 " + N(ty) + " " + N(tx) + " 1 0 0 cm\r\n", true);
}

bool SetPictureMirror(DocumentState& doc, const DragFields& f, int32_t mode) {
    const ttext* t = Record(doc, f.dragdibnr);
    if (!t) return false;
    // The added width or height keeps an upright picture in its box: at a width of 200 the edge at
    // 0 goes to 200 and the edge at 200 to 0.
    const std::string lines = mode == 0 ? "-1 0 0 1 " + N(t->matrix0[0]) + " 0 cm\r\n"
                                        : "1 0 0 -1 0 " + N(t->matrix0[3]) + " cm\r\n";
    return PictureBlock(doc, f, lines, true);
}

bool SetGraphicsDragNow(DocumentState& doc, const DragFields& f, bool interpretandpaint) {
    // Here dragtextstartx and dragtextstarty are the distance moved, whereas DragCentre reads them
    // as a corner of the drag rectangle.
    const float dx = PixelsToPoints(doc, static_cast<float>(f.dragtextstartx));
    const float dy = PixelsToPoints(doc, static_cast<float>(f.dragtextstarty));
    return GraphicsBlock(doc, f, "1 0 0 1 " + N(dx) + " " + N(-dy) + " cm\r\n", interpretandpaint);
}

bool SetGraphicsChangeNow(DocumentState& doc, DragFields& f, const GraphicsChange& values, bool interpretandpaint) {
    const float z = values.zoompercent / 100.0f;
    if (!(z > 0) || !std::isfinite(z)) return false;
    // The caller's field keeps the new zoom even when a later check makes this function return
    // false.
    f.dragpiczoom = z;
    const auto c = DragCentre(doc, f);
    // The object meets these lines from last to first: centre to the origin, scale, turn, centre
    // back. At 50 percent without a turn and with the centre at x = 100, a point at x = 120 ends
    // at 110.
    std::string lines = "1 0 0 1 " + N(c[0]) + " " + N(c[1]) + " cm\r\n" + TurnLine(Radians(values.angledeg)) +
                        N(z) + " 0 0 " + N(z) + " 0 0 cm\r\n" + "1 0 0 1 " + N(-c[0]) + " " + N(-c[1]) + " cm\r\n";
    // The width and colours come after the object's own matrix, so they go behind L.
    std::string after;
    // A value that is not given writes no operator, so the object keeps the width or colour in
    // force; the closing Q confines those that are written to this object.
    if (values.linewidth) after += FloatToStrPlain(*values.linewidth) + " w\r\n";
    if (values.linecolour) after += getColorCommand(doc, *values.linecolour, true) + "\r\n";
    if (values.fillcolour) after += getColorCommand(doc, *values.fillcolour, false) + "\r\n";
    if (!PageToEdit(doc, CurrentPageNumber(doc))) return false;
    const ttext* t = Record(doc, f.dragtextfromobj);
    if (!t) return false;
    if (f.dragtextfrompos < 0 || f.dragtextfrompos > f.dragtextendpos || f.dragtextendpos > doc.apage->contentlen)
        return false;
    const auto opening = PictureBlockOpening(t->matrix0, lines);
    if (!opening) return false;
    return Splice(doc, f.dragtextfrompos, *opening + after, f.dragtextendpos, " Q\r", interpretandpaint);
}

bool ZoomTextBlock(DocumentState& doc, const DragFields& f, float zoom) {
    // The record after the BT marker: 0-based index dragtextfromobj.
    const ttext* t = Record(doc, f.dragtextfromobj + 1);
    if (!t || !t->textobj) return false;
    // The zoom itself is not checked here; TextBlockPair refuses one that leaves no invertible
    // matrix.
    return TextBlockPair(doc, f, t->textobj->matrix1, DragCentre(doc, f), {zoom, 0, 0, zoom, 0, 0}, {0, 0});
}

bool SetTextBlockDragNow(DocumentState& doc, const DragFields& f) {
    const ttext* t = TextBlockRecord(doc, f);
    if (!t) return false;
    const TMatrixx l = t->textobj ? t->textobj->matrix1 : t->matrix0;
    const float z = f.dragpiczoom;
    const std::array<float, 2> move{PixelsToPoints(doc, static_cast<float>(f.dragtextmovex)),
                                    -PixelsToPoints(doc, static_cast<float>(f.dragtextmovey))};
    // The zoom works about the middle of the drag rectangle and the move is added after it, so a
    // zoom of 1 is a plain move.
    return TextBlockPair(doc, f, l, DragCentre(doc, f), {z, 0, 0, z, 0, 0}, move);
}

bool SetTextBlockRotation(DocumentState& doc, const DragFields& f, float angledeg) {
    const ttext* t = TextBlockRecord(doc, f);
    if (!t) return false;
    const auto c = static_cast<float>(std::cos(static_cast<double>(Radians(angledeg))));
    const auto s = static_cast<float>(std::sin(static_cast<double>(Radians(angledeg))));
    return TextBlockPair(doc, f, t->matrix0, RectCentre(doc, f, t->matrix0), {c, s, -s, c, 0, 0}, {0, 0});
}

bool SetTextBlockSkew(DocumentState& doc, const DragFields& f, float skewxdeg, float skewydeg) {
    const ttext* t = TextBlockRecord(doc, f);
    if (!t) return false;
    const auto ty = static_cast<float>(std::tan(static_cast<double>(Radians(skewydeg))));
    const auto tx = static_cast<float>(std::tan(static_cast<double>(Radians(skewxdeg))));
    return TextBlockPair(doc, f, t->matrix0, RectCentre(doc, f, t->matrix0), {1, ty, tx, 1, 0, 0}, {0, 0});
}

bool SetTextBlockMirror(DocumentState& doc, const DragFields& f, int32_t mode) {
    const ttext* t = TextBlockRecord(doc, f);
    if (!t) return false;
    const TMatrixx& m = t->matrix0;
    const TMatrixx x = mode == 0 ? TMatrixx{-1, 0, 0, 1, m[0], 0} : TMatrixx{1, 0, 0, -1, 0, m[3]};
    return TextBlockPair(doc, f, m, RectCentre(doc, f, m), x, {0, 0});
}

bool ZoomPicture(DocumentState& doc, const DragFields& f, float zoom, bool interpret) {
    if (!(zoom > 0) || !std::isfinite(zoom)) return false;
    const std::string z = FloatToStrFixed2(zoom);
    // The scaling is about the origin in force at dragtextfrompos, not the object's middle, so
    // positions grow as well: at zoom 2 a point at (100, 50) goes to (200, 100).
    return Splice(doc, f.dragtextfrompos, " q\r " + z + " 0 0 " + z + " 0 0 cm \r\n", f.dragtextendpos, " Q\r",
                  interpret);
}

std::vector<ContentInsertion> GraphicsMatrixInsertions(const TMatrixx& matr, int32_t from, int32_t end,
                                                       int64_t order) {
    return GraphicsMatrixTexts().Insertions(matr, from, end, order);
}

std::vector<ContentInsertion> GraphicsMatrixTexts::Insertions(const TMatrixx& matr, int32_t from, int32_t end,
                                                              int64_t order) {
    // The empty optional differs from every matrix, so the first call always builds the texts. A
    // singular matrix is remembered with empty texts and is not inverted again for the next
    // object.
    if (matrix_ != matr) {
        matrix_ = matr;
        before_.clear();
        after_.clear();
        TMatrixx inverse = matr;
        if (IsFiniteMatrix(matr) && invertmatrix(inverse)) {
            before_ = " \r" + MatrixText(matr) + " cm\r\n";
            after_ = " \r" + MatrixText(inverse) + " cm\r\n";
        }
    }
    if (before_.empty() || from > end) return {};
    // Each object uses up two order keys, so a caller with several objects must step order by 2.
    // For 10 .. 20 with order 0 and 20 .. 30 with order 2, the inverse (1) then lands before the
    // next matrix (2) at offset 20.
    return {{from, order, before_}, {end, order + 1, after_}};
}

bool SetGraphicsMatrix(DocumentState& doc, const TMatrixx& matr, int32_t dragtextfrompos, int32_t dragtextendpos) {
    TPageRec* page = PageToEdit(doc, CurrentPageNumber(doc));
    if (!page) return false;
    if (dragtextfrompos < 0 || dragtextendpos > page->contentlen) return false;
    auto insertions = GraphicsMatrixInsertions(matr, dragtextfrompos, dragtextendpos, 0);
    // Covers a singular matrix as well as a start behind the end, which the range check above lets
    // through.
    if (insertions.empty()) return false;
    StoreContent(*page, WithInsertions(PageContent(*page), std::move(insertions)));
    return true;
}

}  // namespace halvora
