// Decoding of PDF string and name tokens into 16-bit text: the single steps the readers call and
// InterPretString, which runs them in the order the readers rely on (escapes before parentheses).
#include "pdf/file/pdf_string.h"

#include <cstdint>

namespace halvora {

namespace {

constexpr char16_t kLF = 10;
constexpr char16_t kCR = 13;

// One character per byte, with the byte's value.
std::u16string Widen(std::string_view s) {
    std::u16string out;
    out.reserve(s.size());
    for (const char c : s) out += static_cast<char16_t>(static_cast<uint8_t>(c));
    return out;
}

bool IsOctal(char16_t c) { return c >= '0' && c <= '7'; }

char16_t ZeroAsMarker(uint32_t value) {
    const auto c = static_cast<char16_t>(value & 0xFFFF);
    return c == 0 ? kDecodedZero : c;
}

// Shared by the 16-bit and the byte form of the unwrapping.
template <class String>
String Unwrap(std::basic_string_view<typename String::value_type> s) {
    if (s.size() <= 1 || s.front() != '(') return String(s);
    s.remove_prefix(1);
    if (!s.empty() && s.back() == ')') s.remove_suffix(1);
    String out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\\' && i + 1 < s.size() && (s[i + 1] == kCR || s[i + 1] == kLF)) {
            while (i + 1 < s.size() && (s[i + 1] == kCR || s[i + 1] == kLF)) ++i;
            continue;
        }
        out += s[i];
    }
    return out;
}

char16_t SimpleEscape(char16_t c) {
    switch (c) {
    case 'n': return 10;
    case 'r': return 13;
    case 't': return 9;
    case 'b': return 8;
    case 'f': return 12;
    default: return c;  // \( \) \\ and any other character stand for themselves
    }
}

std::u16string HexToBytes(std::u16string_view ss) {
    std::u16string out;
    out.reserve(ss.size() / 2);
    ss.remove_prefix(1);
    while (ss.size() >= 2) {
        out += ZeroAsMarker(static_cast<uint32_t>(HexDigitValue(ss[0]) * 16 + HexDigitValue(ss[1])));
        ss.remove_prefix(2);
    }
    return out;
}

// The escape rule shared by the byte and the UTF-16 form: appends the escape of code to out and
// returns true, or returns false when the character stays as it is.
template <class Str>
bool AppendEscape(Str& out, uint32_t code) {
    using Ch = typename Str::value_type;
    auto put = [&](char a, char b) {
        out += static_cast<Ch>(a);
        out += static_cast<Ch>(b);
    };
    switch (code) {
        case '\\': put('\\', '\\'); return true;
        case '(': put('\\', '('); return true;
        case ')': put('\\', ')'); return true;
        case '\n': put('\\', 'n'); return true;
        case '\r': put('\\', 'r'); return true;
        case '\t': put('\\', 't'); return true;
        case 8: put('\\', 'b'); return true;
        case 12: put('\\', 'f'); return true;
        default: break;
    }
    if (code >= 32) return false;
    out += static_cast<Ch>('\\');
    out += static_cast<Ch>('0' + ((code >> 6) & 7));
    out += static_cast<Ch>('0' + ((code >> 3) & 7));
    out += static_cast<Ch>('0' + (code & 7));
    return true;
}

}  // namespace

std::u16string ohneklammerW(std::u16string_view s) { return Unwrap<std::u16string>(s); }

std::string UnwrapLiteralString(std::string_view s) { return Unwrap<std::string>(s); }

std::u16string konvertSlash(std::u16string_view s) {
    std::u16string out;
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        if (s[i] != '\\') {
            out += s[i++];
            continue;
        }
        ++i;
        if (i == s.size()) break;  // a backslash at the very end escapes nothing
        if (s[i] == kCR || s[i] == kLF) {
            // A backslash before an end of line continues the string on the next line: the
            // backslash and the one end of line (CR, LF or CR LF) stand for nothing.
            if (s[i] == kCR && i + 1 < s.size() && s[i + 1] == kLF) ++i;
            ++i;
            continue;
        }
        if (!IsOctal(s[i])) {
            out += SimpleEscape(s[i++]);
            continue;
        }
        uint32_t value = 0;
        for (int digits = 0; digits < 3 && i < s.size() && IsOctal(s[i]); ++digits, ++i)
            value = value * 8 + (s[i] - '0');
        out += ZeroAsMarker(value);
    }
    return out;
}

std::u16string konvertSlash(std::string_view s) { return konvertSlash(Widen(s)); }

std::u16string konverttoWide(std::u16string_view s) {
    if (s.size() < 2 || s[0] != 0xFE || s[1] != 0xFF) return std::u16string(s);
    std::u16string out;
    out.reserve(s.size() / 2);
    const auto byte = [](char16_t c) { return c == kDecodedZero ? 0u : uint32_t{c}; };
    for (size_t i = 2; i + 1 < s.size(); i += 2) out += ZeroAsMarker(byte(s[i]) * 256 + byte(s[i + 1]));
    return out;
}

std::u16string InterPretString(std::u16string_view ss) {
    // An empty hex string is empty text, not the two brackets.
    if (ss == u"<>") return {};
    if (ss.size() >= 3 && ss[0] == '<') return konverttoWide(HexToBytes(ss));
    // The brackets go first, then the escapes: an escaped bracket or backslash at the end, and an
    // escaped backslash before an end of line, are text.
    if (ss.size() > 1 && ss.front() == '(') {
        ss.remove_prefix(1);
        if (!ss.empty() && ss.back() == ')') ss.remove_suffix(1);
    }
    return konverttoWide(konvertSlash(ss));
}

std::u16string InterPretString(std::string_view ss) { return InterPretString(Widen(ss)); }

int HexDigitValue(char16_t c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return 0;
}

int DecDigitValue(char16_t c) { return c >= '0' && c <= '9' ? c - '0' : 0; }

std::u16string UnescapeName(std::string_view s) {
    const std::u16string w = Widen(s);
    std::u16string out;
    out.reserve(w.size());
    size_t i = 0;
    while (i < w.size()) {
        if (w[i] == '#') {
            if (i + 2 >= w.size()) break;  // cut off by the end of the name
            out += static_cast<char16_t>(HexDigitValue(w[i + 1]) * 16 + HexDigitValue(w[i + 2]));
            i += 3;
        } else if (w[i] == '\\') {
            if (i + 3 >= w.size()) break;
            out += static_cast<char16_t>(DecDigitValue(w[i + 1]) * 100 + DecDigitValue(w[i + 2]) * 10 +
                                         DecDigitValue(w[i + 3]));
            i += 4;
        } else {
            out += w[i++];
        }
    }
    return out;
}

std::string EscapeLiteralA(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 8);
    for (char c : bytes) {
        if (!AppendEscape(out, static_cast<unsigned char>(c))) out += c;
    }
    return out;
}

std::u16string EscapeLiteralW(std::u16string_view text) {
    std::u16string out;
    out.reserve(text.size());
    for (char16_t c : text) {
        if (!AppendEscape(out, static_cast<uint32_t>(c))) out += c;
    }
    return out;
}

}  // namespace halvora
