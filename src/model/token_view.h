// A token read without building a string, for readers that compare many tokens and keep few (the
// page tree's walk, object headers): a plain token is a view of the buffer's own bytes.
#pragma once

#include "model/file_buffer.h"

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

}  // namespace halvora
