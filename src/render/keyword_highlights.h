// "Highlight keywords...": every occurrence of a keyword (in any case) in the text of the
// document gets a markup annotation, measured with the page view's character boxes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace halvora {

class DocumentState;
struct ttext;

// One row of the keyword dialog.
struct KeywordRow {
    std::u16string keyword;   // empty rows are skipped
    uint32_t colour = 0;      // 0x00BBGGRR
    int32_t kindindex = 0;    // 0 Highlight, 1 Underline, 2 Strikeout
};

// The 1-based positions of the keyword's occurrences (without overlap) in the object's codes, else
// in its shown text, else in its text through the font's code table; empty when none holds it.
std::vector<int32_t> FindKeyword(const ttext& t, std::u16string_view keyword);

// Marks every occurrence within a text object on every page, those that run on from one text
// object into the next on the same line (a word broken by a change of font or position), and
// those a hyphen at a line's end breaks (one markup with a quad on each line); author is the caption
// of the new annotations (empty: one blank). Stops early when the progress is cancelled. Returns
// the number of annotations made; the document is marked modified when there were any.
int32_t MarkKeywords(DocumentState& doc, const std::vector<KeywordRow>& rows, const std::u16string& author);

}  // namespace halvora
