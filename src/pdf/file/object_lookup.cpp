// Token access and position-keeping object look-ups for the document-structure readers.
#include "pdf/file/object_lookup.h"

#include "model/document_state.h"
#include "pdf/file/filters/filter_chain.h"
#include "pdf/file/page_tree.h"
#include "pdf/file/xref_table.h"

namespace halvora {

// Turns the tokens of a parsed dictionary entry into positions, integers and filter names,
// following a reference where the entry holds one. The look-ups move the lexer in the shared file
// buffer, so each ObjectPosition notes where they stop and then puts the lexer back. The functions
// that read the object's content jump to that position and restore the lexer a second time. A
// caller can therefore use them in the middle of its own parsing.
const std::string& EntryToken(const TDirEntry& e, size_t n) {
    static const std::string empty;
    return n < e.tokens.size() ? e.tokens[n] : empty;
}

bool IsReferenceEntry(const TDirEntry& e) { return e.tokens.size() >= 4 && e.tokens[3] == "R"; }

std::optional<int32_t> ObjectPosition(DocumentState& doc, const std::string& objtoken, const std::string& gentoken) {
    FileBuffer& fb = doc.fb;
    const int32_t saved = fb.GetLexPos();
    std::optional<int32_t> position;
    // A successful look-up leaves the lexer just after the object's header, and that place is the
    // result.
    if (FindReferencedObject(doc, objtoken, gentoken)) position = fb.GetLexPos();
    fb.SetLexPos(saved);
    return position;
}

std::optional<int32_t> ObjectPosition(DocumentState& doc, int32_t obj, int32_t gen) {
    // Object numbers below 1 never name an object (and must not reach the look-up's
    // move-to-position form).
    if (obj < 1) return std::nullopt;
    FileBuffer& fb = doc.fb;
    const int32_t saved = fb.GetLexPos();
    std::optional<int32_t> position;
    if (findobjstart(doc, obj, gen)) position = fb.GetLexPos();
    fb.SetLexPos(saved);
    return position;
}

std::optional<int32_t> EntryValuePosition(DocumentState& doc, const TDirEntry& e) {
    if (IsReferenceEntry(e)) return ObjectPosition(doc, e.tokens[1], e.tokens[2]);
    return e.valuepos;
}

std::optional<int32_t> IntegerEntryValue(DocumentState& doc, const TDirEntry& e) {
    int32_t value = 0;
    if (IsReferenceEntry(e)) {
        const std::optional<int32_t> pos = ObjectPosition(doc, e.tokens[1], e.tokens[2]);
        if (!pos) return std::nullopt;
        FileBuffer& fb = doc.fb;
        const int32_t saved = fb.GetLexPos();
        fb.SetLexPos(*pos);
        std::string token = fb.ReadToken();
        fb.SetLexPos(saved);
        // "7559endobj": a number written against the keyword that ends its object.
        const size_t digits = token.find_first_not_of("0123456789");
        // "7559endobj" gives digits = 4 and is cut to "7559". With digits > 0, a bare "endobj" is
        // not cut to an empty token.
        if (digits != std::string::npos && digits > 0 && token.compare(digits, std::string::npos, "endobj") == 0) {
            token.erase(digits);
        }
        return TokenToInt(token, value) ? std::optional<int32_t>(value) : std::nullopt;
    }
    // Exactly two tokens means the key and one value, so an array or any longer value gives
    // nothing.
    if (e.tokens.size() == 2 && TokenToInt(e.tokens[1], value)) return value;
    return std::nullopt;
}

std::vector<std::string> ReferencedFilterNames(DocumentState& doc, const TDirEntry& e) {
    // Tokens 1 and 2 are read below without a test for "R".
    if (e.tokens.size() < 3) return {};
    const auto pos = ObjectPosition(doc, e.tokens[1], e.tokens[2]);
    if (!pos) return {};
    FileBuffer& fb = doc.fb;
    const int32_t saved = fb.GetLexPos();
    fb.SetLexPos(*pos);
    std::vector<std::string> tokens;
    // The limits end the loop when "endobj" is missing; when present, it is kept as the last
    // token.
    while (tokens.size() < 101 && fb.GetLexPos() < fb.flen) {
        tokens.push_back(fb.ReadToken());
        if (tokens.back() == "endobj") break;
    }
    fb.SetLexPos(saved);
    return FilterNamesFromObject(tokens);
}

std::vector<std::string> EntryFilterNames(DocumentState& doc, const TDirEntry& e) {
    return IsReferenceEntry(e) ? ReferencedFilterNames(doc, e) : FilterNamesFromEntry(e.tokens);
}

}  // namespace halvora
