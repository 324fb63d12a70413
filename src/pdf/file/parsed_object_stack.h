// The parsed-object stack: a dictionary or array parsed from the lexer position into a flat
// list of entries, one per top-level key, each with the raw tokens of its value and the file
// positions of the entry, its value and its end. Nested dictionaries and arrays stay inside their
// entry as plain tokens. A reader that must parse another object while walking these entries
// uses a second ParsedObjectStack.
#pragma once

#include "foundation/dyna_array.h"
#include "pdf/file/file_buffer.h"

#include <cstdint>
#include <string>
#include <vector>

namespace halvora {

struct TDirEntry {
    std::vector<std::string> tokens;  // token 0 is the key, then every token of the value
    int32_t endpos = 0;               // where the next entry's key (or the closing ">>") begins
    int32_t keypos = 0;               // position before the key token
    int32_t valuepos = 0;             // position after the key token
};

class ParsedObjectStack {
public:
    ParsedObjectStack() : dirs(&adir) {}
    ParsedObjectStack(const ParsedObjectStack&) = delete;
    ParsedObjectStack& operator=(const ParsedObjectStack&) = delete;

    void ParseDictionary(FileBuffer& fb);
    void ParseArray(FileBuffer& fb);
    void FreeParsedObject();

    // Token access on the current entry; the empty string past the end.
    size_t TokenCount() const { return adir ? adir->tokens.size() : 0; }
    const std::string& Token(size_t n) const;

    TDirEntry* adir = nullptr;
    TDynaArray<TDirEntry> dirs;
    bool er = false;  // parse-error flag: set by the parses, cleared by the readers
};

}  // namespace halvora
