// The page labels of merged files gathered into one number tree for the merged catalog: each
// page keeps the label it had in its own file, so merging (and inserting pages, which merges)
// does not lose them.
#pragma once

#include "document/merge/merge_input.h"

#include <cstdint>
#include <string>

namespace halvora {

struct MergedLabels {
    std::string nums;      // "/Nums" items as written: page index, label dictionary
    bool labelled = false; // some input had labels; without any, the merged file has none either

    // The catalog's "/PageLabels << /Nums [ ... ] >>" entry, empty when no input had labels.
    std::string CatalogEntry() const;
};

// Adds the labels of the input's pages, which start at page `first` (0-based) of the merged file.
// Pages of a file without labels, or before its first labelled range, are numbered as that file
// numbered them: decimal from its first page. The lexer position is kept.
void ReadMergeLabels(MergeInput& in, int32_t first, MergedLabels& labels);

}  // namespace halvora
