#include "foundation/ligatures.h"

#include <algorithm>

namespace halvora {

namespace {

constexpr char16_t kFirst = 0xFB00, kLast = 0xFB06;

constexpr std::u16string_view kLetters[] = {u"ff", u"fi", u"fl", u"ffi", u"ffl", u"st", u"st"};

bool IsLigature(char16_t c) { return c >= kFirst && c <= kLast; }

}  // namespace

bool HasLigature(std::u16string_view text) { return std::any_of(text.begin(), text.end(), IsLigature); }

std::u16string ExpandLigatures(std::u16string_view text) {
    std::u16string out;
    out.reserve(text.size());
    for (const char16_t c : text) {
        if (IsLigature(c)) out += kLetters[c - kFirst];
        else out += c;
    }
    return out;
}

}  // namespace halvora
