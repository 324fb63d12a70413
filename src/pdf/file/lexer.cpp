// The lexer over the file buffer: PDF tokens for the structure readers, raw words for the
// whole-file scans, backward steps for finding the file's end, and content-stream operands.
// Strings and names come back exactly as written; decoding them is left to the string routines.
#include "model/file_buffer.h"
#include "model/token_bytes.h"
#include "model/token_view.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace halvora {

namespace {

using token_bytes::EndsPlainToken;
using token_bytes::ExtendsContentToken;
using token_bytes::IsWhite;
using token_bytes::kBackslashClass;
using token_bytes::kContentRunClass;
using token_bytes::kCR;
using token_bytes::kEndClass;
using token_bytes::kLF;
using token_bytes::kPlainClasses;
using token_bytes::kSimpleClass;
using token_bytes::kWhiteClass;

constexpr bool IsDelimiter(uint8_t c) {
    return c == '(' || c == ')' || c == '<' || c == '>' || c == '[' || c == ']' || c == '/' || c == '%';
}

constexpr bool IsHexDigit(uint8_t c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// A NUL inside a string would cut the text wherever it is handed on zero-terminated.
void AppendStringChar(std::string& out, uint8_t c) {
    if (c == 0)
        out += "\\000";
    else
        out += static_cast<char>(c);
}

// Whether c, read outside a literal string, may stand next in token t.
bool Accepts(const std::string& t, uint8_t c, bool hex) {
    if (IsWhite(c) || c == '%') return false;
    switch (c) {
    case '[':
    case ']':
    case '/':
    case '(':
        return t.empty();
    case '<':
        return t.empty() || (t.size() == 1 && t[0] == '<');
    case '>':
        return hex || t.empty() || (t.size() == 1 && t[0] == '>');
    default:
        return true;
    }
}

// How one scan of ReadToken ended.
struct TokenScanEnd {
    uint8_t c = 0;          // the last character read
    bool rejected = false;  // c ended the token without becoming part of it
};

// Reads the characters of one token into t; ReadToken decides what follows the token.
TokenScanEnd ScanToken(FileBuffer& fb, std::string& t) {
    bool pending = false;  // a backslash waits to see the character it escapes
    bool literal = false;
    bool hex = false;
    int64_t depth = 0;
    for (;;) {
        const uint8_t c = fb.ReadLexChar();
        const bool pastEnd = fb.fpos > fb.flen;
        bool escaped = false;
        if (c == '\\') {
            if (!pending) {
                pending = true;
                continue;  // a pending backslash never ends the token
            }
            t += '\\';
            pending = false;
        } else if (pending) {
            t += '\\';
            pending = false;
            escaped = true;
        }
        if (literal) {
            if (!escaped && c == '(') ++depth;
            if (!escaped && c == ')') --depth;
            AppendStringChar(t, c);
            if ((!escaped && c == ')' && depth == 0) || pastEnd) return {c, false};
            continue;
        }
        if (!Accepts(t, c, hex)) {
            if (!hex) return {c, true};
            if (pastEnd) return {c, false};
            continue;  // white space and strays inside a hex string disappear
        }
        t += static_cast<char>(c);
        if (c == '(') {
            literal = true;
            depth = 1;
        } else if (c == '<') {
            hex = t.size() == 1;  // a second '<' makes the token "<<"
        } else if (c == '>' && (hex || t.size() == 2)) {
            return {c, false};  // closed a hex string or completed ">>"
        }
        if ((t.size() == 1 && (c == '[' || c == ']')) || pastEnd) return {c, false};
    }
}

// The length of the token at pos when it needs no character-by-character scan; 0 for any other.
// The buffer's fields are taken as values: the scan then keeps them in registers.
int32_t PlainTokenLength(const uint8_t* fi, int32_t flen, int32_t pos) {
    // Most tokens of a dictionary are names, numbers, keywords, brackets and "<<" ">>", which
    // need no look at string rules: they are cut out whole. Anything else, and any token that
    // touches the buffer's end, a backslash or "stream", is scanned character by character.
    if (pos < 0 || pos >= flen) return 0;
    const uint8_t first = fi[pos];
    int32_t end = pos;
    if (first == '[' || first == ']') {
        end = pos + 1;
    } else if ((first == '<' || first == '>') && pos + 1 < flen && fi[pos + 1] == first) {
        end = pos + 2;
        // "<<" runs on into a plain character that follows it straight away, and takes a comment
        // after it with it.
        if (first == '<' && (end >= flen || !EndsPlainToken(fi[end]) || fi[end] == '%')) return 0;
    } else {
        if (EndsPlainToken(first) && first != '/') return 0;
        end = pos + 1;
        while (end < flen) {
            const uint8_t k = kPlainClasses[fi[end]];
            if (k & kEndClass) break;
            if (k & kBackslashClass) return 0;
            ++end;
        }
        if (end >= flen || first == '\\') return 0;
        if (end - pos == 6 && std::string_view(reinterpret_cast<const char*>(fi + pos), 6) == "stream") return 0;
    }
    return end - pos;
}

// Where the lexer stands after the plain token of the given length at pos: past the white space
// or comment that ended it, then past the white space after that (one past the end, as the end
// marker's read leaves it, where the buffer ends).
int32_t AfterPlainToken(const uint8_t* fi, int32_t flen, int32_t pos, int32_t length) {
    const uint8_t first = fi[pos];
    int32_t p = pos + length;
    if (first != '[' && first != ']' && first != '<' && first != '>') {
        // The character that ended a plain token (inside the buffer): white space is taken, a
        // comment skipped up to and past its line end or the end marker.
        const uint8_t c = fi[p];
        if (IsWhite(c)) {
            ++p;
        } else if (c == '%') {
            while (p < flen && fi[p] != kCR && fi[p] != kLF) ++p;
            ++p;
        }
    }
    while (p < flen && (kPlainClasses[fi[p]] & kWhiteClass)) ++p;
    if (p == flen) p = flen + 1;
    return p;
}

}  // namespace

void FileBuffer::SkipWhiteAfterToken() {
    while (fpos <= flen) {
        if (!IsWhite(ReadLexChar())) {
            Advance(-1);
            return;
        }
    }
}

std::string FileBuffer::ReadToken() {
    // Most tokens are plain: built straight from the bytes, which costs far less than appending.
    if (const int32_t length = PlainTokenLength(fi, flen, fpos); length > 0) {
        std::string t(reinterpret_cast<const char*>(fi + fpos), static_cast<size_t>(length));
        fpos = AfterPlainToken(fi, flen, fpos, length);
        return t;
    }
    std::string t;
    for (;;) {
        if (fpos > flen) return t;
        const TokenScanEnd end = ScanToken(*this, t);
        if (t == "stream") {
            // Stand on the first data byte after "stream" LF, CR LF or a lone CR.
            uint8_t c = end.c;
            while (c == ' ') c = ReadLexChar();
            if (c != kLF && ReadLexChar() != kLF) Advance(-1);
            return t;
        }
        if (end.rejected) {
            if (end.c == '%') {
                uint8_t c;
                do c = ReadLexChar();
                while (c != kCR && c != kLF);
            } else if (IsDelimiter(end.c)) {
                Advance(-1);
            }
        }
        SkipWhiteAfterToken();
        // A call that began on a comment returns the token after it.
        if (!(t.empty() && end.rejected && end.c == '%')) return t;
    }
}

std::string_view ReadTokenView(FileBuffer& fb, std::string& scratch) {
    const uint8_t* fi = fb.fi;
    const int32_t pos = fb.fpos;
    if (const int32_t length = PlainTokenLength(fi, fb.flen, pos); length > 0) {
        fb.fpos = AfterPlainToken(fi, fb.flen, pos, length);
        return {reinterpret_cast<const char*>(fi + pos), static_cast<size_t>(length)};
    }
    scratch = fb.ReadToken();
    return scratch;
}

bool PeekSimpleToken(const FileBuffer& fb, SimpleToken& token) {
    const uint8_t* fi = fb.fi;
    const int32_t flen = fb.flen;
    const int32_t pos = fb.fpos;
    if (pos < 0 || pos >= flen) return false;
    const uint8_t first = fi[pos];
    int32_t end = pos + 1;
    if (first != '[' && first != ']') {
        if (first != '/' && !(kPlainClasses[first] & kSimpleClass)) return false;
        while (end < flen && (kPlainClasses[fi[end]] & kSimpleClass)) ++end;
        if (end >= flen) return false;
        const uint8_t after = fi[end];
        if (!(kPlainClasses[after] & kWhiteClass) && after != '[' && after != ']' && after != '/') return false;
        if (end - pos == 6 && std::string_view(reinterpret_cast<const char*>(fi + pos), 6) == "stream") return false;
    }
    int32_t next = end;
    while (next < flen && (kPlainClasses[fi[next]] & kWhiteClass)) ++next;
    if (next == flen) next = flen + 1;
    token = {pos, end, next};
    return true;
}

bool PeekPlainToken(const FileBuffer& fb, SimpleToken& token) { return PlainTokenAt(fb.fi, fb.flen, fb.fpos, token); }

std::string FileBuffer::ReadRawWord() {
    std::string word;
    for (;;) {
        const uint8_t c = ReadLexChar();
        if (IsWhite(c) || c == '[' || c == '<') return word;
        word += static_cast<char>(c);
        if (fpos > flen) return word;
    }
}

void FileBuffer::StepBackToken() {
    // Every position at or past flen reads as the end marker, which the first loop skips anyway.
    if (fpos > flen) fpos = flen;
    if (fpos < 0) fpos = 0;
    const auto breaks = [this](int32_t p) {
        const uint8_t c = fi[p];
        return c == kLF || c == kCR || c == ' ';
    };
    while (fpos > 0 && breaks(fpos - 1)) --fpos;
    while (fpos > 0 && !breaks(fpos - 1)) --fpos;
    if (fpos > 0 && fi[fpos - 1] == ' ') --fpos;
}

int32_t FileBuffer::ReadIntToken() {
    const std::string t = ReadToken();
    size_t i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) negative = t[i++] == '-';
    if (i == t.size()) return 0;
    int64_t value = 0;
    for (; i < t.size(); ++i) {
        if (t[i] < '0' || t[i] > '9') return 0;
        value = value * 10 + (t[i] - '0');
        if (value > int64_t{INT32_MAX} + 1) return 0;
    }
    if (negative) value = -value;
    if (value > INT32_MAX) return 0;
    return static_cast<int32_t>(value);
}

