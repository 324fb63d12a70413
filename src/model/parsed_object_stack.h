// The parsed-object stack: a dictionary or array parsed from the lexer position into a flat
// list of entries, one per top-level key, each with the raw tokens of its value and the file
// positions of the entry, its value and its end. Nested dictionaries and arrays stay inside their
// entry as plain tokens. A reader that must parse another object while walking these entries
// uses a second ParsedObjectStack.
#pragma once

#include "foundation/dyna_array.h"
#include "model/file_buffer.h"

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

// Parses the dictionary at the lexer (after an object header or not) into a fresh entry list,
// hands each entry to visit and frees the list. The lexer stands after the dictionary; the error
// flag is left to the caller.
template <class Visit>
void VisitDictionaryEntries(ParsedObjectStack& ps, FileBuffer& fb, Visit&& visit) {
    ps.FreeParsedObject();
    ps.ParseDictionary(fb);
    for (const TDirEntry& e : ps.dirs) visit(e);
    ps.FreeParsedObject();
}

// The same for the dictionary at pos, with the lexer position kept.
template <class Visit>
void VisitDictionaryEntriesAt(ParsedObjectStack& ps, FileBuffer& fb, int32_t pos, Visit&& visit) {
    const int32_t saved = fb.GetLexPos();
    fb.SetLexPos(pos);
    VisitDictionaryEntries(ps, fb, visit);
    fb.SetLexPos(saved);
}

// The entries of the dictionary at the lexer as a list the caller may keep while it parses again.
// The stack is left empty with its error flag as it was (a damaged dictionary only yields fewer
// entries); the lexer stands after the dictionary.
std::vector<TDirEntry> ParseDictionaryEntries(ParsedObjectStack& ps, FileBuffer& fb);
// The same for the dictionary at pos, with the lexer position kept.
std::vector<TDirEntry> ParseDictionaryEntriesAt(ParsedObjectStack& ps, FileBuffer& fb, int32_t pos);

}  // namespace halvora
