// The writers that move, scale, turn, skew, mirror and flip one object or text block by inserting
// "cm" operators around its bytes; the object's own operators are never rewritten. Their inputs
// are the drag fields of the page view (DragFields) and the values of their dialogs, passed in.
#pragma once

#include "model/page_object.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace halvora {

class DocumentState;
struct ContentInsertion;

// The page view's drag fields the writers read; offsets are into the current page's content,
// pixel values in page-view pixels (y downward), object numbers 1-based in texte.
struct DragFields {
    int32_t dragdibnr = 0;
    int32_t dragpicstartpos = 0, dragpicendpos = 0;
    int32_t dragpicstartx = 0, dragpicstarty = 0;
    float dragpiczoom = 1;
    int32_t dragtextfromobj = 0;
    int32_t dragtextfrompos = 0, dragtextendpos = 0;
    int32_t dragtextstartx = 0, dragtextstarty = 0, dragtextendx = 0, dragtextendy = 0;
    int32_t dragtextmovex = 0, dragtextmovey = 0;
    TRect dragtextrre;
};

// The values of the "Change graphics area" dialog.
struct GraphicsChange {
    float zoompercent = 100;
    float angledeg = 0;
    std::optional<float> linewidth;
    std::optional<uint32_t> linecolour;
    std::optional<uint32_t> fillcolour;
};

// Six elements in the fixed number text, separated by blanks.
std::string MatrixText(const TMatrixx& m);

// Picture blocks: " q\r", L^-1, the routine's lines, L, and " Q\r" after the object.
bool SetPicBlockDragNow(DocumentState& doc, const DragFields& f, bool interpretandpaint);
// Turns the picture counter-clockwise by angledeg about (mitx, mity) when setzentrum, else about
// the middle of its box. Interprets only when showdialog (the dialog was confirmed).
bool SetPictureRotation(DocumentState& doc, const DragFields& f, float angledeg, bool showdialog, bool setzentrum,
                        float mitx, float mity);
bool SetPictureSkew(DocumentState& doc, const DragFields& f, float skewxdeg, float skewydeg);
// mode 0 mirrors (x becomes a - x), other modes flip (y becomes d - y).
bool SetPictureMirror(DocumentState& doc, const DragFields& f, int32_t mode);
bool SetGraphicsDragNow(DocumentState& doc, const DragFields& f, bool interpretandpaint);
bool SetGraphicsChangeNow(DocumentState& doc, DragFields& f, const GraphicsChange& values, bool interpretandpaint);

// Text-block pairs: M before the block and M^-1 after it, no q and Q.
bool ZoomTextBlock(DocumentState& doc, const DragFields& f, float zoom);
bool SetTextBlockDragNow(DocumentState& doc, const DragFields& f);
bool SetTextBlockRotation(DocumentState& doc, const DragFields& f, float angledeg);
bool SetTextBlockSkew(DocumentState& doc, const DragFields& f, float skewxdeg, float skewydeg);
bool SetTextBlockMirror(DocumentState& doc, const DragFields& f, int32_t mode);

// Scales dragtextfrompos .. dragtextendpos by zoom inside its own q ... Q, so that what follows
// keeps its size.
bool ZoomPicture(DocumentState& doc, const DragFields& f, float zoom, bool interpret);

// The two insertions that draw from .. end under matr: matr before from and its inverse before
// end. Empty when matr is singular or not finite (the object stays as it was).
std::vector<ContentInsertion> GraphicsMatrixInsertions(const TMatrixx& matr, int32_t from, int32_t end,
                                                       int64_t order);

// The texts of those insertions for one matrix, remembered for the next objects: the objects of a
// drawing moved together mostly share their matrix, and writing a matrix out costs more than
// copying its text.
class GraphicsMatrixTexts {
public:
    // The insertions GraphicsMatrixInsertions gives.
    std::vector<ContentInsertion> Insertions(const TMatrixx& matr, int32_t from, int32_t end, int64_t order);

private:
    std::optional<TMatrixx> matrix_;
    std::string before_, after_;  // both empty: the matrix frames nothing
};

// The same as one splice of the current page; the caller interprets. False when nothing changed.
bool SetGraphicsMatrix(DocumentState& doc, const TMatrixx& matr, int32_t dragtextfrompos, int32_t dragtextendpos);

}  // namespace halvora
