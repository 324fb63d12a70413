// Text of a Type3 font filled with a pattern: a glyph procedure that paints only in the colour it
// is given (a drawn shape, a stencil picture) paints the text's fill, so its marks are gathered
// as a mask and the pattern is filled through them, once for the whole text.
#pragma once

#include "foundation/dyna_array.h"
#include "model/page_object.h"

#include <QImage>
#include <QRect>

#include <cstdint>
#include <vector>

namespace halvora {

struct ListContext;

// The fill colour a glyph procedure starts with under a pattern fill: the colour set before the
// pattern with a fourth byte no colour operator writes, so that the marks still in it are told
// from marks the procedure coloured itself. Painters read only the low three bytes.
uint32_t InheritedGlyphFill(uint32_t colour);

class GlyphPatternFill {
public:
    explicit GlyphPatternFill(ListContext& c) : c_(c) {}

    // Gathers the marks of one interpreted glyph procedure when all of them take the fill it was
    // given (InheritedGlyphFill); false, with nothing gathered, when the procedure paints anything
    // in a colour of its own, strokes, shades or shows text: the caller paints it as it is.
    bool Add(TDynaArray<ttext>& glyph, uint32_t inherited);

    // Fills pattern patnr (1-based; colour for an uncoloured one) through the gathered marks onto
    // the list's painter; marks whose pattern cannot be painted keep the colour they were drawn in.
    void Paint(int32_t patnr, uint32_t colour);

private:
    struct Marks {
        QRect area;  // in the list's bitmap
        QImage image;
    };
    ListContext& c_;
    std::vector<Marks> marks_;
};

}  // namespace halvora
