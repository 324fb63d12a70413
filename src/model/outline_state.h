// The document outline (bookmarks) as the opening read it: the bookmark tree, and the outline
// item objects that were read, which the writer leaves out when it writes a new outline.
#pragma once

#include "foundation/dyna_array.h"
#include "model/outline_tree.h"

#include <cstdint>

namespace halvora {

struct TOldOut {
    int32_t obj = 0, gen = 0;
};

struct OutlineState {
    OutlineState() = default;
    OutlineState(const OutlineState&) = delete;
    OutlineState& operator=(const OutlineState&) = delete;

    TOldOut* aoldout = nullptr;
    TDynaArray<TOldOut> oldouts{&aoldout};
    // The nodes of the bookmark tree view.
    BookmarkTree bookmarks;
};

}  // namespace halvora
