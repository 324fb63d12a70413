// What the search, replace and keyword dialogs hand to their commands, and the rules that enable
// their buttons.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace halvora {

// "Search and Replace" (text, form fields and the content source alike). "?" stands for one
// character and "*" for any run of characters in the text and field searches.
struct SearchReplaceValues {
    std::u16string search, replace;
    bool onlyselected = false;  // "Only selected objects" (the text search only)
    friend bool operator==(const SearchReplaceValues&, const SearchReplaceValues&) = default;
};
inline bool ReplaceAllEnabled(const SearchReplaceValues& v) { return !v.search.empty(); }

// "Replace prices...": the separator, the factor (0.01 to 100) and "Only selected objects".
struct ReplacePricesValues {
    bool usecomma = false;
    double factor = 1;
    bool onlyselected = false;
    friend bool operator==(const ReplacePricesValues&, const ReplacePricesValues&) = default;
};

// "Search in all files of a folder...".
struct FolderSearchValues {
    std::u16string folder, search;
    friend bool operator==(const FolderSearchValues&, const FolderSearchValues&) = default;
};
inline bool FolderSearchEnabled(const FolderSearchValues& v) { return !v.search.empty(); }

// "Search and replace within all files in a given folder...": three pairs, top to bottom.
struct BatchSearchValues {
    std::u16string folder;
    std::array<std::u16string, 3> search, replace;
    friend bool operator==(const BatchSearchValues&, const BatchSearchValues&) = default;
};
// Only the first search text decides: the lower pairs are optional.
inline bool BatchReplaceEnabled(const BatchSearchValues& v) { return !v.search[0].empty(); }

// "Highlight keywords": ten rows of keyword, colour (0xRRGGBB) and kind.
enum class HighlightKind { Highlight = 0, Underline = 1, Strikeout = 2 };
struct HighlightKeyword {
    std::u16string keyword;
    uint32_t colour = 0xFFFF00;
    HighlightKind kind = HighlightKind::Highlight;
    friend bool operator==(const HighlightKeyword&, const HighlightKeyword&) = default;
};
inline constexpr std::array<uint32_t, 10> kHighlightColours = {0xFFFF00, 0x00FF00, 0xFF0000, 0xF0CAA6, 0xC0DCC0,
                                                               0xF0FBFF, 0xC0C0C0, 0x008080, 0xFFFFE1, 0x3399FF};
using HighlightKeywords = std::array<HighlightKeyword, 10>;
inline HighlightKeywords DefaultHighlightKeywords() {
    HighlightKeywords rows;
    for (size_t i = 0; i < rows.size(); ++i) rows[i].colour = kHighlightColours[i];
    return rows;
}

// A row of "Edit list entries": the shown caption and the exported value of a list or combo
// box field.
struct ListEntry {
    std::u16string caption, value;
    friend bool operator==(const ListEntry&, const ListEntry&) = default;
};

}  // namespace halvora
