// Number and percent formats of form fields.
#include "annotations/field_format.h"

#include "foundation/number_text.h"
#include "foundation/string_routines.h"
#include "foundation/utf.h"
#include "pdf/file/pdf_string.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>

namespace halvora {

namespace {

// Recognises a few standard format calls by searching the script text and builds the shown text of
// a value from their arguments. A reader holds a view of the script and only moves forward, so
// arguments have to be taken in the order in which the script writes them. The number is read,
// rounded to a fixed count of decimals, given its separators, and then joined with a percent sign
// or currency text. A script without a recognised call, or with no "(" after it, gives the value
// back as it came.
constexpr int kFormatNumberSite = 1205;

// Everything up to and including the space character goes, so tabs, line ends and NUL are trimmed
// as well. The result is a view into the same text.
std::u16string_view Trim(std::u16string_view s) {
    while (!s.empty() && s.front() <= u' ') s.remove_prefix(1);
    while (!s.empty() && s.back() <= u' ') s.remove_suffix(1);
    return s;
}

// The script that is still to be read; words found are dropped with everything before them.
class ScriptReader {
public:
    explicit ScriptReader(std::u16string_view s) : rest_(s) {}

    bool Contains(std::u16string_view word) const { return rest_.find(word) != std::u16string_view::npos; }

    // When the word is not found the reader stays where it was.
    bool Find(std::u16string_view word) {
        const size_t at = rest_.find(word);
        if (at == std::u16string_view::npos) return false;
        rest_.remove_prefix(at + word.size());
        return true;
    }

    // The text before the nearer of the next "," and ")", trimmed; that text and its separator
    // are dropped. Without either, the argument is empty.
    std::u16string_view Argument() {
        const size_t at = rest_.find_first_of(u",)");
        if (at == std::u16string_view::npos) return {};
        const std::u16string_view arg = Trim(rest_.substr(0, at));
        rest_.remove_prefix(at + 1);
        return arg;
    }

    // A missing or unreadable argument counts as 0. Clamping to a billion either way keeps the
    // cast within int32_t.
    int32_t NumberArgument() {
        const std::optional<double> v = NumberOfText(Argument());
        return v ? static_cast<int32_t>(std::clamp(std::trunc(*v), -1e9, 1e9)) : 0;
    }

    std::u16string_view TextArgument() {
        std::u16string_view a = Argument();
        // The first and last characters are dropped as the quotes, without looking at what they
        // are.
        if (a.size() >= 2) return a.substr(1, a.size() - 2);
        return {};
    }

    static std::optional<double> NumberOfText(std::u16string_view text) {
        try {
            return StrToFloatChecked(CommaToPoint(ToUtf8(text)), kFormatNumberSite);
        } catch (const StrToFloatError&) {
            return std::nullopt;
        }
    }

private:
    std::u16string_view rest_;
};

// Fixed notation with nDec decimals, "." as decimal separator, no thousands separator.
std::string Fixed(long double value, int32_t nDec) {
    // The longest double has 309 digits before the point; with a sign, the point and 30 decimals
    // that is 341 characters, so the buffer is large enough.
    char buf[512];
    const auto r = std::to_chars(buf, buf + sizeof buf, static_cast<double>(value), std::chars_format::fixed,
                                 std::clamp(nDec, 0, 30));
    if (r.ec != std::errc()) return "0";
    return std::string(buf, r.ptr);
}

std::string Separated(std::string text, int32_t sepStyle) {
    if (sepStyle == 0 || sepStyle == 2) {
        const size_t point = text.rfind('.');
        size_t end = point == std::string::npos ? text.size() : point;
        const size_t first = !text.empty() && text[0] == '-' ? 1 : 0;
        // Working from the right keeps the positions still to be visited valid. Starting after the
        // sign prevents "-,123": "-123456" gets its only comma before "456".
        while (end > first + 3) {
            end -= 3;
            text.insert(end, 1, ',');
        }
    }
    if (sepStyle > 1) {
        for (char& c : text) c = c == ',' ? '.' : c == '.' ? ',' : c;
    }
    return text;
}

std::u16string Currency(std::u16string_view s) {
    std::u16string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == u'\\' && i + 5 < s.size() && s[i + 1] == u'u') {
            char16_t code = 0;
            for (size_t k = 2; k < 6; ++k) code = static_cast<char16_t>(code * 16 + HexDigitValue(s[i + k]));
            out += code;
            i += 5;
            continue;
        }
        out += s[i];
    }
    return out;
}

std::u16string PercentFormat(ScriptReader& r, std::u16string_view value) {
    const int32_t nDec = r.NumberArgument();
    const int32_t sepStyle = r.NumberArgument();
    // An unreadable value counts as 0 here, so two decimals show "0.00%"; NumberFormat leaves the
    // number out instead.
    const std::optional<double> v = ScriptReader::NumberOfText(Trim(value));
    const long double scaled = static_cast<long double>(static_cast<float>(v.value_or(0))) * 100.0L;
    return Latin1ToUtf16(Separated(Fixed(scaled, nDec), sepStyle) + "%");
}

std::u16string NumberFormat(ScriptReader& r, std::u16string_view value) {
    const int32_t nDec = r.NumberArgument();
    const int32_t sepStyle = r.NumberArgument();
    const int32_t negStyle = r.NumberArgument();
    r.NumberArgument();  // currStyle
    const std::u16string currency = Currency(r.TextArgument());
    std::u16string prepend(Trim(r.Argument()));
    for (char16_t& c : prepend) c = c < 0x80 ? static_cast<char16_t>(std::toupper(c)) : c;
    std::string number;
    if (const std::optional<double> v = ScriptReader::NumberOfText(Trim(value))) {
        number = Separated(Fixed(static_cast<float>(*v), nDec), sepStyle);
    }
    // With negStyle 2, two decimals and sepStyle 0, -1234.5 becomes "-1,234.50" and then
    // "(1,234.50)".
    if (negStyle >= 2 && !number.empty() && number[0] == '-') number = "(" + number.substr(1) + ")";
    const std::u16string text = Latin1ToUtf16(number);
    return prepend == u"TRUE" ? currency + text : text + currency;
}

}  // namespace

std::u16string FormatFFString(std::u16string_view ss0, std::u16string_view s) {
    static constexpr std::u16string_view kCalls[] = {u"AFPercent_Format", u"AFNumber_Format", u"AFDate_FormatEx",
                                                     u"AFDate_Format",    u"AFTime_FormatEx", u"AFTime_Format"};
    ScriptReader r(s);
    // The order of kCalls decides, not the order in the script, and the indexes 0 and 1 below
    // depend on it.
    for (size_t i = 0; i < std::size(kCalls); ++i) {
        if (!r.Contains(kCalls[i])) continue;
        r.Find(kCalls[i]);
        if (!r.Find(u"(")) return std::u16string(ss0);
        if (i == 0) return PercentFormat(r, ss0);
        if (i == 1) return NumberFormat(r, ss0);
        // Dates and times are shown as they are.
        return std::u16string(ss0);
    }
    return std::u16string(ss0);
}

}  // namespace halvora