// ---- content-stream operands ----

namespace {

// Reads the rest of a compound operand; knows whether the next character is escaped.
struct CompoundReader {
    FileBuffer& fb;
    std::string& out;
    int32_t backslashes = 0;  // backslashes directly before the next character

    bool More() const { return fb.fpos < fb.flen; }

    // Returns the next character and whether an odd number of backslashes stood before it.
    uint8_t Next(bool& escaped) {
        const uint8_t c = fb.ReadLexChar();
        escaped = backslashes % 2 == 1;
        backslashes = c == '\\' ? backslashes + 1 : 0;
        return c;
    }

    // After '<': only hex digits and the closing '>' are kept.
    void Hex() {
        while (More()) {
            bool escaped;
            const uint8_t c = Next(escaped);
            if (c == '>' && !escaped) {
                out += '>';
                return;
            }
            if (IsHexDigit(c)) out += static_cast<char>(c);
        }
    }

    // After '('; nested parentheses count only when countDepth (not inside arrays).
    void Literal(bool countDepth) {
        int64_t depth = 1;
        while (More()) {
            bool escaped;
            const uint8_t c = Next(escaped);
            AppendStringChar(out, c);
            if (escaped) continue;
            if (c == '(' && countDepth) ++depth;
            if (c == ')' && --depth == 0) return;
        }
    }

