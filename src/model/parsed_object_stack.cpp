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

// Reads up to and past the "<<" of the dictionary at the lexer, passing over an object header
// ("12 0 obj") in front of it; false when no dictionary stands there ("null" is no error).
bool OpenDictionary(ParsedObjectStack& ps, FileBuffer& fb, std::string& scratch) {
    std::string_view t = ReadTokenView(fb, scratch);
    if (t == "null") return false;
    if (t != "<<" && t != "obj") {
        t = ReadTokenView(fb, scratch);
        if (t != "<<" && t != "obj") t = ReadTokenView(fb, scratch);
    }
    if (t == "obj") t = ReadTokenView(fb, scratch);
    if (t != "<<") {
        ps.er = true;
        return false;
    }
    return true;
}

// The entries of a dictionary body from the lexer up to its closing ">>": a new entry begins at a
// top-level key once the entry before has a value. With all false only the entries whose key is in
// keys are made, with the positions the full parse gives them. Tokens are read as views: only the
// kept ones become strings.
void ParseDictionaryBody(ParsedObjectStack& ps, FileBuffer& fb, std::span<const std::string_view> keys, bool all) {
    TDynaArray<TDirEntry>& dirs = ps.dirs;
    const size_t firstNew = dirs.count;
    std::string scratch;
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
        std::string_view t = ReadTokenView(fb, scratch);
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
                if (haveEntry && keepCurrent) dirs[current].endpos = p;
                keepCurrent = KeepsValue(t, keys, all);
                // A key and a short value: most entries need no second block.
                if (keepCurrent) current = StartEntry(dirs, p, fb.fpos, all ? kEntryTokens : kKeptEntryTokens);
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
            if (keepCurrent) {
                dirs[current].tokens.emplace_back(t);
                dirs[current].endpos = fb.fpos;
            }
            ++currentTokens;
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
                previousNearParenthesis = false;
            }
        }
    }

    if (dirs.count > firstNew) {
        dirs.GetObject(dirs.count - 1);
        // The last entry ends at the ">>"; an entry followed by one left out ends at that one's key.
        if (closed && keepCurrent) ps.adir->endpos = closePos;
    }
}

// The body of a dictionary whose tokens are all plain (names, numbers, keywords, brackets, nested
// dictionaries) from pos on, split into the entries of ParseDictionaryBody without a token read
// each: most page and page-tree dictionaries are such. Fills tokens and entries with the kept
// entries (views into the buffer) and after with where the lexer stands after the dictionary.
// False at the first token that takes ReadToken's rules (a string, a comment, the buffer's end).
bool ScanPlainDictionaryBody(const FileBuffer& fb, int32_t pos, std::span<const std::string_view> keys,
                             std::vector<std::string_view>& tokens, std::vector<KeptEntries::Range>& entries,
                             int32_t& after) {
    const uint8_t* const fi = fb.fi;
    const int32_t flen = fb.flen;
    const char* const bytes = reinterpret_cast<const char*>(fi);
    int64_t arrayDepth = 0;
    int64_t dictDepth = 0;
    bool haveEntry = false;
    bool keep = false;  // the current entry is kept: the last of entries
    size_t currentTokens = 0;
    bool firstToken = true;
    SimpleToken s;
    while (PlainTokenAt(fi, flen, pos, s)) {
        const int32_t p = pos;
        pos = s.next;
        const auto size = static_cast<size_t>(s.end - s.begin);
        const char c = bytes[p];
        if (size == 1 && c == '[') ++arrayDepth;
        if (size == 1 && c == ']') --arrayDepth;
        if (size == 2 && c == '<') ++dictDepth;
        if (size == 2 && c == '>') {
            if (--dictDepth < 0) {
                if (keep) entries.back().endpos = p;
                after = s.next;
                return true;
            }
        } else if (dictDepth == 0 && (firstToken || ((!haveEntry || currentTokens >= 2) && c == '/' && arrayDepth <= 0))) {
            if (keep) entries.back().endpos = p;
            keep = KeepsValue(std::string_view(bytes + p, size), keys, false);
            if (keep) entries.push_back({static_cast<uint32_t>(tokens.size()), 0, p, s.next, 0});
            currentTokens = 0;
            haveEntry = true;
        }
        firstToken = false;
        if (keep) {
            tokens.emplace_back(bytes + p, size);
            ++entries.back().count;
        }
        ++currentTokens;
    }
    return false;
}

}  // namespace

void ParsedObjectStack::ParseDictionary(FileBuffer& fb) {
    std::string scratch;
    if (OpenDictionary(*this, fb, scratch)) ParseDictionaryBody(*this, fb, {}, true);
}

void ParseDictionaryKeeping(ParsedObjectStack& ps, FileBuffer& fb, std::span<const std::string_view> keys) {
    std::string scratch;
    if (!OpenDictionary(ps, fb, scratch)) return;
    std::vector<std::string_view> tokens;
    std::vector<KeptEntries::Range> ranges;
    int32_t after = 0;
    if (!ScanPlainDictionaryBody(fb, fb.fpos, keys, tokens, ranges, after)) {
        ParseDictionaryBody(ps, fb, keys, false);
        return;
    }
    TDynaArray<TDirEntry>& dirs = ps.dirs;
    for (const KeptEntries::Range& r : ranges) {
        TDirEntry* entry = dirs.Add();
        const auto first = tokens.begin() + r.first;
        entry->tokens.assign(first, first + r.count);
        entry->keypos = r.keypos;
        entry->valuepos = r.valuepos;
        entry->endpos = r.endpos;
    }
    fb.fpos = after;
}

void KeptEntries::Read(ParsedObjectStack& ps, FileBuffer& fb, std::span<const std::string_view> keys) {
    tokens_.clear();
    ranges_.clear();
    entries_.clear();
    std::string scratch;
    if (!OpenDictionary(ps, fb, scratch)) return;
    int32_t after = 0;
    if (ScanPlainDictionaryBody(fb, fb.fpos, keys, tokens_, ranges_, after)) {
        fb.fpos = after;
    } else {
        tokens_.clear();
        ranges_.clear();
        const uint32_t first = ps.dirs.count;
        ParseDictionaryBody(ps, fb, keys, false);
        for (uint32_t i = first; i < ps.dirs.count; ++i) {
            const TDirEntry& e = ps.dirs[i];
            ranges_.push_back({static_cast<uint32_t>(tokens_.size()), static_cast<uint32_t>(e.tokens.size()), e.keypos,
                               e.valuepos, e.endpos});
            tokens_.insert(tokens_.end(), e.tokens.begin(), e.tokens.end());
        }
    }
    // The token list is complete: the entries' views into it hold from here on.
    const std::span<const std::string_view> all(tokens_);
    for (const Range& r : ranges_) entries_.push_back({all.subspan(r.first, r.count), r.keypos, r.valuepos, r.endpos});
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
