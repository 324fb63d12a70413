/*
 * Replaces text in a string, either by a search text or as a price multiplied by a factor, and
 * offers separate wildcard comparisons. SuchundErsetz chooses between the two ways. The text way
 * spells out ligatures in a SearchedText, finds matches there, and uses its index table to return
 * to the original characters. It looks first with marks taken as ordinary characters, and skips
 * them in a second pass only when the first found nothing. Both ways leave the string as it was
 * when they return false.
 */
#include "edit/text/replace_engine.h"

#include "edit/text/text_operator_editing.h"
#include "foundation/ligatures.h"
#include "foundation/number_text.h"
#include "foundation/utf.h"

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

namespace halvora {

namespace {

// Only a to z are folded, so accented letters must agree in case.
char16_t FoldAscii(char16_t c) { return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 0x20) : c; }

// A character of the search text against one of the text: "?" is any character.
bool Matches(char16_t pattern, char16_t text) { return pattern == u'?' || FoldAscii(pattern) == FoldAscii(text); }

// The text a search sees: every ligature as its letters ("\uFB03" as "ffi"), and for each of
// its characters the character of the text it comes from.
struct SearchedText {
    std::u16string chars;
    // As long as chars and never falling: U+FB03 followed by "x" gives chars "ffix" and from 0, 0,
    // 0, 1.
    std::vector<size_t> from;
};

SearchedText Searched(std::u16string_view s) {
    SearchedText t;
    for (size_t i = 0; i < s.size(); ++i) {
        const std::u16string letters = ExpandLigatures(s.substr(i, 1));
        t.chars += letters;
        t.from.insert(t.from.end(), letters.size(), i);
    }
    return t;
}

// The matches of p in t, left to right, each from its first to its last matched character; a
// scan goes on behind a match. Across marks, the marks consume no character of p.
std::vector<std::pair<size_t, size_t>> FindMatches(std::u16string_view t, std::u16string_view p, bool acrossmarks) {
    // p must not be empty: it would match without moving a, and the loop would never end. Both
    // callers turn away an empty search text first.
    std::vector<std::pair<size_t, size_t>> found;
    size_t a = 0;
    while (a + p.size() <= t.size()) {
        size_t at = a, matched = 0;
        for (; matched < p.size(); ++matched, ++at) {
            while (acrossmarks && at < t.size() && t[at] == kStringMark) ++at;
            if (at >= t.size() || !Matches(p[matched], t[at])) break;
        }
        if (matched != p.size()) {
            ++a;
            continue;
        }
        // The scan may have started on marks. They stay outside the match, and Replaced then
        // copies them like other text.
        size_t first = a;
        while (acrossmarks && t[first] == kStringMark) ++first;
        found.emplace_back(first, at - 1);
        // Matches do not overlap: "aa" is found once in "aaa".
        a = at;
    }
    return found;
}

// s with every match replaced by r; across marks the marks inside a match stay, behind r. A
// ligature that no match touches stays one character; one a match takes only part of keeps its
// other letters.
std::u16string Replaced(std::u16string_view s, const SearchedText& t,
                        const std::vector<std::pair<size_t, size_t>>& matches, std::u16string_view r, bool acrossmarks) {
    std::u16string out;
    size_t k = 0, m = 0;
    while (k < t.chars.size()) {
        if (m < matches.size() && k == matches[m].first) {
            out += r;
            // As many marks are written back as the match covered, so the replacement does not
            // change their number.
            for (size_t q = matches[m].first; acrossmarks && q <= matches[m].second; ++q)
                if (t.chars[q] == kStringMark) out += kStringMark;
            k = matches[m++].second + 1;
            continue;
        }
        const size_t i = t.from[k];
        size_t end = k;
        while (end < t.chars.size() && t.from[end] == i) ++end;
        // The original character is copied only when k is at its first letter and the next match
        // does not start inside it. For U+FB03 with "fi" replaced by "x", the match starts at 1,
        // before end = 3, so "f" is copied alone and the result is "fx".
        const bool whole = (k == 0 || t.from[k - 1] != i) && (m >= matches.size() || matches[m].first >= end);
        if (whole) {
            out += s[i];
            k = end;
        } else {
            out += t.chars[k++];
        }
    }
    return out;
}

}  // namespace

bool ReplaceText(std::u16string& s, std::u16string_view search, std::u16string_view replacement) {
    if (search.empty()) return false;
    const SearchedText t = Searched(s);
    const std::u16string letters = ExpandLigatures(search);
    bool acrossmarks = false;
    auto matches = FindMatches(t.chars, letters, false);
    // The flag is set within the call so that Replaced knows marks were skipped and puts them
    // back. Once the first pass finds a match, places split by marks are left alone.
    if (matches.empty()) matches = FindMatches(t.chars, letters, acrossmarks = true);
    if (matches.empty()) return false;
    s = Replaced(s, t, matches, replacement, acrossmarks);
    return true;
}

