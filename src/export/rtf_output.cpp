/*
 * Turns numbers, text and colours into the pieces of RTF that the export puts together. Colours
 * are numbered as they are first asked for, so the table is complete only after the last object
 * has been written.
 */
#include "export/rtf_output.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

namespace halvora {

namespace {

std::u16string Decimal(int64_t v) {
    const std::string s = std::to_string(v);
    return std::u16string(s.begin(), s.end());
}

std::u16string Whole(double v) {
    if (!std::isfinite(v)) return u"0";
    // Clamping keeps the conversion to an integer defined for huge values.
    return Decimal(static_cast<int64_t>(std::clamp(v, double{INT32_MIN}, double{INT32_MAX})));
}

}  // namespace

std::u16string RtfRound(double v) { return Whole(std::nearbyint(v)); }

std::u16string RtfTrunc(double v) { return Whole(std::trunc(v)); }

std::u16string EscapeRTFText(std::u16string_view s) {
    std::u16string out;
    for (const char16_t u : s) {
        if (u == u'\\' || u == u'{' || u == u'}') {
            out += u'\\';
            out += u;
        } else if (u <= 128) {
            out += u;
        } else {
            out += u"\\u";
            // RTF takes a signed 16-bit number here: 8364 stays as it is, while 65533 becomes -3.
            out += Decimal(u > 32767 ? int32_t{u} - 65536 : int32_t{u});
            // The stand-in for readers without Unicode; a half of a character beyond the first
            // 65,536 gets "?" of its own, so that the two halves never share one.
            out += u >= 0xD800 && u <= 0xDFFF ? u'?' : u;
        }
    }
    return out;
}

int32_t RtfColours::Index(uint32_t colour) {
    // A colour seen before keeps its number; a new one gets the next, starting at 0.
    const auto [it, added] = index_.try_emplace(colour, static_cast<int32_t>(colours_.size()));
    if (added) colours_.push_back(colour);
    return it->second;
}

std::u16string RtfColours::Table() const {
    std::u16string out = u"{\\colortbl";
    for (const uint32_t c : colours_) {
        // Red is the lowest byte: 0x0000FF gives \red255\green0\blue0.
        out += u"\\red" + Decimal(c & 0xFF) + u"\\green" + Decimal((c >> 8) & 0xFF) + u"\\blue" +
               Decimal((c >> 16) & 0xFF) + u";";
    }
    return out + u"}";
}

}  // namespace halvora
