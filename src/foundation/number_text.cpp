#include "foundation/number_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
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
    return WithoutNegativeZero(std::move(text));
}

constexpr double kNotConvertible = 999999999999.0;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The run time's float syntax: blanks, sign, digits with an optional "." (at least one digit),
// an optional exponent with at least one digit, blanks. Anything else does not convert.
double ConvertOrDefault(std::string_view text) {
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
