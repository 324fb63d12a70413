/*
 * Encodes UTF-16 text one character at a time through a single iconv descriptor, so that a
 * character the code page lacks costs one question mark and not the rest of the text.
 */
#include "pdf/content/code_page.h"

#include <iconv.h>

#include <memory>

namespace halvora {

namespace {

struct IconvCloser {
    void operator()(void* cd) const { iconv_close(static_cast<iconv_t>(cd)); }
};

// Converts one character (one or two UTF-16 units) and appends its bytes; false when the code
// page has no bytes for it.
bool AppendCharacter(iconv_t cd, std::u16string_view unit, std::u16string& out) {
    std::string in;
    // The low byte goes first to match the UTF-16LE descriptor whatever the machine's byte order:
    // U+3042 becomes 42 30.
    for (const char16_t c : unit) {
        in += static_cast<char>(c & 0xFF);
        in += static_cast<char>(c >> 8);
    }
    char buffer[16];
    char* src = in.data();
    size_t srcleft = in.size();
    char* dst = buffer;
    size_t dstleft = sizeof buffer;
    const size_t r = iconv(cd, &src, &srcleft, &dst, &dstleft);
    // Resets the descriptor, so a failed character leaves no state behind for the next one.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    if (r == static_cast<size_t>(-1) || srcleft != 0) return false;
    // Going through uint8_t prevents sign extension, which could turn byte 0x82 into 0xFF82.
    for (const char* p = buffer; p < dst; ++p) out += static_cast<char16_t>(static_cast<uint8_t>(*p));
    return true;
}

}  // namespace

const char* CodePageIconvName(int32_t codepage) {
    switch (codepage) {
        case 932: return "CP932";
        case 936: return "CP936";
        case 949: return "CP949";
        case 950: return "CP950";
        case 1251: return "CP1251";
        case 1252: return "CP1252";
        default: return nullptr;
    }
}

std::u16string UnicodeToCodePageBytes(std::u16string_view text, int32_t codepage) {
    const char* name = CodePageIconvName(codepage);
    if (name == nullptr) return std::u16string(text);
    iconv_t raw = iconv_open(name, "UTF-16LE");
    // iconv_open reports failure as -1, not null, so this test must come before the unique_ptr
    // takes ownership.
    if (raw == reinterpret_cast<iconv_t>(-1)) return std::u16string(text);
    const std::unique_ptr<void, IconvCloser> cd(raw);
    std::u16string out;
    out.reserve(text.size() * 2);
    for (size_t i = 0; i < text.size(); ++i) {
        // A surrogate pair is one character.
        const size_t n = (text[i] >= 0xD800 && text[i] < 0xDC00 && i + 1 < text.size()) ? 2 : 1;
        if (!AppendCharacter(raw, text.substr(i, n), out)) out += u'?';
        i += n - 1;
    }
    return out;
}

}  // namespace halvora
