// The field tags of header and footer texts and how a tag goes into the text at the caret.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace halvora {

inline constexpr std::u16string_view kPageNumberTag = u"<pageno>";
inline constexpr std::u16string_view kPageCountTag = u"<pagecount>";

// The lines after the insertion and the caret behind the tag; positions count each line break
// as two characters, as the text box gives them.
struct TagInsertion {
    std::vector<std::u16string> lines;
    int64_t caret = 0;
    size_t line = 0;  // the line that took the tag
};

// Inserts tag at caret s: into the first line whose end (its start + length + 2) lies beyond s,
// after its first s - start characters. Without lines the tag becomes the only line; a caret
// beyond the last line appends to that line.
TagInsertion InsertTag(std::vector<std::u16string> lines, int64_t s, std::u16string_view tag);

// As InsertTag, but a caret after the last line's end (its length + 2 counted), as in a memo whose
// text ends with a line break, puts the tag on a new last line.
TagInsertion InsertAtMemoCaret(std::vector<std::u16string> lines, int64_t s, std::u16string_view tag);

// The text with every page number tag replaced by number and every page count tag by count; a tag
// whose value is not above 0 is removed.
std::u16string ReplacePageFields(std::u16string_view text, int64_t number, int64_t count);

}  // namespace halvora
