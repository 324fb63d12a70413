// UTF-16 writes a character beyond U+FFFF as two units: a high half followed by a low half.
// Text from files may hold either half alone, which stands for no character.
#pragma once

#include <cstddef>
#include <string_view>

namespace halvora {

constexpr bool IsHighSurrogate(char32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
constexpr bool IsLowSurrogate(char32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }
constexpr bool IsSurrogate(char32_t unit) { return unit >= 0xD800 && unit <= 0xDFFF; }

// True when text[i] and text[i + 1] are the two halves of one character.
constexpr bool StartsSurrogatePair(std::u16string_view text, size_t i) {
    return i + 1 < text.size() && IsHighSurrogate(text[i]) && IsLowSurrogate(text[i + 1]);
}

// The character of two halves that StartsSurrogatePair accepted.
constexpr char32_t CombineSurrogates(char16_t high, char16_t low) {
    return 0x10000 + ((char32_t{high} - 0xD800) << 10) + (char32_t{low} - 0xDC00);
}

}  // namespace halvora
