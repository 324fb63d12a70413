// A glyph outline of an installed font written as a charstring of a Type 1 or CFF program, so
// that a glyph can be added to an embedded subset whatever the installed font's own format:
// quadratic curves become cubic ones, coordinates are scaled to the target's units and rounded.
// Hints are left out (they belong to the installed font's own zones).
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

struct FT_FaceRec_;

namespace halvora {

struct GlyphOutline {
    struct Step {
        enum class Kind : uint8_t { Move, Line, Curve } kind = Kind::Move;
        int32_t x[3]{}, y[3]{};  // the end point last; a curve's two control points first
    };
    std::vector<Step> steps;
    int32_t advance = 0;
};

// The outline of glyph `glyph` of face in units of which unitsperem make an em; nothing when the
// glyph does not load or is no outline.
std::optional<GlyphOutline> OutlineOfGlyph(FT_FaceRec_* face, uint32_t glyph, double unitsperem);

// A Type 2 charstring (CFF): the width as the Private dictionary asks for it, then the outline.
std::vector<uint8_t> Type2Charstring(const GlyphOutline& outline, int32_t defaultwidth, int32_t nominalwidth);

// A Type 1 charstring, not yet encrypted: hsbw, the closed outline, endchar.
std::vector<uint8_t> Type1Charstring(const GlyphOutline& outline);

}  // namespace halvora