std::vector<std::pair<size_t, size_t>> MatchedCharacters(std::u16string_view s, const ReplaceSettings& settings) {
    if (settings.prices || settings.search.empty()) return {};
    const SearchedText t = Searched(s);
    const std::u16string letters = ExpandLigatures(settings.search);
    auto matches = FindMatches(t.chars, letters, false);
    if (matches.empty()) matches = FindMatches(t.chars, letters, true);
    // Turns positions in the spelled-out text into positions in s, both ends included. Two matches
    // within one ligature give the same position twice.
    for (auto& [first, last] : matches) first = t.from[first], last = t.from[last];
    return matches;
}

bool ReplacePrice(std::u16string& s, const PriceSettings& price) {
    const char16_t sep = price.usecomma ? u',' : u'.';
    std::u16string t = WithoutMarks(s);
    const size_t lead = t.find_first_not_of(u' ');
    if (lead == std::u16string::npos) return false;
    // The outer spaces are counted here and put back around the result: " 12,50 " with a comma and
    // factor 2 becomes " 25,00 ".
    const size_t trail = t.size() - 1 - t.find_last_not_of(u' ');
    t = t.substr(lead, t.size() - lead - trail);
    const size_t n = t.size();
    bool separator = false;
    std::string number;
    for (size_t i = 0; i < n; ++i) {
        const char16_t c = t[i];
        if (c >= u'0' && c <= u'9') {
            // The separator needs exactly two characters behind it, or a single closing "-", which
            // stands for "00": "5,-" is read as 5.00. "1,5" and "1.234,50" are refused when the
            // comma is the separator.
            number += static_cast<char>(c);
        } else if (c == sep && (i + 3 == n || (i + 2 == n && t[n - 1] == u'-'))) {
            separator = true;
            number += '.';
        } else if (c == u'-' && i + 1 == n && i > 0 && t[i - 1] == sep && n > 2) {
            number += "00";
        } else {
            return false;
        }
    }
    // Digits alone, such as "150", are not taken for a price.
    if (!separator) return false;
    double value = 0;
    try {
        value = StrToFloatChecked(number, 0);
    } catch (const StrToFloatError&) {
        value = 0;
    }
    const auto product = static_cast<float>(value * price.factor);
    std::u16string formatted = FromUtf8(FloatToStrFixed2(product));
    std::replace(formatted.begin(), formatted.end(), u'.', sep);
    s = std::u16string(lead, u' ') + formatted + std::u16string(trail, u' ');
    return true;
}

bool SuchundErsetz(std::u16string& s, const ReplaceSettings& settings) {
    if (settings.prices) return ReplacePrice(s, settings.price);
    return ReplaceText(s, settings.search, settings.replacement);
}

bool CompareWildString(std::u16string_view wild, std::u16string_view name) {
    // The added stars let wild match anywhere in name. Unlike the text search, this comparison
    // respects case.
    const std::u16string pattern = u"*" + std::u16string(wild) + u"*";
    struct Star {
        size_t p = 0, t = 0;  // behind the "*" in the pattern; where its run ends in the text
    };
    std::array<Star, 8> stack;
    size_t depth = 0;
    size_t p = 0, t = 0;
    for (;;) {
        if (p < pattern.size() && pattern[p] == u'*') {
            // The two added stars use up levels as well, so at most six from wild can be open
            // beside them; a ninth open star throws.
            if (depth == stack.size()) {
                throw WildcardError("CompareWildString(" + ToUtf8(wild) + ", " + ToUtf8(name) +
                                    ")\r\ntoo many levels of '*'");
            }
            stack[depth++] = {++p, t};
            continue;
        }
        if (p == pattern.size() && t == name.size()) return true;
        if (p < pattern.size() && t < name.size() && (pattern[p] == u'?' || pattern[p] == name[t])) {
            ++p, ++t;
            continue;
        }
        // The innermost "*" that can still take a character takes one more.
        while (depth > 0 && stack[depth - 1].t >= name.size()) --depth;
        if (depth == 0) return false;
        // The entry stays on the stack with its run one longer, so the next mismatch resumes from
        // there. For "b?d" in "abcd" the first star takes "a", and the rest then fits.
        Star& star = stack[depth - 1];
        p = star.p;
        t = ++star.t;
    }
}

// The position counts from 1, and 0 means not found: "b?d" in "abcd" gives 2. Case counts here
// too.
int32_t poswildcard(std::u16string_view s1, std::u16string_view s2) {
    if (s1.empty() || s1.size() > s2.size()) return 0;
    for (size_t a = 0; a + s1.size() <= s2.size(); ++a) {
        bool match = true;
        for (size_t i = 0; i < s1.size() && match; ++i) match = s1[i] == u'?' || s1[i] == s2[a + i];
        if (match) return static_cast<int32_t>(a + 1);
    }
    return 0;
}

std::u16string UpperForSearch(std::u16string_view s) {
    std::u16string out(s);
    for (char16_t& c : out) {
        // In Latin-1 the capitals lie 0x20 below the small letters. 0xF7 is the division sign,
        // which would become the multiplication sign, and 0xFF is left out because its capital is
        // outside Latin-1. The length does not change, so positions still fit the original.
        if ((c >= u'a' && c <= u'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7)) c = static_cast<char16_t>(c - 0x20);
    }
    return out;
}

std::u16string WithoutMarks(std::u16string_view s) {
    std::u16string out(s);
    std::erase(out, kStringMark);
    return out;
}

}  // namespace halvora
