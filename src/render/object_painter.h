// The object painter: draws one list of page objects (a page's, a form's, a soft-mask group's,
// a pattern cell's or a Type3 glyph's) onto a work bitmap, keeping its own q/Q clip stack.
#pragma once

#include "foundation/dyna_array.h"
#include "model/page_object.h"
#include "pdf/content/placed_form_text.h"
#include "render/bitmap_part.h"
#include "render/paint_session.h"

#include <QPainter>
#include <QPainterPath>

#include <cstdint>
#include <string_view>
#include <vector>

namespace halvora {

// What the painters of one list share.
struct ListContext {
    PaintSession& s;
    QPainter& p;
    TBitmapPart& bit;
    QTransform toDevice;  // page points to the pixels of bit's image
    bool opaque = false;  // draw everything directly, no transparency

    // Page points to pixels of the whole page, and where bit's image starts among them. What is
    // placed through these does not depend on which band of the page is painted.
    QTransform PageToWhole() const { return s.rc.PageToPixel(); }
    QPoint Start() const { return {bit.startx, bit.starty}; }
};

// Draws the records of list whose page is thepage (every record for -1) onto painter, which
// draws on bit's image. The painter's clip and state are as before when it returns.
void PaintFormXObject(PaintSession& s, TDynaArray<ttext>& list, QPainter& painter, TBitmapPart& bit, int32_t thepage,
                      bool opaque);

// Interprets content (a form's, a pattern cell's, a group's) for the painting's page into list,
// its old records dropped, with initial as the starting matrix when given and, with colours
// set, c1 and c2 as the starting stroke and fill colours. No undo state is recorded.
void InterpretContentInto(PaintSession& s, std::vector<uint8_t> content, TDynaArray<ttext>& list,
                          const TMatrixx* initial, bool colours = false, uint32_t c1 = 0, uint32_t c2 = 0);

// The six numbers of m, " cm" and CR, as content text.
std::string MatrixCmText(const TMatrixx& m);

// A TColor (red in the low byte) with alpha 0 to 255.
inline QColor ToQColor(uint32_t c, int alpha = 255) {
    return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF), static_cast<int>((c >> 16) & 0xFF),
                  alpha);
}

}  // namespace halvora
