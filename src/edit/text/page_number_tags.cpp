#include "edit/text/page_number_tags.h"

#include <algorithm>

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
        if (a + n + 2 > s) break;
        if (k + 1 == lines.size()) break;  // beyond the text: the last line takes it
        a += n + 2;
    }
    std::u16string& line = lines[k];
    const auto at = static_cast<size_t>(std::clamp<int64_t>(s - a, 0, static_cast<int64_t>(line.size())));
    line.insert(at, tag);
    out.caret = a + static_cast<int64_t>(at) + length;
    out.line = k;
    out.lines = std::move(lines);
    return out;
}

}  // namespace halvora
