// The page labels of a save that leaves pages out (a part, or pages deleted). The loaded catalog's
// /PageLabels number tree is replaced by a direct dictionary of its own, so that each kept page
// keeps the label it had (a later part's first page is not labelled as the document's first).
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

// The catalog entry of the pages whose flag is set, each labelled as before:
// " /PageLabels << /Nums [ ... ] >> ".
std::string KeptPageLabelsEntry(const LoadedPageLabels& labels, const std::vector<bool>& keep);

}  // namespace halvora
