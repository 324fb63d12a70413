// The pre-pass dictionary parser.
#include "pdf/file/prepass/prepass_dict.h"

namespace halvora {

namespace {

// The next token that is not empty, and where it starts; empty only at the end of the block.
std::string NextToken(PrepassBuffer& buffer, int32_t* start = nullptr) {
    for (;;) {
        if (start) *start = buffer.PrepassGetPos();
        std::string token = buffer.PrepassReadToken();
        if (!token.empty() || buffer.AtEnd()) return token;
    }
}

// Moves past an optional object header to the opening "<<"; false when another token comes.
bool ReachOpening(PrepassBuffer& buffer) {
    int headerTokens = 0;
    bool objSeen = false;
    for (;;) {
        const std::string token = NextToken(buffer);
        if (token == "<<") return true;
        if (token.empty()) return false;
        if (token == "obj" && !objSeen) {
            objSeen = true;
        } else if (token != "obj" && !objSeen && headerTokens < 2) {
            ++headerTokens;
        } else {
            return false;
        }
    }
}

}  // namespace

const std::string& TPrepassDictEntry::Token(size_t n) const {
    static const std::string kEmpty;
    return n < tokens.size() ? tokens[n] : kEmpty;
}

bool PrepassParseDict(PrepassBuffer& buffer, PrepassDict& dict) {
    PrepassFreeDict(dict);
    if (!ReachOpening(buffer)) return false;
    int depth = 0;
    int brackets = 0;
    TPrepassDictEntry* current = nullptr;
    for (;;) {
        int32_t before = 0;
        const std::string token = NextToken(buffer, &before);
        if (token.empty()) break;
        if (token == ">>" && depth == 0) break;
        const bool startsEntry =
            current == nullptr ||
            (depth == 0 && brackets < 1 && token[0] == '/' && current->tokens.size() >= 2);
        if (startsEntry) {
            current = dict.Add();
            current->keypos = before;
            current->valuepos = buffer.PrepassGetPos();
        }
        if (token == "<<") ++depth;
        else if (token == ">>") --depth;
        else if (token == "[") ++brackets;
        else if (token == "]") --brackets;
        current->tokens.push_back(token);
    }
    return true;
}

void PrepassFreeDict(PrepassDict& dict) { dict.Clear(); }

const TPrepassDictEntry* FindPrepassEntry(const PrepassDict& dict, std::string_view key) {
    for (const auto& entry : dict) {
        if (entry.Key() == key) return &entry;
    }
    return nullptr;
}

}  // namespace halvora
