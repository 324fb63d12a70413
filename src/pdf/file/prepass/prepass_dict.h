// The pre-pass's dictionary parser: one entry per top-level key, each with the key and every
// token of its value (nested dictionaries and arrays included) and the positions of the entry.
#pragma once

#include "foundation/dyna_array.h"
#include "pdf/file/prepass/prepass_buffer.h"

#include <cstdint>
#include <string>
#include <vector>

namespace halvora {

struct TPrepassDictEntry {
    std::vector<std::string> tokens;  // the key first, then every token of the value
    int32_t keypos = 0;               // buffer position just before the key token
    int32_t valuepos = 0;             // buffer position just after the key token

    // Token n of the entry (0 is the key); the empty string past the end.
    const std::string& Token(size_t n) const;
    const std::string& Key() const { return Token(0); }
};

using PrepassDict = TDynaArray<TPrepassDictEntry>;

// Parses the dictionary at the position (at most two header tokens and one "obj" may come
// first) into dict, which is emptied first. False, with dict empty, when no "<<" is reached
// there; parsing ends at the closing ">>" or at the end of the block.
bool PrepassParseDict(PrepassBuffer& buffer, PrepassDict& dict);
void PrepassFreeDict(PrepassDict& dict);

// The first entry with the given key, or null.
const TPrepassDictEntry* FindPrepassEntry(const PrepassDict& dict, std::string_view key);

}  // namespace halvora
