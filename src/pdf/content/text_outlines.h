// The glyph outlines of a text run as PDF path construction text, taken from the font record's
// FreeType face at its design units, so that text can be turned into filled paths that look as
// the run is painted.
#pragma once

#include "model/page_object.h"

#include <cstdint>
#include <string>

namespace halvora {

class DocumentState;
struct ttext;

struct TextOutlines {
    std::string path;     // "x y m", "x y l" and "x1 y1 x2 y2 x3 y3 c" lines, each ending CR LF
    int32_t glyphs = 0;   // glyphs that gave at least one contour
};

// The outlines of every glyph of run t, text space mapped by textspace (the run's matrix2 gives
// page points); false when its font has no FreeType face (Type3 fonts, fonts neither embedded nor
// loaded) or the run has no size. Glyphs without contours (a blank) only advance.
bool CollectTextOutlines(DocumentState& doc, const ttext& t, const TMatrixx& textspace, TextOutlines& out);

}  // namespace halvora
