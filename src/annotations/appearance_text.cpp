// Appearance-stream texts of form fields.
#include "annotations/appearance_text.h"

#include "foundation/ansi_code_page.h"
#include "foundation/number_text.h"
#include "foundation/utf.h"
#include "pdf/content/base14_metrics.h"
#include "pdf/file/pdf_string.h"

#include <algorithm>
#include <cmath>
#include <deque>

namespace halvora {

// Builds the content-stream texts that draw form fields and buttons. The first functions prepare
// the parts: numbers, colours, a default appearance with its size or colour settled, text widths
// and a border. The builders after them join these into one string that closes each q, BT and BMC
// it opens, with a border painted before BT because a path may not stand inside a text object. Td
// moves are relative to the start of the previous line, so builders that show several strings
// remember the last x.
std::string AppNumber(float value) { return FloatToStrPlain(value); }

// Red is the low byte: 0x0080FF gives 1, about 0.502 and 0. No operator is added, so the caller
// appends rg or RG.
std::string AppColour(uint32_t colour) {
    return AppNumber(static_cast<float>(colour & 0xFF) / 255.0f) + " " +
           AppNumber(static_cast<float>((colour >> 8) & 0xFF) / 255.0f) + " " +
           AppNumber(static_cast<float>((colour >> 16) & 0xFF) / 255.0f);
}

// Without a line break `end` is npos and substr returns the whole text.
std::u16string GetFirstLine(std::u16string_view s) {
    const size_t end = s.find_first_of(u"\r\n");
    return std::u16string(s.substr(0, end));
}

// Settles an automatic size: with size 12, "/Helv 0 Tf 0 g" becomes "/Helv 12 Tf 0 g". A fixed
// size leaves the text as it is and is only reported; without Tf, or when the number does not
// convert, the size stays empty.
FixedDA FixDAFontSize(std::u16string_view da, float size) {
    FixedDA out{std::u16string(da), std::nullopt};
    const size_t at = da.find(u"0 Tf");
    // The blank before the zero matters: in "10 Tf" the match begins at the second digit and must
    // not count as size zero.
    if (at != std::u16string_view::npos && (at == 0 || da[at - 1] == u' ')) {
        const float fixed = std::max(size, 4.0f);
        out.da.replace(at, 4, FromUtf8(AppNumber(fixed)) + u" Tf");
        out.size = fixed;
        return out;
    }
    const size_t tf = da.find(u"Tf");
    if (tf == std::u16string_view::npos) return out;
    size_t end = tf;
    while (end > 0 && da[end - 1] == u' ') --end;
    size_t begin = end;
    while (begin > 0 && da[begin - 1] != u' ') --begin;
    try {
        out.size = static_cast<float>(StrToFloatChecked(ToUtf8(da.substr(begin, end - begin)), 0));
    } catch (const StrToFloatError&) {
    }
    return out;
}

// Drops the old colour operators and writes the new colour before the closing bracket. With red,
// "/DA (/Helv 12 Tf 0 g)" loses "0 g" and gains the three components and rg. Each token comes out
// with a blank in front, and a text without a closing bracket gets no new colour.
std::u16string ReplaceDAColour(std::u16string_view da, uint32_t colour) {
    std::deque<std::u16string> window;
    std::u16string out;
    auto enter = [&](std::u16string token, bool ours) {
        window.push_back(std::move(token));
        // Five tokens are held back because k, the longest colour operator, has four operands;
        // what leaves the window can no longer be removed.
        if (window.size() > 5) {
            out += u' ' + window.front();
            window.pop_front();
        }
        // Inserted tokens skip the removal, otherwise the new rg would delete its own operands.
        if (ours) return;
        const std::u16string& t = window.back();
        // The count includes the operator itself. It is fixed before the popping, which ends the
        // life of the token `t` refers to.
        const size_t drop = t == u"g" ? 2 : t == u"rg" ? 4 : t == u"k" ? 5 : 0;
        for (size_t i = 0; i < drop && !window.empty(); ++i) window.pop_back();
    };
    std::u16string token;
    for (const char16_t c : da) {
        const bool separator = c == u' ' || c == u'\r' || c == u'\n' || c == u'(' || c == u')';
        if (!separator) {
            token += c;
            continue;
        }
        if (!token.empty()) enter(std::exchange(token, {}), false);
        if (c == u')') {
            // The colour stands before the closing bracket.
            const std::string rgb = AppColour(colour);
            size_t from = 0;
            for (size_t blank = rgb.find(' '); from <= rgb.size(); blank = rgb.find(' ', from)) {
                enter(FromUtf8(rgb.substr(from, blank - from)), true);
                if (blank == std::string::npos) break;
                from = blank + 1;
            }
            enter(u"rg", true);
        }
        if (c != u' ') enter(std::u16string(1, c), true);
    }
    if (!token.empty()) enter(std::move(token), false);
    for (const std::u16string& t : window) out += u' ' + t;
    return out;
}

// Skips the three characters of the key, then takes what lies between the first opening and the
// last closing bracket, so inner brackets survive.
std::u16string InnerDA(std::u16string_view da) {
    std::u16string_view s = da.size() > 3 ? da.substr(3) : std::u16string_view{};
    if (const size_t open = s.find(u'('); open != std::u16string_view::npos) s = s.substr(open + 1);
    if (const size_t close = s.rfind(u')'); close != std::u16string_view::npos) s = s.substr(0, close);
    return std::u16string(s);
}

// Metrics are in thousandths of the font size: a width of 500 at size 12 adds 6. Characters
// outside the table add nothing.
float HelveticaTextWidth(std::u16string_view text, float size) {
    static const TBase14Font* helvetica = FindBase14Font(u"/Helvetica");
    if (helvetica == nullptr) return 0;
    float sum = 0;
    for (const char16_t c : text) {
        if (c < 32 || c > 346) continue;
        const size_t line = static_cast<size_t>(c - 32);
        if (line < helvetica->metrics.size()) sum += static_cast<float>(helvetica->metrics[line].width);
    }
    return sum * size / 1000.0f;
}

// Half the line width is added to the origin so that the stroke stays inside: box 0 0 100 20 with
// width 2 gives "1 1 98 18 re". Both colours are written even if one is unset, since S ignores the
// fill colour and f the stroke colour.
std::string BorderText(const BorderLook& look, const std::array<float, 4>& bbox) {
    if (!look.bccolorsetted && !look.bgcolorsetted) return {};
    const char* op = look.bccolorsetted && look.bgcolorsetted ? "B" : look.bccolorsetted ? "S" : "f";
    const float lw = look.lw;
    return " " + AppNumber(lw) + " w " + AppColour(look.bccolor) + " RG " + AppColour(look.bgcolor) + " rg " +
           AppNumber(lw / 2 + bbox[0]) + " " + AppNumber(lw / 2 + bbox[1]) + " " + AppNumber(bbox[2] - lw) + " " +
           AppNumber(bbox[3] - lw) + " re " + op + " ";
}

// Escaping comes after the conversion, so it works on the bytes that are written between the
// brackets.
std::string StreamString(std::u16string_view text) { return EscapeLiteralA(UnicodeToAnsi(text)); }

namespace {

// Leaves BMC, q and BT open; the caller must end with "ET Q EMC".
std::string Open(const FieldTextInputs& in) { return "/Tx BMC q " + in.border + " BT " + UnicodeToAnsi(in.innerda); }

// For width 100 and a text 30 wide, x is 35 centred, 68 right-aligned and 2 otherwise.
float AlignedX(const FieldTextInputs& in, std::u16string_view text) {
    if (in.quadding != 1 && in.quadding != 2) return 2;
    const float t = in.textwidth(text, std::fabs(in.size));
    return in.quadding == 1 ? (in.width - t) / 2 : in.width - t - 2;
}

std::u16string Trimmed(std::u16string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && s[b] <= u' ') ++b;
    while (e > b && s[e - 1] <= u' ') --e;
    return std::u16string(s.substr(b, e - b));
}

}  // namespace

