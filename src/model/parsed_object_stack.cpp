// Parsing of one dictionary or array from the lexer position into flat entries: a new entry
// begins at each top-level key, nested objects stay in their entry as plain tokens.
#include "model/parsed_object_stack.h"

#include "model/parsed_dictionary_keys.h"
#include "model/token_view.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>

namespace halvora {

namespace {

bool BeginsWith(std::string_view s, char c) { return !s.empty() && s[0] == c; }

// Token tests without a string comparison: the walk below makes several for every token.
bool IsChar(std::string_view s, char c) { return s.size() == 1 && s[0] == c; }
bool IsPair(std::string_view s, char c) { return s.size() == 2 && s[0] == c && s[1] == c; }

// Whether a token ends in ')' or in ')' and one character more: a '>' token after it is then a
// closing ">>" that the string before it has broken up.
bool EndsNearParenthesis(std::string_view t) {
    const size_t n = t.size();
    return (n >= 1 && t[n - 1] == ')') || (n >= 2 && t[n - 2] == ')');
}

constexpr size_t kEntryTokens = 4;
// The few entries a selective parse keeps are the boxes and lists it was asked for ("/MediaBox [
// 0 0 612 792 ]"): room for them at once saves growing each one twice.
constexpr size_t kKeptEntryTokens = 8;
// Entries of a dictionary are few; the default step of a hundred would be a block of kilobytes for
// each of the many dictionaries read one at a time (an annotation each, tens of thousands of them).
constexpr uint32_t kEntryStep = 16;

// Appends an entry whose key begins at p and whose value begins at after; returns its index.
size_t StartEntry(TDynaArray<TDirEntry>& dirs, int32_t p, int32_t after, size_t tokens) {
    TDirEntry* entry = dirs.Add();
    entry->tokens.reserve(tokens);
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
bool KeepsValue(std::string_view token, std::span<const std::string_view> keys, bool all) {
    return all || std::find(keys.begin(), keys.end(), token) != keys.end();
}

// The dictionary parse; with all false only the entries whose key is in keys keep their values.
// Tokens are read as views: only the kept ones become strings.
void ParseDictionaryInto(ParsedObjectStack& ps, FileBuffer& fb, std::span<const std::string_view> keys, bool all) {
    TDynaArray<TDirEntry>& dirs = ps.dirs;
    const size_t firstNew = dirs.count;
    std::string scratch;
    std::string_view t = ReadTokenView(fb, scratch);
    if (t == "null") return;
    // Skip an object header ("12 0 obj") in front of the dictionary.
    if (t != "<<" && t != "obj") {
        t = ReadTokenView(fb, scratch);
        if (t != "<<" && t != "obj") t = ReadTokenView(fb, scratch);
    }
    if (t == "obj") t = ReadTokenView(fb, scratch);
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
    bool previousNearParenthesis = false;  // of the token before, "<<" at first
    while (fb.fpos <= fb.flen) {
        const int32_t p = fb.fpos;
        t = ReadTokenView(fb, scratch);
        if (previousNearParenthesis && BeginsWith(t, '>')) t = ">>";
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
                keepCurrent = KeepsValue(t, keys, all);
                // A key and a short value: most entries need no second block. An entry left out
                // holds its key alone.
                current = StartEntry(dirs, p, fb.fpos, all ? kEntryTokens : keepCurrent ? kKeptEntryTokens : 1);
                currentTokens = 0;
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
            if (keepCurrent || currentTokens == 0) dirs[current].tokens.emplace_back(t);
            ++currentTokens;
            dirs[current].endpos = fb.fpos;
        }
        previousNearParenthesis = EndsNearParenthesis(t);
        if (haveEntry && !keepCurrent) {
            // The value of an entry left out: its simple tokens are passed over without reading
            // each, up to the first one that may start the next entry.
            SimpleToken s;
            while (PeekSimpleToken(fb, s)) {
                const char c = static_cast<char>(fb.fi[s.begin]);
                if (c == '/' && dictDepth == 0 && arrayDepth <= 0 && currentTokens >= 2) break;
                if (c == '[') ++arrayDepth;
                if (c == ']') --arrayDepth;
                ++currentTokens;
                fb.fpos = s.next;
                dirs[current].endpos = s.next;
                previousNearParenthesis = false;
            }
        }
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
            current = StartEntry(dirs, p, fb.fpos, kEntryTokens);
            haveEntry = true;
        }
        dirs[current].tokens.push_back(std::move(t));
    }
}

}  // namespace halvora
