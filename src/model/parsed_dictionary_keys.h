// A cheaper dictionary parse for readers that look at a few keys of many dictionaries (the page
// tree's nodes): the entries of the listed keys only, each with the tokens and positions that
// ParsedObjectStack::ParseDictionary gives it, the same error flag, and the lexer left where that
// parse leaves it. A dictionary of plain tokens alone is read without a token read each.
#pragma once

#include "model/parsed_object_stack.h"

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace halvora {

void ParseDictionaryKeeping(ParsedObjectStack& ps, FileBuffer& fb, std::span<const std::string_view> keys);

// One entry of KeptEntries: token 0 is the key, then every token of the value.
struct KeptEntry {
    std::span<const std::string_view> tokens;
    int32_t keypos = 0;    // position before the key token
    int32_t valuepos = 0;  // position after the key token
    int32_t endpos = 0;    // where the next entry's key (or the closing ">>") begins
};

// The same entries as ParseDictionaryKeeping, with tokens as views: a plain dictionary's point into
// the buffer, and no entry is made on the stack; any other dictionary is parsed onto the stack,
// whose entries the views then point into until it is freed or parses again. A reader of many
// dictionaries keeps one list for all, which then allocates nothing per dictionary.
class KeptEntries {
public:
    void Read(ParsedObjectStack& ps, FileBuffer& fb, std::span<const std::string_view> keys);
    std::span<const KeptEntry> entries() const { return entries_; }

    // Where an entry's tokens lie in tokens_ while the list is filled.
    struct Range {
        uint32_t first = 0;
        uint32_t count = 0;
        int32_t keypos = 0;
        int32_t valuepos = 0;
        int32_t endpos = 0;
    };

private:
    std::vector<std::string_view> tokens_;
    std::vector<Range> ranges_;
    std::vector<KeptEntry> entries_;
};

}  // namespace halvora
