/*
 * Reduces UTF-16 text to character counts and measures how far two such counts overlap.
 * NonBlankCharacters makes the counts, and Jaccard takes two of them, ours first. Order is lost,
 * so word order needs a check of its own.
 */
#include "text_counts.h"

#include <algorithm>
#include <set>

namespace halvora::integration {

Counts NonBlankCharacters(const std::u16string& text) {
    Counts counts;
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
            // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. A surrogate without its partner
            // is counted as it stands.
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        }
        // Direction marks are no characters of the text: pdftotext puts them around right-to-left runs.
        const bool directionmark =
            c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
        if (c <= 0x20 || c == 0xA0 || c == 0xFFFF || c == 0xFEFF || (c >= 0x2000 && c <= 0x200B) || c == 0x3000 ||
            c == 0x0C || directionmark) {
            continue;
        }
        // pdftotext spells the Latin ligatures out; so are ours counted.
        static const char* const kLigatures[] = {"ff", "fi", "fl", "ffi", "ffl", "st", "st"};
        // U+FB03 picks index 3, "ffi", and adds two f and one i.
        if (c >= 0xFB00 && c <= 0xFB06) {
            for (const char* l = kLigatures[c - 0xFB00]; *l != '\0'; ++l) ++counts[static_cast<char32_t>(*l)];
            continue;
        }
        ++counts[c];
    }
    return counts;
}

Overlap Jaccard(const Counts& a, const Counts& b) {
    Overlap o;
    std::set<char32_t> keys;
    for (const auto& [c, n] : a) keys.insert(c);
    for (const auto& [c, n] : b) keys.insert(c);
    for (const char32_t c : keys) {
        const auto ia = a.find(c), ib = b.find(c);
        // For {a:2, b:1} and {a:1, c:1}, common is 1 and all is 2 + 1 + 1 = 4.
        const int64_t na = ia == a.end() ? 0 : ia->second, nb = ib == b.end() ? 0 : ib->second;
        o.common += std::min(na, nb);
        o.all += std::max(na, nb);
        o.ours += na;
        o.theirs += nb;
    }
    return o;
}

}  // namespace halvora::integration