std::string SingleLineFieldText(const FieldTextInputs& in, std::u16string_view value) {
    return Open(in) + " " + AppNumber(AlignedX(in, value)) + " " + AppNumber(std::fabs(in.height / 4)) + " Td (" +
           StreamString(value) + ") Tj ET Q EMC";
}

// Centres each character in its own cell: width 100 and maxlen 5 make cells of 20, so characters 6
// wide stand at 7 and 27, the second reached by a move of 20. Characters beyond maxlen are left
// out, and a maxlen of zero or less would make no cells.
std::string CombFieldText(const FieldTextInputs& in, std::u16string_view value, int32_t maxlen) {
    if (maxlen <= 0) return SingleLineFieldText(in, value);
    const float cell = in.width / static_cast<float>(maxlen);
    const float size = std::fabs(in.size);
    std::string t = Open(in) + " ";
    float previous = 0;
    const size_t n = std::min(value.size(), static_cast<size_t>(maxlen));
    for (size_t i = 0; i < n; ++i) {
        const std::u16string_view ch = value.substr(i, 1);
        const float x = cell * static_cast<float>(i) + (cell - in.textwidth(ch, size)) / 2;
        t += i == 0 ? AppNumber(x) + " " + AppNumber(std::fabs(in.height / 4)) + " Td " : AppNumber(x - previous) + " 0 Td ";
        t += "(" + StreamString(ch) + ") Tj ";
        previous = x;
    }
    return t + "ET Q EMC";
}

