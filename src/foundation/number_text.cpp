#include "foundation/number_text.h"
#include "foundation/number_reading.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <system_error>

namespace halvora {

namespace {

// A rounded-away sign is noise in content streams: "-0" and "-0.0000000000" lose it.
std::string WithoutNegativeZero(std::string text) {
    if (!text.empty() && text[0] == '-' && text.find_first_not_of("-0.") == std::string::npos) text.erase(0, 1);
    return text;
}

bool IsDigitChar(char c) { return c >= '0' && c <= '9'; }

std::string Format(double x, std::chars_format format, int precision) {
    char buffer[128];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, x, format, precision);
    return WithoutNegativeZero(std::string(buffer, result.ptr));
}

// 18 significant digits, then zeros up to the 18th decimal place.
std::string FixedWithSignificantDigits(double x) {
    constexpr int kDigits = 18;
    char sci[64];
    const auto r = std::to_chars(sci, sci + sizeof sci, x, std::chars_format::scientific, kDigits - 1);
    const char* p = sci;
    const bool negative = *p == '-';
    if (negative) ++p;
    // The significant digits without the point; digits[0] stands for 10^exponent.
    char digits[kDigits];
    int count = 0;
    for (; p < r.ptr && *p != 'e'; ++p) {
        if (IsDigitChar(*p) && count < kDigits) digits[count++] = *p;
    }
    int exponent = 0;
    if (p < r.ptr) {
        const char* e = p + 1;
        if (e < r.ptr && *e == '+') ++e;
        std::from_chars(e, r.ptr, exponent);
    }
    // Built in one string: the moved objects of a large page write hundreds of thousands of these.
    std::string text;
    text.reserve(64);
    if (negative) text += '-';
    int fraction = 0;
    if (exponent >= 0) {
        const int whole = exponent + 1;
        text.append(digits, static_cast<size_t>(std::min(whole, count)));
        if (whole > count) text.append(static_cast<size_t>(whole - count), '0');
        text += '.';
        if (whole < count) {
            fraction = count - whole;
            text.append(digits + whole, static_cast<size_t>(fraction));
        }
    } else {
        text += "0.";
        fraction = std::min(-exponent - 1, kDigits);
        text.append(static_cast<size_t>(fraction), '0');
        const int shown = std::min(count, kDigits - fraction);
        text.append(digits, static_cast<size_t>(shown));
        fraction += shown;
    }
    text.append(static_cast<size_t>(kDigits - fraction), '0');
    // A value that rounds to zero loses its sign (in place: gcc took the moved string for unset).
    if (negative && text.find_first_not_of("-0.") == std::string::npos) text.erase(0, 1);
    return text;
}

// The general format with 15 significant digits of a single from 1E-4 up to 1E15, worked out in
// integers. A whole number below 1E15 has at most 15 digits and shows them all. Any other single
// in range is m * 2^-p with m below 2^24, so its value times 10^s, s chosen to leave 15 digits
// before the point, is m * 5^s shifted by s - p bits: exact in 128 bits, and rounded half to even
// as printf rounds the exact value. The precision form of to_chars takes several times longer,
// and every coordinate of a DXF or SVG file passes through here. Nothing outside that range,
// where the exponent rule or the ten fixed decimals take over.
__extension__ typedef unsigned __int128 Wide;  // the compilers' 128-bit integer, without -Wpedantic's note

// "00" to "99" back to back.
constexpr std::array<char, 200> kDigitPairs = [] {
    std::array<char, 200> pairs{};
    for (int i = 0; i < 100; ++i) {
        pairs[static_cast<size_t>(2 * i)] = static_cast<char>('0' + i / 10);
        pairs[static_cast<size_t>(2 * i + 1)] = static_cast<char>('0' + i % 10);
    }
    return pairs;
}();

// Writes the last two decimal digits of `digits` before `p` and drops them from it.
char* PutTwoDigits(char* p, uint64_t& digits) {
    const auto pair = static_cast<size_t>(digits % 100);
    digits /= 100;
    p -= 2;
    p[0] = kDigitPairs[2 * pair];
    p[1] = kDigitPairs[2 * pair + 1];
    return p;
}

// Writes the two digits of 0 <= v < 100 at `d`, or the four of v < 10000.
void TwoDigits(uint32_t v, char* d) {
    d[0] = kDigitPairs[2 * v];
    d[1] = kDigitPairs[2 * v + 1];
}
void FourDigits(uint32_t v, char* d) {
    TwoDigits(v / 100, d);
    TwoDigits(v % 100, d + 2);
}

// The 15 digits of 10^14 <= v < 10^15 at d[0..14], worked out in 32-bit halves.
void FifteenDigits(uint64_t v, char* d) {
    const auto high = static_cast<uint32_t>(v / 100000000);  // 7 digits
    const auto low = static_cast<uint32_t>(v % 100000000);   // 8 digits
    const uint32_t top = high / 10000;                        // 3 digits
    d[0] = static_cast<char>('0' + top / 100);
    TwoDigits(top % 100, d + 1);
    FourDigits(high % 10000, d + 3);
    FourDigits(low / 10000, d + 7);
    FourDigits(low % 10000, d + 11);
}

// Room for the text of one number: sign, "0.", up to 18 places, or up to 15 whole digits.
constexpr size_t kPlainDigitsRoom = 48;

// The text in `room`, or an empty view where the value is out of the range above.
std::string_view PlainFromExactDigits(float value, char (&room)[kPlainDigitsRoom]) {
    const float magnitude = std::fabs(value);
    if (!(magnitude < 1e15f)) return {};
    if (magnitude >= 16777216.0f || magnitude == std::floor(magnitude)) {
        // Written backwards from the end of the room.
        char* const end = room + kPlainDigitsRoom;
        char* p = end;
        auto whole = static_cast<uint64_t>(magnitude);
        while (whole >= 100) p = PutTwoDigits(p, whole);
        if (whole >= 10) {
            p = PutTwoDigits(p, whole);
        } else {
            *--p = static_cast<char>('0' + whole);
        }
        if (value < 0 && magnitude != 0) *--p = '-';
        return {p, static_cast<size_t>(end - p)};
    }
    if (!(magnitude >= 1e-4f)) return {};
    // A normal single from 1E-4 on: 24 bits of mantissa with the leading one, and its exponent.
    const auto bits = std::bit_cast<uint32_t>(magnitude);
    const uint64_t mantissa = (bits & 0x7FFFFFu) | 0x800000u;
    const int places = 150 - static_cast<int>(bits >> 23);  // magnitude = mantissa * 2^-places, 1..37
    static constexpr uint64_t kFives[] = {1,
                                          5,
                                          25,
                                          125,
                                          625,
                                          3125,
                                          15625,
                                          78125,
                                          390625,
                                          1953125,
                                          9765625,
                                          48828125,
                                          244140625,
                                          1220703125,
                                          6103515625,
                                          30517578125,
                                          152587890625,
                                          762939453125,
                                          3814697265625,
                                          19073486328125};
    constexpr uint64_t kLow = 100000000000000ULL, kHigh = 1000000000000000ULL;  // 1E14, 1E15
    // The decimal exponent of the first digit, 10^decimal <= magnitude < 10^(decimal + 1), from
    // -4 to 7: guessed from the binary one (log10 2 is about 1233 / 4096), which may fall one
    // short; the loop below puts that right.
    int decimal = ((23 - places) * 1233) >> 12;
    uint64_t kept = 0;
    for (int attempt = 0; attempt < 3; ++attempt) {
        const int scale = 14 - decimal;  // from 7 to 18
        if (scale < 0 || scale > 19) return {};
        const Wide scaled = static_cast<Wide>(mantissa) * kFives[scale];
        const int shift = places - scale;
        Wide q = 0;
        bool exact = true, half = false, above = false;
        if (shift <= 0) {
            if (-shift > 40) return {};
            q = scaled << -shift;
        } else {
            if (shift > 100) return {};
            q = scaled >> shift;
            const Wide rest = scaled - (q << shift);
            const Wide middle = static_cast<Wide>(1) << (shift - 1);
            exact = rest == 0;
            half = rest == middle;
            above = rest > middle;
        }
        if (q < kLow) {
            --decimal;
            continue;
        }
        if (q >= kHigh) {
            ++decimal;
            continue;
        }
        kept = static_cast<uint64_t>(q);
        if (!exact && (above || (half && kept % 2 == 1))) ++kept;
        if (kept == kHigh) {  // 999...9 rounded up to a sixteenth digit
            kept = kLow;
            ++decimal;
        }
        break;
    }
    if (kept == 0 || decimal < -4) return {};
    // kept holds the 15 digits of the value times 10^(14 - decimal): the first decimal + 1 of them
    // are the whole part (none below 1, which shows "0." and -decimal - 1 zeros first), the rest
    // the places, without their trailing zeros.
    char digits[15];
    FifteenDigits(kept, digits);
    int last = 14;
    while (last > decimal && digits[last] == '0') --last;
    char* p = room;
    if (value < 0) *p++ = '-';
    if (decimal >= 0) {
        std::memcpy(p, digits, static_cast<size_t>(decimal + 1));
        p += decimal + 1;
        if (last > decimal) {
            *p++ = '.';
            std::memcpy(p, digits + decimal + 1, static_cast<size_t>(last - decimal));
            p += last - decimal;
        }
    } else {
        *p++ = '0';
        *p++ = '.';
        for (int zero = -decimal - 1; zero > 0; --zero) *p++ = '0';
        std::memcpy(p, digits, static_cast<size_t>(last + 1));
        p += last + 1;
    }
    return {room, static_cast<size_t>(p - room)};
}

constexpr double kNotConvertible = 999999999999.0;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A plain decimal, as nearly every number of a content stream is written ("-12.5", ".333", "7"):
// a sign, at most 19 digits with at most one point, nothing else. Its digits as a whole number
// below 2^53 divided by a power of ten up to 10^22, both exact in a double, is the correctly
// rounded value that from_chars gives too. Nothing for any other text.
std::optional<double> PlainDecimal(std::string_view text) {
    static constexpr double kTens[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                       1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    const char* p = text.data();
    const char* const end = p + text.size();
    const bool negative = p != end && *p == '-';
    if (p != end && (*p == '-' || *p == '+')) ++p;
    // The digits before the point and after it, each run in a loop of its own; more than 19
    // digits wrap around harmlessly and are turned away below.
    uint64_t digits = 0;
    const char* const whole = p;
    while (p != end && IsDigit(*p)) digits = digits * 10 + static_cast<uint64_t>(*p++ - '0');
    long count = p - whole, places = 0;
    if (p != end && *p == '.') {
        const char* const fraction = ++p;
        while (p != end && IsDigit(*p)) digits = digits * 10 + static_cast<uint64_t>(*p++ - '0');
        places = p - fraction;
        count += places;
    }
    if (p != end || count == 0 || count > 19 || digits > (uint64_t{1} << 53)) return std::nullopt;
    const double value = static_cast<double>(digits) / kTens[places];
    return negative ? -value : value;
}

// The run time's float syntax: blanks, sign, digits with an optional "." (at least one digit),
// an optional exponent with at least one digit, blanks. Anything else does not convert.
double ConvertOrDefault(std::string_view text) {
    if (const std::optional<double> quick = PlainDecimal(text)) {
        if (*quick != kNotConvertible) return *quick;
    }
    const size_t begin = text.find_first_not_of(' ');
    if (begin == std::string_view::npos) return kNotConvertible;
    std::string_view body = text.substr(begin, text.find_last_not_of(' ') + 1 - begin);
    bool negative = false;
    if (body[0] == '+' || body[0] == '-') {
        negative = body[0] == '-';
        body.remove_prefix(1);
    }
    // Decimal exponent of the first significant digit, to tell underflow from overflow.
    long magnitude = 0;
    bool significant = false;
    size_t digits = 0;
    size_t i = 0;
    for (; i < body.size() && IsDigit(body[i]); ++i, ++digits) {
        if (significant) ++magnitude;
        else if (body[i] != '0') significant = true;
    }
    if (i < body.size() && body[i] == '.') {
        for (++i; i < body.size() && IsDigit(body[i]); ++i, ++digits) {
            if (!significant) {
                --magnitude;
                significant = body[i] != '0';
            }
        }
    }
    if (digits == 0) return kNotConvertible;
    if (i < body.size() && (body[i] == 'e' || body[i] == 'E')) {
        size_t j = i + 1;
        const bool negativeExponent = j < body.size() && body[j] == '-';
        if (j < body.size() && (body[j] == '+' || body[j] == '-')) ++j;
        const size_t exponentStart = j;
        long exponent = 0;
        for (; j < body.size() && IsDigit(body[j]); ++j) exponent = std::min(exponent * 10 + (body[j] - '0'), 1000000L);
        if (j == exponentStart) return kNotConvertible;
        magnitude += negativeExponent ? -exponent : exponent;
        i = j;
    }
    if (i != body.size()) return kNotConvertible;

    // from_chars takes no "+" but accepts the rest of this syntax unchanged.
    double value = 0;
    const auto result = std::from_chars(body.data(), body.data() + body.size(), value);
    if (result.ec == std::errc::result_out_of_range) {
        // Too small to hold reads as zero; too large does not convert.
        if (magnitude >= 0) return kNotConvertible;
        value = 0;
    } else if (result.ec != std::errc() || result.ptr != body.data() + body.size() || std::isinf(value)) {
        return kNotConvertible;
    }
    return negative ? -value : value;
}

}  // namespace

void AppendFloatPlain(std::string& out, float value) {
    char room[kPlainDigitsRoom];
    if (const std::string_view quick = PlainFromExactDigits(value, room); !quick.empty()) {
        out += quick;
        return;
    }
    const double x = value;
    // Not a number has no number text; zero is the harmless stand-in.
    if (std::isnan(x)) {
        out += '0';
        return;
    }
    if (std::fabs(x) >= 1e20) {
        out += "999999999999999999";
        return;
    }
    std::string text = Format(x, std::chars_format::general, 15);
    if (text.find('e') != std::string::npos) text = Format(x, std::chars_format::fixed, 10);
    out += text;
}

std::string FloatToStrPlain(float value) {
    std::string text;
    AppendFloatPlain(text, value);
    return text;
}

std::string FloatToStrGeneral(double value) {
    if (!std::isfinite(value)) return "0";
    std::string text = Format(value, std::chars_format::general, 15);
    const size_t e = text.find('e');
    if (e == std::string::npos) return text;
    // "1.5e-07" -> "1.5E-7": no plus sign and no leading zeros in the exponent.
    std::string mantissa = text.substr(0, e);
    const bool negative = text[e + 1] == '-';
    size_t digits = e + 1;
    if (text[digits] == '-' || text[digits] == '+') ++digits;
    while (digits + 1 < text.size() && text[digits] == '0') ++digits;
    return mantissa + (negative ? "E-" : "E") + text.substr(digits);
}

std::optional<double> ReadFloatText(std::string_view text) {
    double value = ConvertOrDefault(text);
    if (value != kNotConvertible) return value;
    if (text.substr(0, 2) == "--") {
        value = ConvertOrDefault(text.substr(1));
        if (value != kNotConvertible) return value;
    }
    return std::nullopt;
}

std::string StrToFloatErrorText(std::string_view text, int site) {
    if (text.substr(0, 2) == "--") text.remove_prefix(1);
    return "StrToFloat error Str to Convert: " + std::string(text) + ";" + std::to_string(site);
}

double StrToFloatChecked(std::string_view text, int site) {
    if (const std::optional<double> value = ReadFloatText(text)) return *value;
    throw StrToFloatError(StrToFloatErrorText(text, site));
}

std::string FloatToStrFixed18(float value) {
    if (!std::isfinite(value)) return "0";
    if (value == 0) return "0.000000000000000000";
    return FixedWithSignificantDigits(static_cast<double>(value));
}

std::string FloatToStrFixed2(float value) {
    if (!std::isfinite(value)) return "0";
    return Format(static_cast<double>(value), std::chars_format::fixed, 2);
}

}  // namespace halvora
