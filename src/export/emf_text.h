// The text of a run as the EMF export writes it: the extracted text and each unit's advance, so
// that readers which place every character put it where the page draws its glyph.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace halvora {

class DocumentState;
struct ttext;
struct ttextobj;

struct EmfRunText {
    std::u16string text;
    std::vector<int32_t> advances;  // one per unit of text, in metafile units
};

// The run's extracted text (blanks at word gaps) with advances from its glyphs' widths; k is
// metafile units per page point. Where the codes and the text do not pair, the run's width is
// shared evenly.
EmfRunText EmfTextOfRun(DocumentState& doc, const ttext& t, double k);

// Advances of `shown` (the Unicode text of the run's codes, `starts` where each code's text
// begins, with blanks put in at word gaps) by the codes' widths. A code's width is shared by the
// characters it gives (a ligature's letters; the halves of a character beyond U+FFFF are one), the
// spacing after it goes to the blank put in after it or else to its last character; the spacing
// after the last code is left out. scale turns text-space widths into metafile units. Empty when
// the codes and the text do not pair.
std::vector<int32_t> AdvancesByGlyphWidths(const ttextobj& o, std::u16string_view text,
                                           const std::vector<size_t>& starts, std::u16string_view shown,
                                           double scale);

}  // namespace halvora
