// The stream reading shared by embedded encoding CMaps and ToUnicode maps.
#include "pdf/content/cmap_stream.h"

#include "model/document_state.h"
#include "pdf/file/filters/filter_chain.h"
#include "pdf/file/object_lookup.h"
#include "pdf/file/xref_table.h"

#include <algorithm>

namespace halvora {

namespace {

void ReadFilterObject(DocumentState& doc, const TDirEntry& e, std::vector<std::string>& filters) {
    for (std::string& name : ReferencedFilterNames(doc, e)) filters.push_back(std::move(name));
}

}  // namespace

// Names are appended to those info already holds, in the order found, because the filters are
// undone as a chain.
void ReadCMapStreamEntry(DocumentState& doc, const TDirEntry& e, TCMapStreamInfo& info) {
    const std::string& key = EntryToken(e, 0);
    if (key == "/Filter" && e.tokens.size() >= 2) {
        info.hasfilters = true;
        if (IsReferenceEntry(e)) {
            ReadFilterObject(doc, e, info.filters);
        } else {
            for (std::string& name : FilterNamesFromEntry(e.tokens)) info.filters.push_back(std::move(name));
        }
    } else if (key == "/Length") {
        // A length that cannot be resolved leaves lengthknown false, and ReadCMapStreamBytes then
        // returns nothing.
        if (const std::optional<int32_t> length = IntegerEntryValue(doc, e)) {
            info.length = *length;
            info.lengthknown = true;
        }
    }
}

std::optional<TCMapStreamData> ReadCMapStreamBytes(DocumentState& doc, TCMapStreamInfo& info) {
    FileBuffer& fb = doc.fb;
    if (!info.lengthknown || info.length < 0) return std::nullopt;
    if (fb.ReadToken() != "stream") return std::nullopt;
    TCMapStreamData out;
    // The declared length may run past the end of the file: with 500 declared and 120 bytes left,
    // 120 are read.
    const int64_t available = std::max<int64_t>(0, int64_t(fb.flen) - fb.GetLexPos());
    out.bytes.resize(static_cast<size_t>(std::min<int64_t>(info.length, available)));
    if (!out.bytes.empty()) fb.ReadLexBytes(out.bytes.data(), static_cast<int32_t>(out.bytes.size()));
    // An empty stream skips the filters and counts as a success with no bytes.
    if (!out.bytes.empty() && info.hasfilters) {
        const FilterChainResult r = ApplyStreamFilters(out.bytes, info.filters);
        info.filters.clear();
        // An unsupported filter is returned as a result carrying its name, so the caller can tell
        // it from a failed decode, which gives nothing.
        if (r.status == FilterChainStatus::Unsupported) {
            out.bytes.clear();
            out.unsupported = r.filter;
            return out;
        }
        if (r.status != FilterChainStatus::Decoded) return std::nullopt;
    }
    // ReadCMapStreamEntry appends, so names left here would join the next chain if info were
    // reused.
    info.filters.clear();
    return out;
}

}  // namespace halvora
