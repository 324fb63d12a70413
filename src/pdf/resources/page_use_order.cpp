// Moving the page uses read late to where an opening that read every page would have put them.
#include "pdf/resources/page_use_order.h"

#include "model/document_state.h"

#include <algorithm>

namespace halvora {

namespace {

template <class List, class UsesOf>
std::vector<uint32_t> UseCounts(const List& records, UsesOf usesof) {
    std::vector<uint32_t> counts;
    counts.reserve(records.count);
    for (const auto& r : records) counts.push_back(usesof(r).count);
    return counts;
}

// Where the uses from `old` on belong: after the last of the first `old` uses whose page is from
// 0 to firstpage - 1; `old` itself when they are there already.
template <class PageOf>
uint32_t PlaceOfNewUses(uint32_t old, int32_t firstpage, PageOf pageof) {
    for (uint32_t k = old; k-- > 0;) {
        const int32_t page = pageof(k);
        if (page >= 0 && page < firstpage) return k + 1;
    }
    // No earlier use of those pages: the uses stay where they are.
    return old;
}

template <class Uses>
void Rotate(Uses& uses, uint32_t place, uint32_t old) {
    if (place < old && old <= uses.count) std::rotate(uses.begin() + place, uses.begin() + old, uses.end());
}

template <class List, class UsesOf>
void PlaceNewNamedUses(List& records, const std::vector<uint32_t>& counts, int32_t firstpage, UsesOf usesof) {
    const size_t n = std::min<size_t>(records.count, counts.size());
    for (size_t i = 0; i < n; ++i) {
        auto& uses = usesof(records[i]);
        const uint32_t old = counts[i];
        if (uses.count <= old) continue;
        Rotate(uses, PlaceOfNewUses(old, firstpage, [&](uint32_t k) { return uses[k].page; }), old);
    }
}

}  // namespace

PageUseCounts::PageUseCounts(const DocumentState& doc)
    : fonts_(UseCounts(doc.fontrecords.fonts, [](const TPDFFont& f) -> const auto& { return f.respages; })),
      pictures_(UseCounts(doc.pictures.bilder, [](const TBild& b) -> const auto& { return b.picpages; })),
      gstates_(UseCounts(doc.GStates, [](const TGStateRec& g) -> const auto& { return g.pages; })),
      colours_(UseCounts(doc.colour.colors, [](const TTColor& c) -> const auto& { return c.pages; })),
      properties_(UseCounts(doc.properties, [](const TProperty& p) -> const auto& { return p.pages; })) {}

void PageUseCounts::PlaceNewUses(DocumentState& doc, int32_t firstpage) const {
    TDynaArray<TPDFFont>& fonts = doc.fontrecords.fonts;
    const size_t n = std::min<size_t>(fonts.count, fonts_.size());
    for (size_t i = 0; i < n; ++i) {
        TPDFFont& f = fonts[i];
        const uint32_t old = fonts_[i];
        // A font's pages and names pair up; a record whose lists do not is left as it is.
        if (f.respages.count <= old || f.resnames.count != f.respages.count) continue;
        const uint32_t place = PlaceOfNewUses(old, firstpage, [&](uint32_t k) { return f.respages[k]; });
        Rotate(f.respages, place, old);
        Rotate(f.resnames, place, old);
    }
    PlaceNewNamedUses(doc.pictures.bilder, pictures_, firstpage, [](TBild& b) -> auto& { return b.picpages; });
    PlaceNewNamedUses(doc.GStates, gstates_, firstpage, [](TGStateRec& g) -> auto& { return g.pages; });
    PlaceNewNamedUses(doc.colour.colors, colours_, firstpage, [](TTColor& c) -> auto& { return c.pages; });
    PlaceNewNamedUses(doc.properties, properties_, firstpage, [](TProperty& p) -> auto& { return p.pages; });
}

}  // namespace halvora
