// Glyph names to Unicode text: glyph-list names, uniXXXX and uXXXX[XX] names, ligatures joined
// with underscores and variant suffixes.
#include "pdf/content/glyph_name_text.h"

#include "foundation/utf.h"
#include "pdf/content/glyph_table.h"

#include <optional>

namespace halvora {

namespace {

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

std::optional<char32_t> HexNumber(std::string_view digits) {
    char32_t value = 0;
    for (const char c : digits) {
        const int d = HexValue(c);
        if (d < 0) return std::nullopt;
        value = value * 16 + static_cast<char32_t>(d);
    }
    return value;
}

bool IsScalar(char32_t c) { return c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF); }

// One part of a name (between underscores).
std::u16string PartText(std::string_view part) {
    std::u16string out;
    if (part.empty()) return out;
    if (const uint16_t u = GlyphNameToUnicode(part); u != 0) {
        out += static_cast<char16_t>(u);
        return out;
    }
    if (part.size() > 3 && part.substr(0, 3) == "uni" && (part.size() - 3) % 4 == 0) {
        for (size_t i = 3; i < part.size(); i += 4) {
            const auto c = HexNumber(part.substr(i, 4));
            if (!c || !IsScalar(*c)) return {};
            AppendCodePoint(out, *c);
        }
        return out;
    }
    if (part.size() >= 5 && part.size() <= 7 && part[0] == 'u') {
        const auto c = HexNumber(part.substr(1));
        if (c && IsScalar(*c)) AppendCodePoint(out, *c);
    }
    return out;
}

}  // namespace

std::u16string GlyphNameText(std::string_view name) {
    const size_t period = name.find('.');
    if (period != std::string_view::npos) name = name.substr(0, period);
    std::u16string out;
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find('_', start);
        if (end == std::string_view::npos) end = name.size();
        out += PartText(name.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

}  // namespace halvora
