// The page labels of a save that leaves pages out (a part, or pages deleted) or puts them in
// another order. The loaded catalog's /PageLabels number tree is replaced by a direct dictionary
// of its own, so that each written page keeps the label it had (a later part's first page is not
// labelled as the document's first, a moved page takes its label along).
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace halvora {

class DocumentState;

// One range of the tree: from page `first` (0-based) on, labels of style /S (empty: none) with the
// prefix token /P (as written, empty: none), numbered from `start`.
struct PageLabelRange {
    int32_t first = 0;
    std::string style;
    std::string prefix;
    int32_t start = 1;
};

struct LoadedPageLabels {
    std::vector<PageLabelRange> ranges;  // ascending `first`
    std::set<int32_t> objects;           // the tree's own objects (nodes and label dictionaries)
    int32_t entrypos = -1;               // the catalog's /PageLabels entry: key to the end of its value
    int32_t entrylen = 0;
};

// The /PageLabels tree of the loaded catalog; no ranges when there is none or it cannot be read.
LoadedPageLabels ReadPageLabels(DocumentState& doc);

// For each page record, in the page list's order, its 0-based place in the page tree the document
// was read from (pages are matched by object). Where that tree cannot be read as the opening read
// it, each record's own place.
std::vector<int32_t> LoadedPlacesOfPages(DocumentState& doc);

// The catalog entry of the written pages, given in their new order by their 0-based places in the
// loaded document, each labelled as before: " /PageLabels << /Nums [ ... ] >> ". A page of no
// loaded place (-1) is labelled with its new page number.
std::string KeptPageLabelsEntry(const LoadedPageLabels& labels, const std::vector<int32_t>& places);

}  // namespace halvora
