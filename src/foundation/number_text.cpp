#include "foundation/number_text.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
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

std::optional<std::string> PlainFromExactDigits(float value) {
    const float magnitude = std::fabs(value);
    if (!(magnitude < 1e15f)) return std::nullopt;
    char buffer[48];
    char* const end = buffer + sizeof buffer;
    char* p = end;
    if (magnitude >= 16777216.0f || magnitude == std::floor(magnitude)) {
        auto whole = static_cast<uint64_t>(magnitude);
        do {
            *--p = static_cast<char>('0' + whole % 10);
            whole /= 10;
        } while (whole != 0);
        if (value < 0 && magnitude != 0) *--p = '-';
        return std::string(p, end);
    }
    if (!(magnitude >= 1e-4f)) return std::nullopt;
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
        if (scale < 0 || scale > 19) return std::nullopt;
        const Wide scaled = static_cast<Wide>(mantissa) * kFives[scale];
        const int shift = places - scale;
        Wide q = 0;
        bool exact = true, half = false, above = false;
        if (shift <= 0) {
            if (-shift > 40) return std::nullopt;
            q = scaled << -shift;
        } else {
            if (shift > 100) return std::nullopt;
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
    if (kept == 0 || decimal < -4) return std::nullopt;
    // kept holds the 15 digits of the value times 10^(14 - decimal).
    int point = 14 - decimal;  // digits after the point
    while (point > 0 && kept % 10 == 0) {
        kept /= 10;
        --point;
    }
    // The places after the point (zeros where the digits run out), the point, the whole part.
    for (int i = 0; i < point; ++i) {
        *--p = static_cast<char>('0' + kept % 10);
        kept /= 10;
    }
    if (point > 0) *--p = '.';
    do {
        *--p = static_cast<char>('0' + kept % 10);
        kept /= 10;
    } while (kept != 0);
    if (value < 0) *--p = '-';
    return std::string(p, end);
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
    size_t i = 0;
    const bool negative = !text.empty() && text[0] == '-';
    if (!text.empty() && (text[0] == '-' || text[0] == '+')) i = 1;
    uint64_t digits = 0;
    int count = 0, places = -1;  // places: digits after the point, -1 before it
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            if (++count > 19) return std::nullopt;
            digits = digits * 10 + static_cast<uint64_t>(c - '0');
            if (places >= 0) ++places;
        } else if (c == '.' && places < 0) {
            places = 0;
        } else {
            return std::nullopt;
        }
    }
    if (count == 0 || digits > (uint64_t{1} << 53)) return std::nullopt;
    const double value = static_cast<double>(digits) / kTens[places > 0 ? places : 0];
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

std::string FloatToStrPlain(float value) {
    const double x = value;
    // Not a number has no number text; zero is the harmless stand-in.
    if (std::isnan(x)) return "0";
    if (std::fabs(x) >= 1e20) return "999999999999999999";
    if (std::optional<std::string> quick = PlainFromExactDigits(value)) return std::move(*quick);
    std::string text = Format(x, std::chars_format::general, 15);
    if (text.find('e') == std::string::npos) return text;
    return Format(x, std::chars_format::fixed, 10);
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

double StrToFloatChecked(std::string_view text, int site) {
    double value = ConvertOrDefault(text);
    if (value != kNotConvertible) return value;
    if (text.substr(0, 2) == "--") {
        text.remove_prefix(1);
        value = ConvertOrDefault(text);
        if (value != kNotConvertible) return value;
    }
    throw StrToFloatError("StrToFloat error Str to Convert: " + std::string(text) + ";" + std::to_string(site));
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
