// The pre-pass lexer: tokens, raw words and integers read from the current pre-pass block.
#include "pdf/file/prepass/prepass_buffer.h"

#include <charconv>

namespace halvora {

namespace {

bool EndsRegularToken(int c) {
    switch (c) {
        case '%': case '(': case ')': case '/': case '<': case '>': case '[': case ']': return true;
        default: return PrepassBuffer::IsWhite(c);
    }
}

}  // namespace

bool ParsePrepassInt(std::string_view token, int32_t& value) {
    if (token.empty()) return false;
    size_t start = 0;
    if (token[0] == '+') start = 1;  // from_chars takes "-" but not "+"
    if (start == token.size()) return false;
    const char* first = token.data() + start;
    const char* last = token.data() + token.size();
    int32_t v = 0;
    const auto result = std::from_chars(first, last, v);
    if (result.ec != std::errc() || result.ptr != last) return false;
    if (start == 1 && token.size() > 1 && token[1] == '-') return false;
    value = v;
    return true;
}

void PrepassBuffer::SkipWhite() {
    while (pos_ < length_ && IsWhite(data_[pos_])) ++pos_;
}

void PrepassBuffer::SkipComment() {
    while (pos_ < length_ && data_[pos_] != '\r' && data_[pos_] != '\n') ++pos_;
}

// After "stream": blanks, then one end of line (CR LF, LF or CR).
void PrepassBuffer::SkipStreamLineEnd() {
    while (pos_ < length_ && data_[pos_] == ' ') ++pos_;
    if (pos_ < length_ && data_[pos_] == '\r') {
        ++pos_;
        if (pos_ < length_ && data_[pos_] == '\n') ++pos_;
    } else if (pos_ < length_ && data_[pos_] == '\n') {
        ++pos_;
    }
}

// A literal string as written, outer parentheses and escapes included; a NUL byte is taken as
// "\000" so that the token stays printable text.
void PrepassBuffer::ReadLiteralInto(std::string& token) {
    token += static_cast<char>(data_[pos_++]);
    int depth = 1;
    while (pos_ < length_) {
        const uint8_t c = data_[pos_++];
        if (c == '\\') {
            if (pos_ >= length_) {
                token += '\\';
                break;
            }
            const uint8_t e = data_[pos_++];
            if (e == 0) {
                token += "\\000";
            } else {
                token += '\\';
                token += static_cast<char>(e);
            }
            continue;
        }
        if (c == 0) {
            token += "\\000";
            continue;
        }
        token += static_cast<char>(c);
        if (c == '(') ++depth;
        if (c == ')' && --depth == 0) break;
    }
}

// A hexadecimal string after its "<": white space is dropped, the closing ">" is kept.
void PrepassBuffer::ReadHexInto(std::string& token) {
    while (pos_ < length_) {
        const uint8_t c = data_[pos_++];
        if (IsWhite(c)) continue;
        token += static_cast<char>(c);
        if (c == '>') break;
    }
}

std::string PrepassBuffer::ReadTokenWithRules(bool comments) {
    std::string token;
    for (;;) {
        const int c = Peek();
        if (c == kEndMarker) return token;
        if (IsWhite(c)) {
            SkipWhite();
            return token;
        }
        if (comments && c == '%') {
            SkipComment();
            SkipWhite();
            continue;
        }
        break;
    }
    const int first = Peek();
    switch (first) {
        case '(':
            ReadLiteralInto(token);
            SkipWhite();
            return token;
        case '<':
            ++pos_;
            token = "<";
            if (Peek() == '<') {
                ++pos_;
                token = "<<";
            } else {
                ReadHexInto(token);
            }
            SkipWhite();
            return token;
        case '[':
        case ']':
            ++pos_;
            token = static_cast<char>(first);
            SkipWhite();
            return token;
        case ')':
            ++pos_;  // a stray ")" ends an empty token and is consumed
            SkipWhite();
            return token;
        case '>':
            ++pos_;
            token = ">";
            if (Peek() == '>') {
                ++pos_;
                token = ">>";
                SkipWhite();
                return token;
            }
            break;  // a lone ">" runs on as a regular token (">stream")
        case '/':
            ++pos_;
            token = "/";
            break;
        default:
            break;
    }
    for (int c = Peek(); c != kEndMarker; c = Peek()) {
        if (EndsRegularToken(c) && !(c == '%' && !comments)) break;
        token += static_cast<char>(c);
        ++pos_;
    }
    if (token == "stream" || token == ">stream") {
        SkipStreamLineEnd();
        return token;
    }
    const int end = Peek();
    if (end == '%' && comments) {
        SkipComment();
    } else if (end == ')') {
        ++pos_;
    }
    SkipWhite();
    return token;
}

std::string PrepassBuffer::PrepassReadToken() { return ReadTokenWithRules(true); }

std::string PrepassBuffer::PrepassReadTokenText() { return ReadTokenWithRules(false); }

std::string PrepassBuffer::PrepassReadRawWord() {
    std::string word;
    while (pos_ < length_) {
        const uint8_t c = data_[pos_++];
        if (IsWhite(c) || c == '[' || c == '<') break;
        word += static_cast<char>(c);
    }
    return word;
}

int32_t PrepassBuffer::PrepassReadInt() {
    int32_t value = 0;
    return ParsePrepassInt(PrepassReadToken(), value) ? value : 0;
}

}  // namespace halvora
