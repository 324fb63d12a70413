// The generated appearance of a standard stamp: a slanted frame and the stamp's caption as
// stroked straight segments of the "Arial Black" glyph outlines, so that it needs no font.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace halvora {

class DocumentState;
struct TComment;

// The stroked outline segments of text in the installed face that stands for fontname, at 1000
// units per em; width is raised to the largest end-point x. Empty when no face is found.
std::string TextToOutlinePath(std::u16string_view text, std::string_view fontname, int32_t& width);

// The frame for a caption width W (the tracker plus 300), after the colour operator.
std::string StampFrame(int32_t W);

// The caption of stamp name 7..20: its menu text after the first ":" (leading blank kept).
std::u16string StampCaption(DocumentState& doc, int32_t name);

// The stream of a standard stamp's appearance: the colour, the frame and the caption's segments;
// W is the frame's width parameter (the bounding box is 0 0 W + 200 1200).
std::string StandardStampStream(DocumentState& doc, const TComment& c, int32_t& W);

}  // namespace halvora
