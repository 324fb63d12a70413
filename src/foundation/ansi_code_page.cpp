// Windows-1252 is Latin-1 except for 0x80..0x9F, where it holds the characters of the table below.
#include "foundation/ansi_code_page.h"

#include "foundation/surrogates.h"

namespace halvora {

namespace {

constexpr char16_t kCp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

}  // namespace

char ToCp1252(char16_t c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<char>(c);
    for (int i = 0; i < 32; ++i) {
        if (kCp1252High[i] != 0 && kCp1252High[i] == c) return static_cast<char>(0x80 + i);
    }
    return '?';
}

std::string UnicodeToAnsi(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        // A character beyond the first 65,536 is one byte; a half without its partner takes no
        // other unit with it.
        if (StartsSurrogatePair(text, i)) ++i;
        out += ToCp1252(c);
    }
    return out;
}

std::u16string AnsiToUnicode(std::string_view bytes) {
    std::u16string out;
    out.reserve(bytes.size());
    for (const char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        const char16_t high = b >= 0x80 && b < 0xA0 ? kCp1252High[b - 0x80] : 0;
        out += high != 0 ? high : static_cast<char16_t>(b);
    }
    return out;
}

}  // namespace halvora
