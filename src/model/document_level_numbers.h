// The numbers one save gives the document-level objects it writes anew: the metadata stream,
// the names dictionary with its two name trees, and the outline root. The numbering pass sets
// them; the writing pass and the copy of loaded objects read them.
#pragma once

#include <cstdint>

namespace halvora {

struct DocumentLevelSaveNumbers {
    int32_t metadataobj = 0, metadatagen = 0;
    int32_t namesobj = 0, namesgen = 0;
    int32_t newembsettedobj = 0, newembsettedgen = 0;
    int32_t newjavasettedobj = 0, newjavasettedgen = 0;
    int32_t outobj = 0, outgen = 0;
    // The names dictionary is written (always, with its two trees, when the catalog names pages).
    bool nameswritten = false;
};

}  // namespace halvora
