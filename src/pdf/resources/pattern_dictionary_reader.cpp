// The keys of a pattern dictionary and the pattern's content stream.
#include "pdf/resources/pattern_dictionary_reader.h"

#include "model/document_state.h"
#include "pdf/file/filters/filter_chain.h"
#include "pdf/file/object_lookup.h"
#include "pdf/file/xref_table.h"
#include "pdf/resources/resource_entry_values.h"

#include <algorithm>
#include <span>

namespace halvora {

namespace {

bool IsArrayWithTokens(const TDirEntry& e, size_t tokens) {
    return e.tokens.size() >= tokens && e.tokens[1] == "[";
}

void ReadStep(const TDirEntry& e, float& step) {
    if (e.tokens.size() != 2) return;
    if (!TokenToReal(e.tokens[1], step)) step = 1.0f;
}

void ReadMatrix(const TDirEntry& e, TPatternRec& p) {
    if (!IsArrayWithTokens(e, 9)) return;
    TMatrixx m{};
    p.matrix = ReadEntryNumbers(e, 2, m) == m.size() ? m : kIdentityMatrix;
}

void ReadFilterNames(DocumentState& doc, const TDirEntry& e, TPatternRec& p) {
    p.filterssetted = true;
    p.filters = EntryFilterNames(doc, e);
}

void ReadBox(const TDirEntry& e, TPatternRec& p) {
    if (IsArrayWithTokens(e, 7)) ReadEntryNumbers(e, 2, p.bbox);
}

void ReadResourcesPosition(DocumentState& doc, const TDirEntry& e, TPatternRec& p) {
    const auto pos = EntryValuePosition(doc, e);
    if (!pos) return;
    p.frespos = *pos;
    p.fressetted = true;
}

void VisitPatternEntry(DocumentState& doc, const TDirEntry& e, TPatternRec& p) {
    const std::string& key = EntryToken(e, 0);
    if (e.tokens.size() < 2) return;
    if (key == "/PatternType") {
        if (e.tokens.size() == 2) TokenToInt(e.tokens[1], p.patterntype);
    } else if (key == "/Shading") {
        p.shading.pos = EntryValuePosition(doc, e).value_or(0);
        p.hasshading = true;
    } else if (key == "/PaintType") {
        if (e.tokens.size() == 2) TokenToInt(e.tokens[1], p.painttype);
    } else if (key == "/TilingType") {
        if (e.tokens.size() == 2) TokenToInt(e.tokens[1], p.tilingtype);
    } else if (key == "/XStep") {
        ReadStep(e, p.xstep);
    } else if (key == "/YStep") {
        ReadStep(e, p.ystep);
    } else if (key == "/Length") {
        if (const std::optional<int32_t> length = IntegerEntryValue(doc, e)) p.len = *length;
    } else if (key == "/Matrix") {
        ReadMatrix(e, p);
    } else if (key == "/Filter") {
        if (!p.filterssetted) ReadFilterNames(doc, e, p);
    } else if (key == "/BBox") {
        ReadBox(e, p);
    } else if (key == "/Resources") {
        ReadResourcesPosition(doc, e, p);
    }
}

// The content behind the dictionary just parsed (the lexer stands behind ">>"): len bytes, at
// most what the file holds, decoded by the filters.
void ReadContent(DocumentState& doc, TPatternRec& p) {
    FileBuffer& fb = doc.fb;
    if (fb.ReadToken() != "stream" || p.len < 0) return;
    const int64_t available = std::max<int64_t>(0, int64_t{fb.flen} - fb.GetLexPos());
    std::vector<uint8_t> data(static_cast<size_t>(std::min<int64_t>(p.len, available)));
    if (!data.empty()) fb.ReadLexBytes(data.data(), static_cast<int32_t>(data.size()));
    if (p.len > 0 && p.filterssetted) {
        const FilterChainResult r = ApplyStreamFilters(data, p.filters);
        if (r.status == FilterChainStatus::Unsupported) {
            doc.services().progress.status(UnsupportedFilterLine(doc.translation.LanguageMessage(10), r.filter));
            return;
        }
        if (r.status != FilterChainStatus::Decoded) return;
    }
    p.formpoi = std::move(data);
    p.formlen = static_cast<int32_t>(p.formpoi.size());
}

}  // namespace

void ReadPatternDictionary(DocumentState& doc, TPatternRec& p) {
    doc.fb.SetLexPos(p.pos);
    VisitDictionaryEntries(doc.parse, doc.fb, [&](const TDirEntry& e) { VisitPatternEntry(doc, e, p); });
    ReadContent(doc, p);
    p.filters.clear();
}

}  // namespace halvora
