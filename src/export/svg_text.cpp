/*
 * Turns UTF-16 text, colours and numbers into the ASCII pieces SVG markup is built from. Both
 * public escapers run one loop over the code units, differing only in whether a double quote is
 * escaped.
 */
#include "export/svg_text.h"

#include "foundation/number_text.h"
#include "foundation/surrogates.h"

#include <cstdio>

namespace halvora {

namespace {

void AppendReference(std::string& out, uint32_t code) {
    // Four digits is a minimum, not a limit: even eight hex digits with "&#x", ";" and the
    // terminator take 13 bytes, so the buffer holds any code.
    char buffer[16];
    const int n = std::snprintf(buffer, sizeof buffer, "&#x%04X;", code);
    out.append(buffer, static_cast<size_t>(n));
}

// Surrogates would pass here; Escape must deal with them first.
bool IsXmlChar(uint32_t c) {
    if (c < 0x20) return c == 0x09 || c == 0x0A || c == 0x0D;
    return c != 0xFFFE && c != 0xFFFF;
}

std::string Escape(std::u16string_view text, bool attribute) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const uint32_t c = text[i];
        if (IsSurrogate(c)) {
            // A pair stands for one character; a unit without its partner is no character.
            if (StartsSurrogatePair(text, i)) {
                AppendReference(out, CombineSurrogates(text[i], text[i + 1]));
                ++i;
            }
            continue;
        }
        const bool plain = c >= 32 && c <= 127 && c != '&' && c != '<' && c != '>' && !(attribute && c == '"');
        if (plain) {
            out += static_cast<char>(c);
        } else if (IsXmlChar(c)) {
            AppendReference(out, c);
        }
    }
    return out;
}

}  // namespace

std::string EscapeSVGText(std::u16string_view text) { return Escape(text, false); }

std::string EscapeSVGAttribute(std::u16string_view text) { return Escape(text, true); }

// The top byte is ignored: 0x00336699 gives "rgb(153,102,51)".
std::string SvgRgb(uint32_t colour) {
    return "rgb(" + std::to_string(colour & 0xFF) + "," + std::to_string((colour >> 8) & 0xFF) + "," +
           std::to_string((colour >> 16) & 0xFF) + ")";
}

std::string SvgNumber(float value) { return FloatToStrPlain(value); }

}  // namespace halvora
