/*
 * Puts a field tag into a text at the caret, and turns the tags of a text into numbers.
 * InsertAtMemoCaret deals with a caret behind the final line break itself and leaves the other
 * cases to InsertTag. ReplacePageFields is independent of both and shares only the tag strings
 * with their callers.
 */
#include "edit/text/page_number_tags.h"

#include <algorithm>
#include <string>

namespace halvora {

TagInsertion InsertTag(std::vector<std::u16string> lines, int64_t s, std::u16string_view tag) {
    TagInsertion out;
    const auto length = static_cast<int64_t>(tag.size());
    if (lines.empty()) {
        out.lines.emplace_back(tag);
        out.caret = length;
        return out;
    }
    s = std::max<int64_t>(s, 0);
    int64_t a = 0;
    size_t k = 0;
    for (; k < lines.size(); ++k) {
        const auto n = static_cast<int64_t>(lines[k].size());
        // For lines "ab" and "cd" and s = 5, the first line ends at 4, so a becomes 4 and the tag
        // goes in behind "c".
        if (a + n + 2 > s) break;
        if (k + 1 == lines.size()) break;  // beyond the text: the last line takes it
        a += n + 2;
    }
    std::u16string& line = lines[k];
    // A caret inside a line break is drawn back to the line's end: s = 3 on "ab" gives 2.
    const auto at = static_cast<size_t>(std::clamp<int64_t>(s - a, 0, static_cast<int64_t>(line.size())));
    line.insert(at, tag);
    out.caret = a + static_cast<int64_t>(at) + length;
    out.line = k;
    out.lines = std::move(lines);
    return out;
}

TagInsertion InsertAtMemoCaret(std::vector<std::u16string> lines, int64_t s, std::u16string_view tag) {
    int64_t end = 0;
    for (const std::u16string& line : lines) end += static_cast<int64_t>(line.size()) + 2;
    // For the single line "ab" end is 4: s = 3 still belongs to that line, s = 4 opens a new one.
    if (lines.empty() || s < end) return InsertTag(std::move(lines), s, tag);
    TagInsertion out;
    out.lines = std::move(lines);
    out.lines.emplace_back(tag);
    out.line = out.lines.size() - 1;
    out.caret = end + static_cast<int64_t>(tag.size());
    return out;
}

std::u16string ReplacePageFields(std::u16string_view text, int64_t number, int64_t count) {
    const auto value = [](int64_t v) {
        const std::string digits = v > 0 ? std::to_string(v) : std::string();
        return std::u16string(digits.begin(), digits.end());
    };
    const std::u16string numbertext = value(number), counttext = value(count);
    std::u16string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        // Scanning goes on behind the tag in text, so the digits put in are not searched again.
        // Tags must match exactly, including case.
        if (text.substr(i).starts_with(kPageNumberTag)) {
            out += numbertext;
            i += kPageNumberTag.size();
        } else if (text.substr(i).starts_with(kPageCountTag)) {
            out += counttext;
            i += kPageCountTag.size();
        } else {
            out += text[i++];
        }
    }
    return out;
}

}  // namespace halvora