std::vector<std::u16string> WrapFieldLines(std::u16string_view value, float width, float size,
                                           const std::function<float(std::u16string_view, float)>& textwidth) {
    std::vector<std::u16string> lines;
    size_t from = 0;
    while (true) {
        const size_t brk = value.find_first_of(u"\r\n", from);
        lines.emplace_back(value.substr(from, brk == std::u16string_view::npos ? brk : brk - from));
        if (brk == std::u16string_view::npos) break;
        // CR LF counts as one break; a lone CR or LF ends a line too.
        from = brk + (value[brk] == u'\r' && brk + 1 < value.size() && value[brk + 1] == u'\n' ? 2 : 1);
    }
    for (size_t i = 0; i < lines.size(); ++i) {
        std::u16string line = lines[i];
        std::u16string carry;
        // A single character is never cut, however narrow the field, so the loop ends.
        while (line.size() >= 2 && textwidth(line, size) > width) {
            size_t cut = std::u16string::npos;
            for (size_t p = line.size(); p-- > 0;) {
                // Only a blank with text behind it is a place to break, so trailing blanks are
                // passed over. Without one the last character is cut off, and the loop repeats
                // until the rest fits.
                if (line[p] == u' ' && line.find_first_not_of(u' ', p) != std::u16string::npos) {
                    cut = p;
                    break;
                }
            }
            if (cut == std::u16string::npos) cut = line.size() - 1;
            carry.insert(0, line.substr(cut));
            line.erase(cut);
        }
        lines[i] = line;
        // The remainder becomes the next line and is wrapped in its turn. It is shorter than the
        // line it came from, as a leading blank is trimmed.
        if (!carry.empty()) lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(i) + 1, Trimmed(carry));
    }
    return lines;
}

// With height 50 and size 10 the first baseline is at 38 and the next 12 lower, at 26.
std::string MultiLineFieldText(const FieldTextInputs& in, std::u16string_view value) {
    const float f = in.size;
    std::string t = Open(in) + " 2 " + AppNumber(in.height - f - 2) + " Td ";
    float previous = 0;
    bool first = true;
    for (const std::u16string& line : WrapFieldLines(value, in.width, std::fabs(f), in.textwidth)) {
        const float x = AlignedX(in, line);
        t += first ? AppNumber(x - 0) + " 0 Td " : AppNumber(x - previous) + " -" + AppNumber(f * 1.2f) + " Td ";
        t += "(" + StreamString(line) + ") Tj ";
        previous = x;
        first = false;
    }
    return t + "ET Q EMC";
}

// Compares the export value but shows the option's text. The last match wins, and without a match
// the result is empty.
std::string ComboFieldText(const FieldTextInputs& in, std::u16string_view value, const TDynaArray<TComOpt>& opts) {
    std::string t;
    for (const TComOpt& o : opts) {
        if (o.value.empty() || o.value != value) continue;
        t = Open(in) + " 2 " + AppNumber(in.height - in.size - 2) + " Td (" + StreamString(o.text) + ") Tj ET Q EMC";
    }
    return t;
}

// The list begins at the chosen option, so earlier ones are not shown. Its row is white on the
// blue bar, and the later rows return to black. The bar must be painted before BT, so Open cannot
// be used here.
std::string ListFieldText(const FieldTextInputs& in, std::u16string_view value, const TDynaArray<TComOpt>& opts) {
    const float f = in.size, h = in.height;
    std::string t = "/Tx BMC q " + in.border + " 0.199997 0.600006 1 rg 1 " + AppNumber(h - 1.2f * f - 2) + " " +
                    AppNumber(in.bboxwidth - 2) + " " + AppNumber(h - 4) + " re f 0 g BT " + UnicodeToAnsi(in.innerda) +
                    " 2 " + AppNumber(h - f - 2) + " Td ";
    uint32_t start = 0;
    for (uint32_t i = 0; i < opts.count; ++i) {
        if (opts[i].value == value) {
            start = i;
            break;
        }
    }
    for (uint32_t i = start; i < opts.count; ++i) {
        t += i == start ? "1 g " : "0 g 0 -" + AppNumber(f * 1.2f) + " Td ";
        t += "(" + StreamString(opts[i].text) + ") Tj ";
    }
    return t + "ET Q EMC";
}

// The caption width must be measured at size 8, the size written here: width 80 and caption 30
// give x 25, height 20 gives y 6.
std::string PushButtonText(const std::string& border, std::u16string_view caption, float w, float h, float captionwidth,
                           uint32_t textcolor) {
    const float x = (w - captionwidth) / 2;
    const float y = (h - 8) / 2;
    return "q " + border + " BT /Helv 8 Tf " + AppColour(textcolor) + " rg " + AppNumber(x) + " " + AppNumber(y) +
           " Td (" + StreamString(caption) + ") Tj ET Q";
}

// A side of 20 gives font size 16 and an offset of 4 both ways. The glyph is written unescaped, so
// it must not be a bracket or backslash.
std::string DingbatText(char glyph, float s, uint32_t textcolor) {
    return "q BT /ZaDb " + AppNumber(s - 4) + " Tf " + AppColour(textcolor) + " rg " + AppNumber(s * 0.2f) + " " +
           AppNumber(s * 0.2f) + " Td (" + std::string(1, glyph) + ") Tj ET Q";
}

}  // namespace halvora
