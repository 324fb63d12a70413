// The "#ooo" / "##" escapes of the page content editor.
#include "document/content_text_codec.h"

namespace halvora {

namespace {

bool InRanges(int32_t p, std::span<const ContentByteRange> ranges) {
    for (const ContentByteRange& r : ranges) {
        if (p >= r.from && p <= r.to) return true;
    }
    return false;
}

}  // namespace

std::u16string ContentToEditText(std::span<const uint8_t> content, std::span<const ContentByteRange> keep) {
    std::u16string text;
    text.reserve(content.size() + content.size() / 16);
    for (size_t p = 0; p < content.size(); ++p) {
        const uint8_t b = content[p];
        if (b < 32 && ((b != 13 && b != 10) || InRanges(static_cast<int32_t>(p), keep))) {
            text += u'#';
            text += static_cast<char16_t>(u'0' + b / 64);
            text += static_cast<char16_t>(u'0' + (b / 8) % 8);
            text += static_cast<char16_t>(u'0' + b % 8);
        } else if (b == '#') {
            text += u"##";
        } else {
            text += static_cast<char16_t>(b);
        }
    }
    return text;
}

std::u16string WithCrLfLines(std::u16string_view text) {
    std::u16string out;
    out.reserve(text.size() + 2);
    size_t p = 0;
    while (p < text.size()) {
        const char16_t c = text[p++];
        if (c == u'\r' || c == u'\n') {
            if (c == u'\r' && p < text.size() && text[p] == u'\n') ++p;
            out += u"\r\n";
        } else {
            out += c;
        }
    }
    if (!out.empty() && !out.ends_with(u"\r\n")) out += u"\r\n";
    return out;
}

std::vector<uint8_t> EditTextToContent(std::u16string_view text) {
    std::vector<uint8_t> bytes;
    bytes.reserve(text.size());
    bool inescape = false;
    int32_t digits = 0, value = 0;
    for (const char16_t c : text) {
        if (c == u'#') {
            if (inescape) bytes.push_back('#');
            inescape = !inescape;
            digits = value = 0;
        } else if (inescape) {
            if (c >= u'0' && c <= u'9') value = value * 8 + (c - u'0');
            if (++digits == 3) {
                bytes.push_back(static_cast<uint8_t>(value & 0xFF));
                inescape = false;
            }
        } else {
            bytes.push_back(static_cast<uint8_t>(c & 0xFF));
        }
    }
    return bytes;
}

}  // namespace halvora
