// Moving a shape that paints with a pattern. A pattern lies in the page's space, which the "cm"
// a move puts around the shape does not reach: the shape would slide over a pattern that stays.
// The moved shape paints with a copy of its pattern whose matrix takes the same page-space
// transform; the other shapes that use the pattern keep it as it is.
#pragma once

#include "model/page_object.h"

#include <optional>
#include <string>

namespace halvora {

class DocumentState;

// The text around the moved shape's bytes: a "q" that selects the moved copies of its fill and
// stroke patterns, and the "Q" that gives the page its own colours back.
struct MovedPatternFrame {
    std::string opening, closing;
};

// The frame for path record t moved by page-space transform x; nothing when t paints with no
// pattern that can be copied (a shape that clips, an uncoloured tiling pattern, which takes its
// colour from the page, or a pattern whose object cannot be read): it moves as before.
std::optional<MovedPatternFrame> MovedPatternFrameFor(DocumentState& doc, const ttext& t, const TMatrixx& x);

}  // namespace halvora
