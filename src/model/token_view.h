// A token read without building a string, for readers that compare many tokens and keep few (the
// page tree's walk, object headers): a plain token is a view of the buffer's own bytes.
#pragma once

#include "model/file_buffer.h"
#include "model/token_bytes.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace halvora {

// The next token exactly as ReadToken gives it, with the lexer left where ReadToken leaves it. The
// view points into the buffer for a plain token and into scratch for any other, so it holds until
// the buffer is pointed elsewhere or scratch is used again.
std::string_view ReadTokenView(FileBuffer& fb, std::string& scratch);

// A simple token: a name, number or keyword of plain characters, or a bracket, that ends inside
// the buffer at white space, a bracket or the next name. Strings, comments, dictionaries, a ')'
// and "stream" are never simple: those take ReadToken's rules.
struct SimpleToken {
    int32_t begin = 0;
    int32_t end = 0;
    int32_t next = 0;  // where ReadToken would leave the lexer after it
};

// The simple token at the lexer position, without moving the lexer; false when the token there is
// not simple. Readers that pass over many tokens they do not keep use it to move on at once.
bool PeekSimpleToken(const FileBuffer& fb, SimpleToken& token);

// The same for a plain token, which a reader that walks a whole dictionary without ReadToken takes
// as well: a simple token, "<<", ">>", or a name, number or keyword that ends at '(', '<' or '>'.
// Comments, strings, a ')' and a backslash still take ReadToken's rules.
bool PeekPlainToken(const FileBuffer& fb, SimpleToken& token);

// PeekPlainToken on the buffer's bytes and length as values, for loops that read many tokens and
// keep them in registers.
inline bool PlainTokenAt(const uint8_t* fi, int32_t flen, int32_t pos, SimpleToken& token) {
    using namespace token_bytes;
    if (pos < 0 || pos >= flen) return false;
    const uint8_t first = fi[pos];
    int32_t end = pos + 1;
    if (first == '<' || first == '>') {
        if (pos + 1 >= flen || fi[pos + 1] != first) return false;
        end = pos + 2;
        // ReadToken runs "<<" on into a character that does not end a token, and into a comment.
        if (first == '<' && (end >= flen || !(kPlainClasses[fi[end]] & kEndClass) || fi[end] == '%')) return false;
    } else if (first != '[' && first != ']') {
        if (first != '/' && !(kPlainClasses[first] & kSimpleClass)) return false;
        while (end < flen && (kPlainClasses[fi[end]] & kSimpleClass)) ++end;
        if (end >= flen) return false;
        const uint8_t after = fi[end];
        if (!(kPlainClasses[after] & kEndClass) || after == '%') return false;
        if (end - pos == 6 && std::string_view(reinterpret_cast<const char*>(fi + pos), 6) == "stream") return false;
    }
    int32_t next = end;
    while (next < flen && (kPlainClasses[fi[next]] & kWhiteClass)) ++next;
    if (next == flen) next = flen + 1;
    token = {pos, end, next};
    return true;
}

}  // namespace halvora
