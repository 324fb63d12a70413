// Text as glyph outlines: each contour of each glyph becomes a polyline of straight segments on
// layer "0", placed, scaled and turned like the text object.
#pragma once

#include "export/dxf_output.h"

#include <string_view>
#include <vector>

namespace halvora {

// Where and how one text object's glyphs go, in drawing units.
struct TGlyphPlacement {
    float x0 = 0, y0 = 0;  // the top of the text (font unit 100) at the pen's origin
    int height = 0;        // H: the text height in points, rounded
    float sine = 0, cosine = 1;
    float scale = 72;      // unit scale s
    float hscaling = 100;  // horizontal scaling of the text, per cent
};

// Writes the outlines of `text` in the font that fontconfig matches for `fontname` in bold,
// read at 100 units per em. `adds` holds the extra advance after each character.
void CreateGlyph(DxfOutput& out, std::u16string_view text, std::string_view fontname, const TGlyphPlacement& placement,
                 const std::vector<float>& adds);

}  // namespace halvora
