// The text matching of search and replace: the replace engine applied to the text of one text
// object (plain replacement with "?" for any character, or the rewriting of a price), the
// "contains" test with "*" and "?" of the searches, and the position of a "?" pattern.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>
#include <string_view>

namespace halvora {

// "Replace prices...": the decimal separator of the prices and the factor they are multiplied by.
struct PriceSettings {
    bool usecomma = false;  // "use comma as decimal separator"
    double factor = 1;      // "Price multiplicator:"
};

// What the replace engine does to a text: replace search by replacement, or with prices set
// rewrite a text that is a price.
struct ReplaceSettings {
    std::u16string search, replacement;
    bool onlyselected = false;  // "Only selected objects"
    bool prices = false;
    PriceSettings price;
};

// The replace engine on the text of one object (strings joined by the mark U+2194); true when
// it changed s. Plain mode: ASCII letters compare without regard to case, every other character
// exactly, "?" in the search text stands for any one character. Every match is replaced, left
// to right; when none is found, a second scan lets matches run across the marks, which stay
// behind the replacement. A ligature of s counts as its letters, as searches read it ("stuff"
// finds "stu\uFB00"); one that no match touches stays as it is. An empty search text replaces
// nothing.
bool SuchundErsetz(std::u16string& s, const ReplaceSettings& settings);
bool ReplaceText(std::u16string& s, std::u16string_view search, std::u16string_view replacement);
// The characters of s that SuchundErsetz's matches take, as (first, last) indexes of s, left to
// right; none for a price replacement or when nothing matches.
std::vector<std::pair<size_t, size_t>> MatchedCharacters(std::u16string_view s, const ReplaceSettings& settings);
// A text that is a price (blanks around it, digits, the separator with two digits or "-"
// behind it) becomes the price times the factor with two decimals; other texts stay as they are.
bool ReplacePrice(std::u16string& s, const PriceSettings& price);

// Raised when a pattern holds more "*" than the matcher keeps places for.
class WildcardError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Whether name contains a match of wild, where "*" matches any run of characters and "?" any one
// character. Exact comparison (callers upper-case both sides). Throws WildcardError for a
// pattern of more than six "*".
bool CompareWildString(std::u16string_view wild, std::u16string_view name);

// The first 1-based position in s2 at which s1 matches ("?" matches any one character), 0 when
// there is none or s1 is empty.
int32_t poswildcard(std::u16string_view s1, std::u16string_view s2);

// The upper case the searches compare in: ASCII and Latin-1 letters.
std::u16string UpperForSearch(std::u16string_view s);
// The text without the marks between the strings of an object.
std::u16string WithoutMarks(std::u16string_view s);

}  // namespace halvora
