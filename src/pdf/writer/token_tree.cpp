// Token lists read as value trees.
#include "pdf/writer/token_tree.h"

#include "model/file_buffer.h"
#include "pdf/file/xref_table.h"

namespace halvora {

namespace {

// Converts between PDF text, flat token lists and value trees. The lexer side collects tokens,
// either a whole text or the one value at a position; the parser turns such a list into nested
// nodes by recursion between ParseAt and ParseItems, which share one index that moves forward. The
// writing side walks a tree back into text.
bool IsInteger(const std::string& t) {
    int32_t v = 0;
    return TokenToInt(t, v) && v >= 0;
}

TokenNode ParseAt(const std::vector<std::string>& tokens, size_t& i, int depth);

// Expects i just past the opening token. ParseAt takes at least one token per call, so the loop
// ends even without a closing token; a closer of the other type becomes a plain item.
void ParseItems(const std::vector<std::string>& tokens, size_t& i, int depth, const char* close, TokenNode& node) {
    while (i < tokens.size()) {
        if (tokens[i] == close) {
            ++i;
            return;
        }
        node.items.push_back(ParseAt(tokens, i, depth + 1));
    }
}

TokenNode ParseAt(const std::vector<std::string>& tokens, size_t& i, int depth) {
    TokenNode node;
    const std::string& t = tokens[i];
    // The limit bounds the recursion; at depth 64 an opening bracket falls through and is stored
    // as a single token.
    if (depth < kMaxTokenTreeDepth && (t == "<<" || t == "[")) {
        const bool dict = t == "<<";
        node.kind = dict ? TokenNode::Kind::Dictionary : TokenNode::Kind::Array;
        ++i;
        ParseItems(tokens, i, depth, dict ? ">>" : "]", node);
        return node;
    }
    // Looking two tokens ahead tells a reference from plain numbers: in "[ 1 2 3 0 R ]" the 1 and
    // 2 stay tokens and "3 0 R" becomes one node. This also keeps keys and values alternating in a
    // dictionary.
    if (i + 2 < tokens.size() && tokens[i + 2] == "R" && IsInteger(t) && IsInteger(tokens[i + 1])) {
        node.kind = TokenNode::Kind::Reference;
        node.tokens.assign(tokens.begin() + static_cast<std::ptrdiff_t>(i), tokens.begin() + static_cast<std::ptrdiff_t>(i) + 3);
        i += 3;
        return node;
    }
    node.tokens.push_back(t);
    ++i;
    return node;
}

void Append(std::string& out, const std::string& token) {
    if (!out.empty()) out += ' ';
    out += token;
}

}  // namespace

TokenNode ParseTokenValue(const std::vector<std::string>& tokens, size_t& from) {
    // The result is a Token node with an empty token list, so callers must check the list before
    // reading its first element.
    if (from >= tokens.size()) return {};
    return ParseAt(tokens, from, 0);
}

void AppendTokenText(const TokenNode& node, std::string& out) {
    switch (node.kind) {
        case TokenNode::Kind::Token:
        case TokenNode::Kind::Reference:
            for (const std::string& t : node.tokens) Append(out, t);
            return;
        case TokenNode::Kind::Array:
            Append(out, "[");
            for (const TokenNode& item : node.items) AppendTokenText(item, out);
            Append(out, "]");
            return;
        case TokenNode::Kind::Dictionary:
            Append(out, "<<");
            for (const TokenNode& item : node.items) AppendTokenText(item, out);
            Append(out, ">>");
            return;
    }
}

int32_t ReferenceNumber(const TokenNode& node) {
    if (node.kind != TokenNode::Kind::Reference) return -1;
    int32_t v = 0;
    // Index 0 exists because ParseAt gives a reference node three tokens.
    return TokenToInt(node.tokens[0], v) ? v : -1;
}

int32_t ReferenceGeneration(const TokenNode& node) {
    if (node.kind != TokenNode::Kind::Reference) return -1;
    int32_t v = 0;
    return TokenToInt(node.tokens[1], v) ? v : -1;
}

std::vector<std::string> ValueTokensAt(FileBuffer& lexer, int32_t pos) {
    std::vector<std::string> tokens;
    if (pos < 0 || pos >= lexer.flen) return tokens;
    const int32_t saved = lexer.GetLexPos();
    lexer.SetLexPos(pos);
    int depth = 0;
    while (lexer.GetLexPos() < lexer.flen) {
        const int32_t before = lexer.GetLexPos();
        std::string t = lexer.ReadToken();
        if (lexer.GetLexPos() <= before || t.empty() || t == "stream" || t == "endobj") break;
        if (t == "<<" || t == "[") ++depth;
        if (t == ">>" || t == "]") --depth;
        tokens.push_back(std::move(t));
        // A plain token leaves depth at 0 and ends the value at once; "<< /A [ 1 ] >>" goes 1, 2,
        // 1, 0 and ends at the last token.
        if (depth <= 0) break;
    }
    // A number may begin a reference "n g R".
    if (tokens.size() == 1 && IsInteger(tokens[0])) {
        // If these two tokens do not complete a reference they are dropped, and the restored
        // position undoes the reading.
        const std::string g = lexer.ReadToken();
        const std::string r = lexer.ReadToken();
        if (IsInteger(g) && r == "R") {
            tokens.push_back(g);
            tokens.push_back(r);
        }
    }
    lexer.SetLexPos(saved);
    return tokens;
}

std::vector<std::string> TextTokens(const std::string& text) {
    std::vector<std::string> tokens;
    FileBuffer lexer;
    lexer.Point(reinterpret_cast<const uint8_t*>(text.data()), static_cast<int32_t>(text.size()));
    while (lexer.GetLexPos() < lexer.flen) {
        const int32_t before = lexer.GetLexPos();
        std::string t = lexer.ReadToken();
        // Without progress the loop would not end; an empty token that did move the position is
        // just skipped.
        if (lexer.GetLexPos() <= before) break;
        if (!t.empty()) tokens.push_back(std::move(t));
    }
    return tokens;
}

}  // namespace halvora
