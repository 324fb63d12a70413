/*
 * Carries out the picture menu's commands by turning a picture record into the drag fields that
 * the content writers take. An index is first resolved to a picture, and a command on anything
 * else ends with false. Size changes interpret and paint the page again here, while position, skew
 * and mirror hand over their drag record and return the writer's result.
 */
#include "edit/objects/inplace_picture.h"

#include "pdf/content/content_splice.h"
#include "edit/objects/transform_writers.h"
#include "model/document_state.h"

#include <algorithm>
#include <cmath>

namespace halvora {

namespace {

// Null for a negative index, one past the end or a record that is no picture. The negative test
// comes first because the cast would turn -1 into a huge count.
ttext* Picture(DocumentState& doc, int32_t popupobjnr) {
    if (popupobjnr < 0 || static_cast<uint32_t>(popupobjnr) >= doc.texte.count) return nullptr;
    ttext& t = doc.texte[static_cast<size_t>(popupobjnr)];
    return t.objtyp == kObjPicture ? &t : nullptr;
}

// The byte right after the picture's "Do" or "EI".
int32_t PictureEnd(const ttext& t) { return t.bildnr == -1 ? t.streamend : t.streamend + 1; }

// dragdibnr counts from 1, so record 0 is passed as 1.
DragFields PictureDrag(int32_t popupobjnr, const ttext& t) {
    DragFields d;
    d.dragdibnr = popupobjnr + 1;
    d.dragpicstartpos = t.streampos;
    d.dragpicendpos = PictureEnd(t);
    return d;
}

bool Zoom(DocumentState& doc, int32_t popupobjnr, float zoom) {
    ttext* t = Picture(doc, popupobjnr);
    if (!t) return false;
    DragFields d;
    d.dragtextfrompos = t->streampos;
    d.dragtextendpos = PictureEnd(*t);
    t->highlighted = false;
    if (!ZoomPicture(doc, d, zoom, false)) return false;
    // CurrentPageNumber counts from 1 and the interpreter from 0. t is not used after this call,
    // which reads the page's records again.
    InterpretPageAgain(doc, CurrentPageNumber(doc) - 1);
    if (doc.interp.PaintBox1Paint) doc.interp.PaintBox1Paint();
    return true;
}

}  // namespace

bool ZoomPicinClick(DocumentState& doc, int32_t popupobjnr) { return Zoom(doc, popupobjnr, 1.1f); }
bool ZoomPicOutClick(DocumentState& doc, int32_t popupobjnr) { return Zoom(doc, popupobjnr, 1.0f / 1.1f); }

bool PosPicClick(DocumentState& doc, int32_t popupobjnr, float x, float y, float zoompercent) {
    ttext* t = Picture(doc, popupobjnr);
    const int32_t n = CurrentPageNumber(doc);
    if (!t || n < 1 || static_cast<uint32_t>(n) > doc.pages.count) return false;
    const TPageBox& box = doc.pages[static_cast<size_t>(n - 1)].pagebox;
    const float top = std::max(box.y1, box.y2);
    const double r = doc.interp.screendpi > 0 ? doc.interp.screendpi : 96;
    const double z = doc.view.zoomed > 0 ? doc.view.zoomed : 100;
    DragFields d = PictureDrag(popupobjnr, *t);
    // Whole view pixels, truncated toward zero: the position is exact to one pixel.
    d.dragpicstartx = static_cast<int32_t>(std::trunc((x * 72.0 - t->matrix0[4]) * r / 72.0 * z / 100.0));
    // View y grows downward, so a move up is negative. With top 792, matrix0[5] 700 and y 1, the
    // picture has to rise 20 points, which at 96 dpi and 100 percent is 26.67 pixels, passed as
    // -26.
    d.dragpicstarty = -static_cast<int32_t>(std::trunc(r * (top - t->matrix0[5] - y * 72.0) / 72.0 * z / 100.0));
    d.dragpiczoom = zoompercent / 100.0f;
    return SetPicBlockDragNow(doc, d, true);
}

bool SkewPicClick(DocumentState& doc, int32_t popupobjnr, float skewxdeg, float skewydeg) {
    ttext* t = Picture(doc, popupobjnr);
    if (!t) return false;
    t->highlighted = false;
    return SetPictureSkew(doc, PictureDrag(popupobjnr, *t), skewxdeg, skewydeg);
}

bool MirrorPicClick(DocumentState& doc, int32_t popupobjnr) {
    ttext* t = Picture(doc, popupobjnr);
    if (!t) return false;
    t->highlighted = false;
    return SetPictureMirror(doc, PictureDrag(popupobjnr, *t), 0);
}

bool FlipPicClick(DocumentState& doc, int32_t popupobjnr) {
    ttext* t = Picture(doc, popupobjnr);
    if (!t) return false;
    t->highlighted = false;
    return SetPictureMirror(doc, PictureDrag(popupobjnr, *t), 1);
}

}  // namespace halvora
