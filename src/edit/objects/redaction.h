// Redaction: what a rectangle of a page shows is removed for good (characters out of their
// strings, picture pixels overwritten, paths inside it cut) and the rectangle is covered.
#pragma once

#include "model/page_object.h"

#include <cstdint>
#include <string>
#include <vector>

namespace halvora {

class DocumentState;

// The area: two corners in page units from the lower-left corner of the page's page box.
struct RedactArea {
    float clickx = 0, clicky = 0, clickx2 = 0, clicky2 = 0;
};

struct RedactionResult {
    bool done = false;                    // the area was redacted and covered
    std::vector<std::string> unredacted;  // what under the area could not be redacted
    std::vector<int32_t> otherpages;      // other pages (1-based) whose shared pictures changed too
};

// How far a run's glyphs reach across the line: below the base line `descent` thousandths of the
// text height, above it `height` times the text height (1 but for Type3 glyphs, drawn in their
// own units at any size).
struct GlyphReach {
    float descent = -100;
    float height = 1;
};

// Which of the run's characters lie in the area (left, bottom, right, top in page units): the box
// of each from its descent to its height along the line, as wide as its glyph.
std::vector<bool> CharactersInArea(const ttext& t, GlyphReach reach, const TBox& area);

// The run's codes without the removed ones, the TJ number after each kept code, and the number in
// front of the first: the advance of every removed character becomes a displacement, so that the
// kept ones stay where they were. leading: the numbers that open the run's TJ array.
struct RedactedRun {
    std::u16string codes;
    std::vector<float> widths;
    float firstmove = 0;
};
RedactedRun WithoutCharacters(const ttext& t, const std::vector<bool>& removed, float leading = 0);

// Redacts the area on the current page and draws the cover in the line colour. Unless
// keepselection, the selection is cleared first. Forms under the area are split into the content
// first. What stays (pictures that cannot be decoded, forms that cannot be split, annotations and
// fields over the area) and the other pages of changed shared pictures are named in one message.
// The page's content changes make one undo state. Nothing (message 53) for an undecoded page.
RedactionResult RedactContent(DocumentState& doc, const RedactArea& area, bool keepselection = false);

}  // namespace halvora
