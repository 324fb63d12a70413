#include "export/text_direction.h"

#include "export/text_lines.h"

#include <algorithm>
#include <vector>

namespace halvora {

namespace {

bool IsRightToLeftLetter(char16_t c) { return IsRightToLeft(c) && !IsNumberDigit(c); }

bool IsLeftToRightLetter(char16_t c) { return !IsRightToLeft(c) && !IsNeutral(c) && !IsNumberDigit(c); }

// Inside a number: one separator between two digits ("12.5", "1,000", "12:30", "1/2").
bool JoinsDigits(std::u16string_view s, size_t k) {
    const char16_t c = s[k];
    return (c == u'.' || c == u',' || c == u':' || c == u'/' || c == 0x066B || c == 0x066C) && k > 0 &&
           k + 1 < s.size() && IsNumberDigit(s[k - 1]) && IsNumberDigit(s[k + 1]);
}

char16_t Mirrored(char16_t c) {
    switch (c) {
        case u'(': return u')';
        case u')': return u'(';
        case u'[': return u']';
        case u']': return u'[';
        case u'{': return u'}';
        case u'}': return u'{';
        case u'<': return u'>';
        case u'>': return u'<';
        case 0x00AB: return 0x00BB;
        case 0x00BB: return 0x00AB;
        default: return c;
    }
}

// The stretch [begin, end) of `text` in reverse order of its parts: numbers and single
// characters. A point or vowel mark is drawn before its letter, so it follows it once reversed.
void ReverseStretch(std::u16string& text, size_t begin, size_t end) {
    const std::u16string_view s(text);
    std::vector<std::u16string_view> parts;
    for (size_t k = begin; k < end;) {
        size_t next = k + 1;
        if (IsNumberDigit(s[k])) {
            while (next < end && (IsNumberDigit(s[next]) || JoinsDigits(s, next))) ++next;
        }
        parts.push_back(s.substr(k, next - k));
        k = next;
    }
    std::u16string reversed;
    reversed.reserve(end - begin);
    for (auto p = parts.rbegin(); p != parts.rend(); ++p) {
        if (p->size() == 1) {
            reversed += Mirrored(p->front());
        } else {
            reversed += *p;
        }
    }
    std::copy(reversed.begin(), reversed.end(), text.begin() + static_cast<std::ptrdiff_t>(begin));
}

}  // namespace

std::u16string TextInReadingOrder(std::u16string_view drawn) {
    std::u16string text(drawn);
    size_t done = 0;  // the end of the last stretch
    for (size_t k = 0; k < text.size();) {
        if (!IsRightToLeftLetter(text[k])) {
            ++k;
            continue;
        }
        // A number just left of the letter, drawn where the right-to-left text ends, is read
        // after it.
        size_t begin = k;
        for (size_t j = k; j > done && !IsLeftToRightLetter(text[j - 1]); --j) {
            if (IsNumberDigit(text[j - 1])) begin = j - 1;
        }
        // The stretch ends after its last right-to-left letter; blanks and numbers after that
        // stay where they are.
        size_t end = k + 1;
        for (size_t j = k + 1; j < text.size() && !IsLeftToRightLetter(text[j]); ++j) {
            if (IsRightToLeftLetter(text[j])) end = j + 1;
        }
        ReverseStretch(text, begin, end);
        k = done = end;
    }
    return text;
}

}  // namespace halvora
