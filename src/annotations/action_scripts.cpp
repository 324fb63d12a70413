// Action texts and their scripts.
#include "annotations/action_scripts.h"

#include "annotations/annotation_values.h"
#include "annotations/stream_bytes.h"
#include "foundation/utf.h"
#include "model/document_state.h"
#include "pdf/file/filters/filter_chain.h"
#include "pdf/file/object_lookup.h"
#include "pdf/file/pdf_string.h"

#include <optional>
#include <vector>

namespace halvora {

namespace {

// The lexer on a text for the lifetime of the view.
LexerRedirect TextView(FileBuffer& fb, std::string_view text) {
    return LexerRedirect(fb, reinterpret_cast<const uint8_t*>(text.data()),
                         static_cast<int32_t>(std::min<size_t>(text.size(), FileBuffer::kMaxLength)));
}

std::u16string BytesAsText(const std::vector<uint8_t>& bytes) {
    std::u16string out;
    out.reserve(bytes.size());
    for (const uint8_t b : bytes) out += static_cast<char16_t>(b);
    return out;
}

}  // namespace

std::string EntryBytes(const TDirEntry& e) { return JoinedTokens(e, "\r\n"); }

std::string ResolveEntryText(DocumentState& doc, const TDirEntry& e) {
    if (!IsReferenceEntry(e)) return EntryBytes(e);
    const std::optional<int32_t> at = ObjectPosition(doc, e.tokens[1], e.tokens[2]);
    if (!at) return EntryBytes(e);
    ParsedObjectStack ps;
    const std::vector<TDirEntry> entries = ParseDictionaryEntriesAt(ps, doc.fb, *at);
    std::string out = e.tokens[0] + " <<\r";
    for (const TDirEntry& inner : entries) {
        for (const std::string& t : inner.tokens) out += "\r" + t;
    }
    out += "\r>>\r";
    return out;
}

std::u16string ScriptOfAction(DocumentState& doc, std::string_view actiontext) {
    std::optional<TDirEntry> js;
    {
        const LexerRedirect view = TextView(doc.fb, actiontext);
        ParsedObjectStack ps;
        for (TDirEntry& e : ParseDictionaryEntries(ps, doc.fb)) {
            if (!e.tokens.empty() && e.tokens[0] == "/JS") {
                js = std::move(e);
                break;
            }
        }
    }
    return js ? ReadScriptValue(doc, *js) : std::u16string();
}

std::u16string ReadScriptValue(DocumentState& doc, const TDirEntry& js) {
    if (js.tokens.size() < 2) return {};
    if (!IsReferenceEntry(js)) {
        const std::string& v = js.tokens[1];
        return !v.empty() && (v[0] == '(' || v[0] == '<') ? InterPretString(v) : std::u16string();
    }
    FileBuffer& fb = doc.fb;
    const std::optional<int32_t> at = ObjectPosition(doc, js.tokens[1], js.tokens[2]);
    if (!at) return {};
    const int32_t saved = fb.GetLexPos();
    fb.SetLexPos(*at);
    // A string stored as an object of its own.
    ParsedObjectStack ps;
    std::vector<std::string> filters;
    std::optional<int32_t> length;
    bool isstring = false;
    std::u16string text;
    {
        const int32_t start = fb.GetLexPos();
        const std::string first = fb.ReadToken();
        if (!first.empty() && (first[0] == '(' || (first[0] == '<' && first != "<<"))) {
            isstring = true;
            text = InterPretString(first);
        }
        fb.SetLexPos(start);
    }
    if (!isstring) {
        for (const TDirEntry& e : ParseDictionaryEntries(ps, fb)) {
            if (e.tokens.empty()) continue;
            if (e.tokens[0] == "/Filter") {
                filters = EntryFilterNames(doc, e);
            } else if (e.tokens[0] == "/Length") {
                length = IntegerEntryValue(doc, e);
            }
        }
        if (length && fb.ReadToken() == "stream") {
            std::vector<uint8_t> bytes = TakeStreamBytes(fb, *length);
            const FilterChainResult r = ApplyStreamFilters(bytes, filters);
            if (r.status == FilterChainStatus::Unsupported) {
                doc.services().progress.status(UnsupportedFilterLine(doc.translation.LanguageMessage(10), r.filter));
            } else if (r.status == FilterChainStatus::Decoded) {
                text = BytesAsText(bytes);
            }
        }
    }
    fb.SetLexPos(saved);
    return text;
}

}  // namespace halvora
