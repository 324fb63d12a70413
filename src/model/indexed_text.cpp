/*
 * Keeps one 32-bit slot per number: a single code point sits in the slot itself, while a longer
 * text goes to a side list and the slot holds its position there under a flag bit. Set writes this
 * coding and AppendTo undoes it, with Text built on AppendTo. A slot of 0 means no text, both in
 * gaps left by growing and past the end.
 */
#include "model/indexed_text.h"

#include "foundation/surrogates.h"
#include "foundation/utf.h"

namespace halvora {

namespace {

// The one code point text holds, or 0 when it holds more (or nothing).
char32_t SingleCodePoint(std::u16string_view text) {
    if (text.size() == 1 && !IsSurrogate(text[0])) return text[0];
    if (text.size() == 2 && StartsSurrogatePair(text, 0)) return CombineSurrogates(text[0], text[1]);
    return 0;
}

}  // namespace

void IndexedText::Set(uint32_t index, std::u16string_view text) {
    if (text.empty()) return;
    char32_t value = SingleCodePoint(text);
    if (value == 0) {
        // Code points end at 0x10FFFF, so the top bit is free as the flag: the third longer text
        // gets 0x80000002. A lone U+0000 also comes here, since its own value would read as no
        // text.
        value = kLonger | static_cast<char32_t>(longer_.size());
        longer_.emplace_back(text);
    }
    if (index >= points_.size()) points_.resize(size_t{index} + 1, 0);
    if (points_[index] == 0) ++count_;
    points_[index] = value;
}

bool IndexedText::AppendTo(std::u16string& out, uint32_t index) const {
    if (!Has(index)) return false;
    const char32_t value = points_[index];
    if ((value & kLonger) != 0) {
        out += longer_[value & ~kLonger];
    } else {
        AppendCodePoint(out, value);
    }
    return true;
}

std::u16string IndexedText::Text(uint32_t index) const {
    std::u16string out;
    AppendTo(out, index);
    return out;
}

}  // namespace halvora
