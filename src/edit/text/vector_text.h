// Text written as filled glyph outlines of an installed font, so that any character shows
// without a font resource: FreeType's outline of each glyph at 1,000 units per em, quadratic
// pieces flattened into 16 lines each, one filled path per glyph.
#pragma once

#include <cstdint>
#include <string>

namespace halvora {

class DocumentState;

struct VectorTextValues {
    std::u16string text;  // lines separated by "\n"
    std::u16string face = u"Arial";
    float x = 0, y = 0;   // the first line's origin in page points
    float size = 12;
    float rotation = 0;   // degrees, counter-clockwise (the caller adds the page's rotation)
    uint32_t colour = 0;
    bool bold = false, italic = false;
    bool inback = false;  // drawn before (behind) the old content
};

// The path text of one line in glyph units: per glyph its contours ("m" then "l" lines, closed
// back to the start) and " f "; glyphs advance by their advance widths from x = 10, y = 10.
// Empty when the face cannot be had.
std::string VectorTextLinePath(DocumentState& doc, const std::u16string& line, const std::u16string& face, bool bold,
                               bool italic);

// Adds the text to the current page, one q ... Q group per line. False when the page cannot be
// edited.
bool AddVektorText(DocumentState& doc, const VectorTextValues& v);

}  // namespace halvora
