// Moving a shape that paints with a pattern. A pattern lies in the page's space, which the "cm"
// a move puts around the shape does not reach: the shape would slide over a pattern that stays.
// The moved shape paints with a copy of its pattern whose matrix takes the same page-space
// transform; the other shapes that use the pattern keep it as it is.
#pragma once

#include "model/page_object.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace halvora {

class DocumentState;

// The text around the moved shape's bytes: a "q" that selects the moved copies of its fill and
// stroke patterns, and the "Q" that gives the page its own colours back; selection is the
// selection of the copies alone.
struct MovedPatternFrame {
    std::string opening, closing, selection;
};

// The colour operators around moved text run t, whose glyphs paint with a pattern: opening
// selects the moved copies, closing the run's own patterns again by their names. A text object
// allows no q and Q, so the colours are set and set back inside it; nothing when the run paints
// with no pattern that can be copied.
std::optional<MovedPatternFrame> MovedPatternTextFrameFor(DocumentState& doc, const ttext& t, const TMatrixx& x);

// Where the painting operator of the path in content[from, end) starts, when the path selects a
// pattern colour between its construction and that operator ("re /Pattern cs /P0 scn f", which
// readers take): the copy must be selected again there, or the shape paints with the original.
// Nothing for a path that sets no colour inside itself.
std::optional<int32_t> PatternReselectedBeforePaint(std::span<const uint8_t> content, int32_t from, int32_t end);

// The frame for path record t, or stencil mask t, moved by page-space transform x; nothing when
// t paints with no pattern that can be copied (a shape that clips, an uncoloured tiling pattern
// whose colour was given in CMYK, which is not kept, or a pattern whose object cannot be read):
// it moves as before.
std::optional<MovedPatternFrame> MovedPatternFrameFor(DocumentState& doc, const ttext& t, const TMatrixx& x);

}  // namespace halvora
