// "Highlight keywords...": every text object of the document that holds a keyword (in any case)
// gets one markup annotation over the keyword's first occurrence, measured with the page view's
// character boxes.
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

// The 1-based position of the keyword's first occurrence in the object's codes, else in its shown
// text, else in its text through the font's code table; nothing when none holds it.
std::optional<int32_t> FindKeyword(const ttext& t, std::u16string_view keyword);

// Marks every occurrence (one per text object and keyword) on every page; author is the caption
// of the new annotations (empty: one blank). Stops early when the progress is cancelled. Returns
// the number of annotations made; the document is marked modified when there were any.
int32_t MarkKeywords(DocumentState& doc, const std::vector<KeywordRow>& rows, const std::u16string& author);

}  // namespace halvora
