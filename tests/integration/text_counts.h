// Text compared as characters: the non-blank characters of a text as a multiset (direction
// marks dropped, Latin ligatures spelled out, as pdftotext prints them) and the overlap of two.
#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace halvora::integration {

using Counts = std::map<char32_t, int64_t>;

Counts NonBlankCharacters(const std::u16string& text);

struct Overlap {
    int64_t common = 0;
    int64_t all = 0;
    int64_t ours = 0;
    int64_t theirs = 0;
    double Ratio() const { return all == 0 ? 1.0 : double(common) / double(all); }
};

// |A intersect B| and |A union B| of the multisets.
Overlap Jaccard(const Counts& a, const Counts& b);

}  // namespace halvora::integration
