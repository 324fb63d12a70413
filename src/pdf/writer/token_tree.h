// A value of a parsed dictionary entry (its flat token list) read as a tree: dictionaries,
// arrays, references (n g R) and single tokens. The page writer walks /Resources this way, so a
// resource entry of any form (a reference, an array, an inline dictionary) stays whole.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace halvora {

class FileBuffer;

struct TokenNode {
    enum class Kind { Token, Reference, Array, Dictionary };
    Kind kind = Kind::Token;
    std::vector<std::string> tokens;  // Token: one; Reference: n, g, "R"
    std::vector<TokenNode> items;     // Array: values; Dictionary: key, value, key, value...
};

// Nesting deeper than this is kept as flat tokens.
inline constexpr int kMaxTokenTreeDepth = 64;

// Reads tokens[from..] as one value; from moves past it. An unclosed dictionary or array ends
// with the tokens.
TokenNode ParseTokenValue(const std::vector<std::string>& tokens, size_t& from);

// The value as tokens joined by single blanks.
void AppendTokenText(const TokenNode& node, std::string& out);

// The object number of a reference node, -1 for anything else or a number that does not parse.
int32_t ReferenceNumber(const TokenNode& node);
// The generation of a reference node, -1 likewise.
int32_t ReferenceGeneration(const TokenNode& node);

// The tokens of the one value that starts at pos of the lexer's buffer (a token, a reference
// n g R, or a whole dictionary or array); the lexer's position is restored. Reading stops at
// "stream", "endobj" and the end of the buffer.
std::vector<std::string> ValueTokensAt(FileBuffer& lexer, int32_t pos);

// Every token of a text, as the lexer reads it.
std::vector<std::string> TextTokens(const std::string& text);

}  // namespace halvora
