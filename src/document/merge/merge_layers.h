// The optional-content settings of merged files gathered into one for the merged catalog: every
// input's groups, and one default configuration that shows, hides, orders and locks each group as
// its own file's default configuration did (a merged file would otherwise show hidden layers).
#pragma once

#include "document/merge/merge_input.h"

#include <string>

namespace halvora {

struct MergedLayers {
    // Array items as they are written, references renumbered for the merged file.
    std::string ocgs, off, order, rbgroups, locked, as;

    bool Any() const { return !ocgs.empty(); }
    // The catalog's "/OCProperties << ... >>" entry.
    std::string CatalogEntry() const;
};

// Adds the /OCProperties of the input's catalog; the input's objects must be numbered for the
// merged file. The lexer position is kept.
void ReadMergeLayers(MergeInput& in, MergedLayers& layers);

}  // namespace halvora
