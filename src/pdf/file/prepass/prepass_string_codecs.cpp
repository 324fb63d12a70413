// String codecs of the pre-pass: literal bodies, hexadecimal text and raw bytes.
#include "pdf/file/prepass/prepass_string_codecs.h"
#include "foundation/utf.h"

#include <cstdint>

namespace halvora {

namespace {

// Converts PDF strings between literal bodies, hexadecimal text and raw bytes, each call building
// a new string from its view. A literal token goes through StripLiteralParens first and
// UnescapeLiteral second, because only the former removes line continuations. The hexadecimal
// readers share one pair decoder and differ in how they write each byte; the escaping ones produce
// text meant for a later unescape.
bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Decodes hexadecimal digit pairs and hands each byte to emit.
template <class Emit>
void DecodeHexPairs(std::string_view text, Emit emit) {
    // Holds the first digit of a pair, or -1 when none is waiting. "417" emits 0x41, then 0x70
    // from the digit left over.
    int high = -1;
    for (char c : text) {
        const int v = HexValue(c);
        // Skipping leaves high alone, so a pair split by white space still joins.
        if (v < 0) continue;
        if (high < 0) {
            high = v;
        } else {
            emit(static_cast<char>((high << 4) | v));
            high = -1;
        }
    }
    if (high >= 0) emit(static_cast<char>(high << 4));
}

}  // namespace

// The last character is dropped without a look at it, so the token must be complete.
std::string StripLiteralParens(std::string_view token) {
    if (token.size() < 2 || token.front() != '(') return std::string(token);
    const std::string_view body = token.substr(1, token.size() - 2);
    std::string out;
    out.reserve(body.size());
    for (size_t i = 0; i < body.size(); ++i) {
        if (body[i] == '\\' && i + 1 < body.size() && IsLineEnd(body[i + 1])) {
            ++i;
            while (i + 1 < body.size() && IsLineEnd(body[i + 1])) ++i;
            continue;
        }
        if (body[i] == '\\' && i + 1 < body.size()) {
            // Keep an escaped pair together so that "\\" before a line end is not taken apart.
            out += body[i];
            out += body[++i];
            continue;
        }
        // A lone backslash at the very end also lands here and is kept; UnescapeLiteral drops it
        // later.
        out += body[i];
    }
    return out;
}

std::string UnescapeLiteral(std::string_view body) {
    std::string out;
    out.reserve(body.size());
    for (size_t i = 0; i < body.size(); ++i) {
        const char c = body[i];
        if (c != '\\') {
            out += c;
            continue;
        }
        if (++i >= body.size()) break;  // a lone backslash at the end stands for nothing
        const char e = body[i];
        switch (e) {
            case 'n': out += '\n'; continue;
            case 'r': out += '\r'; continue;
            case 't': out += '\t'; continue;
            case 'b': out += '\b'; continue;
            case 'f': out += '\f'; continue;
            default: break;
        }
        if (e >= '0' && e <= '7') {
            uint32_t value = 0;
            size_t digits = 0;
            // At most three digits belong to the escape: \053 gives 43, while \0053 gives byte 5
            // followed by the character 3.
            while (digits < 3 && i < body.size() && body[i] >= '0' && body[i] <= '7') {
                value = value * 8 + static_cast<uint32_t>(body[i] - '0');
                ++i;
                ++digits;
            }
            // The digit loop stops one past the escape, and the outer loop's increment would
            // otherwise skip that character.
            --i;
            out += static_cast<char>(value & 0xFF);
            continue;
        }
        out += e;
    }
    return out;
}

std::string UnescapeLiteralBytes(std::string_view body) { return UnescapeLiteral(body); }

std::string BytesToHex(std::string_view bytes) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (char c : bytes) {
        // Where char is signed, a byte such as 0xE9 would be negative and index outside kDigits;
        // unsigned, it gives "E9".
        const auto u = static_cast<unsigned char>(c);
        out += kDigits[u >> 4];
        out += kDigits[u & 15];
    }
    return out;
}

std::string HexToChars(std::string_view text) {
    std::string out;
    out.reserve(text.size() / 2 + 1);
    DecodeHexPairs(text, [&](char b) { out += b; });
    return out;
}

std::string HexToCharsNulEscaped(std::string_view rawToken, std::string_view text) {
    if (rawToken.empty() || rawToken.front() != '<') return std::string(text);
    std::string out;
    // substr(1) throws on an empty view, hence the test. A closing ">" needs no care, since the
    // decoder skips it.
    DecodeHexPairs(text.empty() ? text : text.substr(1), [&](char b) {
        // All three octal digits are written so that a digit after the zero byte is not drawn into
        // the escape.
        if (b == 0) out += "\\000";
        else out += b;
    });
    return out;
}

std::string HexToCharsBackslashEscaped(std::string_view rawToken, std::string_view text) {
    if (rawToken.empty() || rawToken.front() != '<') return std::string(text);
    std::string out;
    DecodeHexPairs(text.empty() ? text : text.substr(1), [&](char b) {
        if (b == 0) out += "\\000";
        else if (b == '\\') out += "\\\\";
        else out += b;
    });
    return out;
}

std::u16string BytesToChars(std::string_view bytes) {
    std::u16string out;
    out.reserve(bytes.size());
    // The unsigned step prevents sign extension: 0xE9 must become 0x00E9, not 0xFFE9.
    for (char c : bytes) out += static_cast<char16_t>(static_cast<unsigned char>(c));
    return out;
}

std::string CharsToBytes(std::u16string_view chars) { return Utf16ToLatin1(chars); }

}  // namespace halvora
