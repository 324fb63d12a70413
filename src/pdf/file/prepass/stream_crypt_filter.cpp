// Finding and removing a stream's own /Crypt filter in an object copy.
#include "pdf/file/prepass/stream_crypt_filter.h"

#include <cstddef>
#include <vector>

namespace halvora {
namespace {

struct Token {
    std::string text;
    int32_t start = 0;
    int32_t end = 0;  // after the token and the white space that follows it
};

// The tokens of the copy up to (not including) "stream"; empty when the copy has no stream.
std::vector<Token> DictionaryTokens(PrepassBuffer& b) {
    std::vector<Token> tokens;
    b.PrepassSetPos(0);
    while (!b.AtEnd()) {
        const int32_t start = b.PrepassGetPos();
        std::string text = b.PrepassReadTokenText();
        if (text.empty()) continue;
        if (text == "stream" || text == ">stream") {
            b.PrepassSetPos(0);
            return tokens;
        }
        if (text == "endobj") break;
        tokens.push_back({std::move(text), start, b.PrepassGetPos()});
    }
    b.PrepassSetPos(0);
    return {};
}

bool Opens(const std::string& t) { return t == "<<" || t == "["; }
bool Closes(const std::string& t) { return t == ">>" || t == "]"; }

bool IsInteger(const std::string& t) {
    int32_t v = 0;
    return ParsePrepassInt(t, v);
}

// The index after the value that starts at token i: a dictionary or array with everything
// nested in it, a reference "n g R", or one token.
size_t ValueEnd(const std::vector<Token>& t, size_t i) {
    if (i >= t.size()) return t.size();
    if (Opens(t[i].text)) {
        int depth = 0;
        for (size_t k = i; k < t.size(); ++k) {
            if (Opens(t[k].text)) ++depth;
            if (Closes(t[k].text) && --depth == 0) return k + 1;
        }
        return t.size();
    }
    if (i + 2 < t.size() && IsInteger(t[i].text) && IsInteger(t[i + 1].text) && t[i + 2].text == "R") return i + 3;
    return i + 1;
}

// The /Name of the parameter dictionary spanning tokens [first, last); "/Identity" when none.
std::string ParameterName(const std::vector<Token>& t, size_t first, size_t last) {
    int depth = 0;
    for (size_t k = first; k < last; ++k) {
        if (Opens(t[k].text)) ++depth;
        if (Closes(t[k].text)) --depth;
        if (depth == 1 && t[k].text == "/Name" && k + 1 < last && t[k + 1].text.starts_with('/')) return t[k + 1].text;
    }
    return "/Identity";
}

// The index of the key of the top-level dictionary entry named key; t.size() when absent.
size_t FindKey(const std::vector<Token>& t, const std::string& key) {
    int depth = 0;
    for (size_t k = 0; k < t.size(); ++k) {
        if (Opens(t[k].text)) ++depth;
        if (Closes(t[k].text)) --depth;
        if (depth == 1 && t[k].text == key) return k;
    }
    return t.size();
}

}  // namespace

StreamCryptFilter TakeOutCryptFilter(PrepassBuffer& buffer, CopyRewrite& rewrite) {
    StreamCryptFilter result;
    const std::vector<Token> t = DictionaryTokens(buffer);
    const size_t filterKey = FindKey(t, "/Filter");
    if (filterKey + 1 >= t.size()) return result;
    const size_t value = filterKey + 1;
    const size_t filterEnd = ValueEnd(t, value);
    const bool single = t[value].text == "/Crypt";
    const bool first = t[value].text == "[" && value + 1 < t.size() && t[value + 1].text == "/Crypt";
    if (!single && !first) return result;
    result.present = true;
    result.name = "/Identity";

    // /Crypt alone: the whole entry goes; else only its name leaves the array.
    const bool wholeEntry = single || (value + 2 < t.size() && t[value + 2].text == "]");
    if (wholeEntry) {
        rewrite.Replace(t[filterKey].start, t[filterEnd - 1].end, " ");
    } else {
        rewrite.Replace(t[value + 1].start, t[value + 1].end, "");
    }

    const size_t parmsKey = FindKey(t, "/DecodeParms");
    if (parmsKey + 1 >= t.size()) return result;
    const size_t parms = parmsKey + 1;
    const size_t parmsEnd = ValueEnd(t, parms);
    if (t[parms].text == "<<") {
        // One dictionary: the parameters of the first filter, /Crypt.
        result.name = ParameterName(t, parms, parmsEnd);
        rewrite.Replace(t[parmsKey].start, t[parmsEnd - 1].end, " ");
    } else if (t[parms].text == "[" && parms + 1 < parmsEnd) {
        const size_t element = parms + 1;
        const size_t elementEnd = ValueEnd(t, element);
        if (t[element].text == "<<") result.name = ParameterName(t, element, elementEnd);
        if (wholeEntry) {
            rewrite.Replace(t[parmsKey].start, t[parmsEnd - 1].end, " ");
        } else if (!Closes(t[element].text)) {
            rewrite.Replace(t[element].start, t[elementEnd - 1].end, "");
        }
    }
    return result;
}

}  // namespace halvora
