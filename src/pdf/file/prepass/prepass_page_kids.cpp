// Page-tree children written in place: a /Kids array may hold a page dictionary itself instead
// of a reference to it. The reader finds pages by their object numbers, so each such dictionary
// becomes an object of its own after the others and its parent's array refers to it.
#include "pdf/file/prepass/prepass_steps.h"

#include <set>
#include <string>
#include <utility>
#include <vector>

namespace halvora {

namespace {

// A tree this large is hostile; the walk ends there and what it has done stands.
constexpr size_t kMaxNodes = 1'000'000;

struct Token {
    std::string text;
    int32_t start = 0;
};

struct Span {
    int32_t start = 0, end = 0;
};

// The tokens of an object copy up to "stream" or its end, with their positions.
std::vector<Token> Tokens(PrepassBuffer& b, std::vector<uint8_t>& data) {
    std::vector<Token> tokens;
    PrepassBlockScope scope(b, data);
    while (!b.AtEnd()) {
        const int32_t start = b.PrepassGetPos();
        std::string t = b.PrepassReadToken();
        if (t.empty()) continue;
        if (t == "stream") break;
        tokens.push_back({std::move(t), start});
    }
    return tokens;
}

// The object number a reference "n g R" names at tokens i .. i + 2; 0 when there is none.
int32_t ReferenceAt(const std::vector<Token>& t, size_t i) {
    int32_t n = 0, g = 0;
    if (i + 2 >= t.size() || t[i + 2].text != "R") return 0;
    if (!ParsePrepassInt(t[i].text, n) || !ParsePrepassInt(t[i + 1].text, g) || n < 1) return 0;
    return n;
}

// The value of key in the object's outermost dictionary: the index of its first token, or
// t.size() when the key is not there.
size_t ValueOf(const std::vector<Token>& t, std::string_view key) {
    int depth = 0;
    for (size_t i = 0; i < t.size(); ++i) {
        if (t[i].text == "<<" || t[i].text == "[") ++depth;
        if (t[i].text == ">>" || t[i].text == "]") --depth;
        if (depth == 1 && t[i].text == key) return i + 1;
    }
    return t.size();
}

// The index of the token that closes the dictionary or array opened at i; t.size() when none.
size_t Closing(const std::vector<Token>& t, size_t i) {
    int depth = 0;
    for (size_t k = i; k < t.size(); ++k) {
        if (t[k].text == "<<" || t[k].text == "[") ++depth;
        if ((t[k].text == ">>" || t[k].text == "]") && --depth == 0) return k;
    }
    return t.size();
}

// A new object after the others holding the bytes; its number, or 0 when the table is full.
int32_t AddObject(PrepassState& st, const uint8_t* bytes, size_t size) {
    const int32_t number = st.count();
    if (!st.GrowTable(int64_t{number} + 1)) return 0;
    TPrepassObj& obj = st.objs[static_cast<size_t>(number)];
    const std::string head = std::to_string(number) + " 0 obj\r";
    static constexpr char kTail[] = "\rendobj\r";
    obj.data.assign(head.begin(), head.end());
    obj.data.insert(obj.data.end(), bytes, bytes + size);
    obj.data.insert(obj.data.end(), kTail, kTail + sizeof(kTail) - 1);
    obj.kind = 1;
    obj.inuse = true;
    return number;
}

// Gives the children of node written in place objects of their own; returns every child's number.
std::vector<int32_t> Children(PrepassState& st, int32_t node) {
    std::vector<uint8_t> data = st.objs[static_cast<size_t>(node)].data;
    const std::vector<Token> t = Tokens(st.buffer, data);
    const size_t kids = ValueOf(t, "/Kids");
    if (kids >= t.size() || t[kids].text != "[") return {};
    const size_t close = Closing(t, kids);
    std::vector<int32_t> children;
    std::vector<std::pair<Span, int32_t>> inPlace;  // the dictionary's bytes and its new number
    for (size_t i = kids + 1; i < close; ++i) {
        if (const int32_t n = ReferenceAt(t, i); n > 0) {
            children.push_back(n);
            i += 2;
        } else if (t[i].text == "<<") {
            const size_t end = Closing(t, i);
            if (end >= close) break;
            // The lexer passes white space after ">>": the dictionary ends with the two bytes.
            const Span extent{t[i].start, t[end].start + 2};
            const int32_t added =
                AddObject(st, data.data() + extent.start, static_cast<size_t>(extent.end - extent.start));
            if (added == 0) break;
            children.push_back(added);
            inPlace.emplace_back(extent, added);
            i = end;
        }
    }
    if (inPlace.empty()) return children;
    // Replaced from the last so the earlier positions stay valid.
    for (auto it = inPlace.rbegin(); it != inPlace.rend(); ++it) {
        const std::string ref = std::to_string(it->second) + " 0 R";
        data.erase(data.begin() + it->first.start, data.begin() + it->first.end);
        data.insert(data.begin() + it->first.start, ref.begin(), ref.end());
    }
    st.objs[static_cast<size_t>(node)].data = std::move(data);
    return children;
}

bool HasCopy(const PrepassState& st, int32_t n) {
    return n > 0 && n < st.count() && st.objs[static_cast<size_t>(n)].inuse &&
           !st.objs[static_cast<size_t>(n)].data.empty();
}

}  // namespace

void AddPageKidsWrittenInPlace(PrepassState& st) {
    if (!st.rootFound || !HasCopy(st, st.rootNum)) return;
    std::vector<uint8_t> root = st.objs[static_cast<size_t>(st.rootNum)].data;
    const std::vector<Token> t = Tokens(st.buffer, root);
    const size_t pages = ValueOf(t, "/Pages");
    std::vector<int32_t> work;
    if (const int32_t n = pages < t.size() ? ReferenceAt(t, pages) : 0; n > 0) work.push_back(n);
    std::set<int32_t> seen;
    while (!work.empty() && seen.size() < kMaxNodes) {
        const int32_t node = work.back();
        work.pop_back();
        if (!HasCopy(st, node) || !seen.insert(node).second) continue;
        for (const int32_t child : Children(st, node)) work.push_back(child);
    }
}

}  // namespace halvora
