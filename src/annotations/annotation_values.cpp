// Conversions shared by the annotation readers.
#include "annotations/annotation_values.h"

#include "foundation/number_text.h"
#include "foundation/utf.h"
#include "model/document_state.h"
#include "pdf/file/pdf_string.h"
#include "pdf/file/xref_table.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>

namespace halvora {

namespace {

// The annotation readers' site number in number conversion messages.
constexpr int kAnnotationNumberSite = 1201;

// The bytes of a string token, one per element, a zero byte as U+FFFF.
std::u16string StringBytes(std::string_view t) {
    if (t.starts_with('<')) {
        std::u16string out;
        int high = -1;
        for (const char ch : t.substr(1)) {
            if (ch == '>') break;
            if (!std::isxdigit(static_cast<unsigned char>(ch))) continue;
            const int v = HexDigitValue(static_cast<char16_t>(ch));
            if (high < 0) {
                high = v;
                continue;
            }
            const int byte = high * 16 + v;
            out += byte == 0 ? kDecodedZero : static_cast<char16_t>(byte);
            high = -1;
        }
        if (high >= 0) out += high == 0 ? kDecodedZero : static_cast<char16_t>(high * 16);
        return out;
    }
    if (t.starts_with('(')) {
        t.remove_prefix(1);
        if (t.ends_with(')')) t.remove_suffix(1);
    }
    return konvertSlash(t);
}

// PDFDocEncoding where it is not Latin-1: 0x18-0x1F and 0x80-0xA0 (0 where undefined).
constexpr std::array<char16_t, 8> kPdfDocLow = {0x02D8, 0x02C7, 0x02C6, 0x02D9, 0x02DD, 0x02DB, 0x02DA, 0x02DC};
constexpr std::array<char16_t, 33> kPdfDocHigh = {
    0x2022, 0x2020, 0x2021, 0x2026, 0x2014, 0x2013, 0x0192, 0x2044, 0x2039, 0x203A, 0x2212,
    0x2030, 0x201E, 0x201C, 0x201D, 0x2018, 0x2019, 0x201A, 0x2122, 0xFB01, 0xFB02, 0x0141,
    0x0152, 0x0160, 0x0178, 0x017D, 0x0131, 0x0142, 0x0153, 0x0161, 0x017E, 0,      0x20AC};


}  // namespace

std::string JoinedTokens(const TDirEntry& e, std::string_view separator) {
    std::string out;
    for (const std::string& t : e.tokens) {
        out += t;
        out += separator;
    }
    return out;
}

std::u16string EntryText(const TDirEntry& e) { return Latin1ToUtf16(JoinedTokens(e, "\r\n")); }

std::u16string BlankSeparatedText(const TDirEntry& e) { return Latin1ToUtf16(JoinedTokens(e, " ")); }

std::optional<double> NumberOf(std::string_view token) {
    if (token.empty()) return std::nullopt;
    try {
        const double v = StrToFloatChecked(token, kAnnotationNumberSite);
        if (!std::isfinite(v)) return std::nullopt;
        return v;
    } catch (const StrToFloatError&) {
        return std::nullopt;
    }
}

std::optional<int32_t> IntegerOf(std::string_view token) {
    int32_t v = 0;
    if (!TokenToInt(token, v)) return std::nullopt;
    return v;
}

uint8_t ComponentByte(double c, bool truncate) {
    const double v = std::clamp(c, 0.0, 1.0) * 255.0;
    return static_cast<uint8_t>(truncate ? std::trunc(v) : std::nearbyint(v));
}

uint32_t RgbColour(uint8_t r, uint8_t g, uint8_t b) { return uint32_t{r} | uint32_t{g} << 8 | uint32_t{b} << 16; }

uint32_t DefaultAppearanceColour(DocumentState& doc, std::u16string_view da) {
    // The last five words; an operator word takes its operands from the words before it.
    std::array<std::string, 5> words;
    size_t count = 0;
    uint32_t colour = 0;
    auto operand = [&](size_t back) -> std::optional<double> {
        if (back >= count) return std::nullopt;
        return NumberOf(words[(count - 1 - back) % 5]);
    };
    auto look = [&]() {
        if (count == 0) return;
        const std::string& w = words[(count - 1) % 5];
        if (w == "g") {
            if (const auto v = operand(1)) {
                const uint8_t b = ComponentByte(*v, false);
                colour = RgbColour(b, b, b);
            }
        } else if (w == "rg") {
            const auto r = operand(3), g = operand(2), b = operand(1);
            if (r && g && b) colour = RgbColour(ComponentByte(*r, false), ComponentByte(*g, false), ComponentByte(*b, false));
        } else if (w == "k") {
            const auto c = operand(4), m = operand(3), y = operand(2), k = operand(1);
            if (c && m && y && k) {
                uint8_t r = 0, g = 0, b = 0;
                doc.colour.CMYKTORGB(ComponentByte(*c, false), ComponentByte(*m, false), ComponentByte(*y, false),
                                     ComponentByte(*k, false), r, g, b);
                colour = RgbColour(r, g, b);
            }
        }
    };
    std::string word;
    for (const char16_t ch : da) {
        if (ch == u'\r' || ch == u'\n' || ch == u' ' || ch == u'(' || ch == u')') {
            if (!word.empty()) {
                words[count % 5] = std::move(word);
                ++count;
                word.clear();
                look();
            }
            continue;
        }
        word += ch < 0x80 ? static_cast<char>(ch) : '?';
    }
    if (!word.empty()) {
        words[count % 5] = std::move(word);
        ++count;
        look();
    }
    return colour;
}

std::optional<double> PdfDateToDateTime(std::u16string_view s) {
    if (s.substr(0, 2) != u"D:") return std::nullopt;
    s.remove_prefix(2);
    auto digits = [&s](size_t n) -> std::optional<int> {
        if (s.size() < n) return std::nullopt;
        int v = 0;
        for (size_t i = 0; i < n; ++i) {
            if (s[i] < u'0' || s[i] > u'9') return std::nullopt;
            v = v * 10 + (s[i] - u'0');
        }
        s.remove_prefix(n);
        return v;
    };
    const auto year = digits(4), month = digits(2), day = digits(2), hour = digits(2), minute = digits(2),
               second = digits(2);
    if (!year || !month || !day || !hour || !minute || !second) return std::nullopt;
    if (*year < 1 || *month < 1 || *month > 12 || *day < 1 || *hour > 23 || *minute > 59 || *second > 59) {
        return std::nullopt;
    }
    // Days from the civil date (proleptic Gregorian), then from 1899-12-30.
    const auto daysFromCivil = [](int y, int m, int d) {
        y -= m <= 2;
        const int era = (y >= 0 ? y : y - 399) / 400;
        const int yoe = y - era * 400;
        const int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
        const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
        return era * 146097 + doe - 719468;
    };
    const bool leap = (*year % 4 == 0 && *year % 100 != 0) || *year % 400 == 0;
    constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (*day > kDays[*month - 1] + (*month == 2 && leap ? 1 : 0)) return std::nullopt;
    constexpr double kUnixEpochAsDateTime = 25569.0;
    return kUnixEpochAsDateTime + daysFromCivil(*year, *month, *day) + (*hour * 3600 + *minute * 60 + *second) / 86400.0;
}

std::u16string DecodeTextString(std::string_view token) {
    const std::u16string bytes = StringBytes(token);
    if (bytes.size() >= 2 && bytes[0] == 0xFE && bytes[1] == 0xFF) return konverttoWide(bytes);
    if (bytes.size() >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) {
        std::string utf8;
        for (size_t i = 3; i < bytes.size(); ++i) utf8 += static_cast<char>(bytes[i] == kDecodedZero ? 0 : bytes[i]);
        return FromUtf8(utf8);
    }
    std::u16string out;
    out.reserve(bytes.size());
    for (const char16_t b : bytes) {
        char16_t u = b;
        if (b >= 0x18 && b <= 0x1F) u = kPdfDocLow[b - 0x18];
        if (b >= 0x80 && b <= 0xA0 && kPdfDocHigh[b - 0x80] != 0) u = kPdfDocHigh[b - 0x80];
        out += u;
    }
    return out;
}

}  // namespace halvora
