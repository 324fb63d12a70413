// The PDF string encoders of the writer.
#include "pdf/writer/pdf_string_encoders.h"

namespace halvora {

namespace {

// Expects v to be one byte. The three digits are written even for small values, so a digit after
// the escape cannot be read as part of it: 228 gives 3, 4, 4, hence \344, and 10 gives \012.
void AppendOctal(std::u16string& out, unsigned v) {
    out += u'\\';
    out += static_cast<char16_t>(u'0' + (v / 64) % 8);
    out += static_cast<char16_t>(u'0' + (v / 8) % 8);
    out += static_cast<char16_t>(u'0' + v % 8);
}

}  // namespace

std::u16string EncodePDFStringUTF16Octal(std::u16string_view text) {
    std::u16string out = u"\\376\\377";
    // Eight characters per unit: two escapes of four characters each.
    out.reserve(out.size() + text.size() * 8);
    for (const char16_t unit : text) {
        AppendOctal(out, unit >> 8);
        AppendOctal(out, unit & 0xFF);
    }
    return out;
}

std::u16string EncodePDFStringUTF16OctalW(std::u16string_view text) { return EncodePDFStringUTF16Octal(text); }

std::u16string EncodePDFStringUTF16OctalNoLF(std::u16string_view text) {
    std::u16string kept;
    kept.reserve(text.size());
    for (const char16_t unit : text) {
        // Dropped before encoding, because afterwards the line feed would be spread over the two
        // escapes \000\012.
        if (unit != 10) kept += unit;
    }
    return EncodePDFStringUTF16OctalW(kept);
}

std::u16string EncodePDFStringUTF16Bytes(std::u16string_view text) {
    std::u16string out = {char16_t{254}, char16_t{255}};
    out.reserve(2 + text.size() * 2);
    for (const char16_t unit : text) {
        // Each element of the result holds a value from 0 to 255, one byte per char16_t.
        out += static_cast<char16_t>(unit >> 8);
        out += static_cast<char16_t>(unit & 0xFF);
    }
    return out;
}

std::u16string EncodePDFStringHex(std::u16string_view text) {
    static constexpr char16_t kDigits[] = u"0123456789ABCDEF";
    std::u16string out;
    out.reserve(text.size() * 4);
    for (const char16_t unit : text) {
        // Takes the highest four bits first, so 0x20AC becomes 20AC.
        for (int shift = 12; shift >= 0; shift -= 4) out += kDigits[(unit >> shift) & 0xF];
    }
    return out;
}

}  // namespace halvora
