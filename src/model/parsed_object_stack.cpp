// Parsing of one dictionary or array from the lexer position into flat entries: a new entry
// begins at each top-level key, nested objects stay in their entry as plain tokens.
#include "model/parsed_object_stack.h"

#include "model/parsed_dictionary_keys.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string>

namespace halvora {

namespace {

bool BeginsWith(const std::string& s, char c) { return !s.empty() && s[0] == c; }

// Token tests without a string comparison: the walk below makes several for every token.
bool IsChar(const std::string& s, char c) { return s.size() == 1 && s[0] == c; }
bool IsPair(const std::string& s, char c) { return s.size() == 2 && s[0] == c && s[1] == c; }

// A ')' at the end of the previous token followed by a '>' means a closing ">>" that the string
// before it has broken up.
bool BrokenDictionaryEnd(const std::string& previous, const std::string& t) {
    const size_t n = previous.size();
    const bool parenthesis = (n >= 1 && previous[n - 1] == ')') || (n >= 2 && previous[n - 2] == ')');
    return parenthesis && BeginsWith(t, '>');
}

constexpr size_t kEntryTokens = 4;
// Entries of a dictionary are few; the default step of a hundred would be a block of kilobytes for
// each of the many dictionaries read one at a time (an annotation each, tens of thousands of them).
constexpr uint32_t kEntryStep = 16;

// Appends an entry whose key begins at p and whose value begins at after; returns its index.
size_t StartEntry(TDynaArray<TDirEntry>& dirs, int32_t p, int32_t after) {
    TDirEntry* entry = dirs.Add();
    // A key and a short value: most entries need no second block.
    entry->tokens.reserve(kEntryTokens);
    entry->keypos = p;
    entry->valuepos = after;
    return dirs.count - 1;
}

}  // namespace

const std::string& ParsedObjectStack::Token(size_t n) const {
    static const std::string empty;
    return adir && n < adir->tokens.size() ? adir->tokens[n] : empty;
}

void ParsedObjectStack::FreeParsedObject() { dirs.Clear(); }

std::vector<TDirEntry> ParseDictionaryEntries(ParsedObjectStack& ps, FileBuffer& fb) {
    const bool er = ps.er;
    ps.FreeParsedObject();
    ps.dirs.buffersize = kEntryStep;
    ps.ParseDictionary(fb);
    // The entries are moved out: the stack's own are freed next.
    std::vector<TDirEntry> entries(std::make_move_iterator(ps.dirs.begin()), std::make_move_iterator(ps.dirs.end()));
    ps.FreeParsedObject();
    ps.er = er;
    return entries;
}

std::vector<TDirEntry> ParseDictionaryEntriesAt(ParsedObjectStack& ps, FileBuffer& fb, int32_t pos) {
    const int32_t saved = fb.GetLexPos();
    fb.SetLexPos(pos);
    std::vector<TDirEntry> entries = ParseDictionaryEntries(ps, fb);
    fb.SetLexPos(saved);
    return entries;
}

namespace {

// Whether an entry that begins with token keeps the tokens of its value.
bool KeepsValue(const std::string& token, std::span<const std::string_view> keys, bool all) {
    return all || std::find(keys.begin(), keys.end(), token) != keys.end();
}

// The dictionary parse; with all false only the entries whose key is in keys keep their values.
void ParseDictionaryInto(ParsedObjectStack& ps, FileBuffer& fb, std::span<const std::string_view> keys, bool all) {
    TDynaArray<TDirEntry>& dirs = ps.dirs;
    const size_t firstNew = dirs.count;
    std::string t = fb.ReadToken();
    if (t == "null") return;
    // Skip an object header ("12 0 obj") in front of the dictionary.
    if (t != "<<" && t != "obj") {
        t = fb.ReadToken();
        if (t != "<<" && t != "obj") t = fb.ReadToken();
    }
    if (t == "obj") t = fb.ReadToken();
    if (t != "<<") {
        ps.er = true;
        return;
    }

    int64_t arrayDepth = 0;
    int64_t dictDepth = 0;
    bool haveEntry = false;
    size_t current = 0;
    size_t currentTokens = 0;  // of the current entry, kept or not
    bool keepCurrent = true;
    bool firstToken = true;
    bool closed = false;
    int32_t closePos = 0;
    std::string previous = t;
    while (fb.fpos <= fb.flen) {
        const int32_t p = fb.fpos;
        t = fb.ReadToken();
        if (BrokenDictionaryEnd(previous, t)) t = ">>";
        const bool closes = IsPair(t, '>');
        if (IsChar(t, '[')) ++arrayDepth;
        if (IsChar(t, ']')) --arrayDepth;
        if (IsPair(t, '<')) ++dictDepth;
        if (closes) --dictDepth;
        const bool closing = dictDepth < 0;

        if (!closes && dictDepth == 0) {
            const bool isKey = BeginsWith(t, '/') && arrayDepth <= 0;
            // Without an entry yet (the first tokens were a nested object) a key still starts one.
            const bool starts = firstToken || (haveEntry ? currentTokens >= 2 && isKey : isKey);
            if (starts) {
                if (haveEntry) dirs[current].endpos = p;
                current = StartEntry(dirs, p, fb.fpos);
                currentTokens = 0;
                keepCurrent = KeepsValue(t, keys, all);
                haveEntry = true;
            }
        }
        firstToken = false;
        if (closing) {
            closed = true;
            closePos = p;
            break;
        }
        if (haveEntry) {
            // An entry left out keeps its key, so that readers still see which key it was.
            if (keepCurrent || currentTokens == 0) dirs[current].tokens.push_back(t);
            ++currentTokens;
            dirs[current].endpos = fb.fpos;
        }
        previous = std::move(t);
    }

    if (dirs.count > firstNew) {
        dirs.GetObject(dirs.count - 1);
        if (closed) ps.adir->endpos = closePos;
    }
}

}  // namespace

void ParsedObjectStack::ParseDictionary(FileBuffer& fb) { ParseDictionaryInto(*this, fb, {}, true); }

void ParseDictionaryKeeping(ParsedObjectStack& ps, FileBuffer& fb, std::span<const std::string_view> keys) {
    ParseDictionaryInto(ps, fb, keys, false);
}

void ParsedObjectStack::ParseArray(FileBuffer& fb) {
    if (fb.ReadToken() != "[") {
        er = true;
        return;
    }
    int64_t depth = 0;
    bool haveEntry = false;
    size_t current = 0;
    while (fb.fpos <= fb.flen) {
        const int32_t p = fb.fpos;
        std::string t = fb.ReadToken();
        if (t == "[") ++depth;
        if (t == "]") --depth;
        if (depth < 0) break;
        const bool starts =
            !haveEntry || (dirs[current].tokens.size() >= 2 && BeginsWith(t, '/') && depth <= 0);
        if (starts) {
            current = StartEntry(dirs, p, fb.fpos);
            haveEntry = true;
        }
        dirs[current].tokens.push_back(std::move(t));
    }
}

}  // namespace halvora