    // After '[': strings inside are taken whole so their brackets do not end the array.
    void Array() {
        while (More()) {
            bool escaped;
            const uint8_t c = Next(escaped);
            if (c == '<') {
                out += '<';
                Hex();
            } else if (c == '(') {
                out += '(';
                Literal(false);
            } else {
                AppendStringChar(out, c);
                if (c == ']' && !escaped) return;
            }
        }
    }
};

// Skips white space and comments (from '%' to the end of the line) in content.
void SkipContentWhiteAndComments(FileBuffer& fb) {
    while (fb.fpos < fb.flen) {
        const uint8_t c = fb.fi[fb.fpos];
        if (c == '%') {
            while (fb.fpos < fb.flen && fb.fi[fb.fpos] != kCR && fb.fi[fb.fpos] != kLF) ++fb.fpos;
        } else if (kPlainClasses[c] & kWhiteClass) {
            ++fb.fpos;
        } else {
            return;
        }
    }
}

}  // namespace

namespace {

// A character that the operand reader below appends without a second look (one look-up in the
// byte classes above, since every character of a content stream passes here).
bool ExtendsToken(uint8_t c) { return (kPlainClasses[c] & kContentRunClass) != 0; }

}  // namespace

std::string FileBuffer::ReadContentOperand() {
    std::string op;
    // A comment is a delimiter as in the file syntax: "re%note" is the operator "re".
    if (fpos < flen && fi[fpos] == '%') SkipContentWhiteAndComments(*this);
    while (fpos <= flen) {
        // A run of characters that only extend the token (the digits of a number, the letters of
        // an operator) is taken at once; the character after it goes through the rules below.
        if (fpos >= 0 && fpos < flen && ExtendsToken(fi[fpos])) {
            int32_t end = fpos + 1;
            while (end < flen && ExtendsToken(fi[end])) ++end;
            op.append(reinterpret_cast<const char*>(fi + fpos), static_cast<size_t>(end - fpos));
            fpos = end;
            continue;
        }
        const uint8_t c = ReadLexChar();
        if (fpos > flen || IsWhite(c)) break;
        // "<<" and ">>" of an inline dictionary are tokens of their own, as in the file syntax, so
        // that the names and strings between them are read one by one.
        const bool doubled = (c == '<' || c == '>') && fpos < flen && fi[fpos] == c;
        if (doubled) {
            if (op.empty()) {
                op.assign(2, static_cast<char>(c));
                Advance(1);
            } else {
                Advance(-1);
            }
            break;
        }
        if (op.empty() && (c == '(' || c == '<' || c == '[')) {
            op += static_cast<char>(c);
            CompoundReader reader{*this, op};
            if (c == '<') reader.Hex();
            if (c == '(') reader.Literal(true);
            if (c == '[') reader.Array();
            break;
        }
        if (c == '(' || c == '<' || c == '[' || c == '%' || (c == '/' && !op.empty())) {
            Advance(-1);
            break;
        }
        op += static_cast<char>(c);
    }
    SkipContentWhiteAndComments(*this);
    return op;
}

}  // namespace halvora
