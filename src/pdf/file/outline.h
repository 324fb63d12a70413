// The document outline (bookmarks) as the opening reads it: the bookmark tree, and the outline
// item objects that were read, which the writer leaves out when it writes a new outline.
#pragma once

#include "foundation/dyna_array.h"
#include "pdf/file/outline_tree.h"

#include <cstdint>

namespace halvora {

class DocumentState;

struct TOldOut {
    int32_t obj = 0, gen = 0;
};

// Items nested deeper than this are not read (their subtrees are missing from the tree).
inline constexpr int32_t kMaxOutlineDepth = 256;

struct OutlineState {
    OutlineState() = default;
    OutlineState(const OutlineState&) = delete;
    OutlineState& operator=(const OutlineState&) = delete;

    TOldOut* aoldout = nullptr;
    TDynaArray<TOldOut> oldouts{&aoldout};
    // The nodes of the bookmark tree view.
    BookmarkTree bookmarks;
};

// Reads the outline tree that the catalog named (outsetted, outobj, outgen) breadth-first into
// the bookmark tree. Every item object is read at most once, so loops in /Next or /First end.
// May clear outsetted: when the root is not an outline root, or a parse error occurred.
void ReadOutlines(DocumentState& doc);

}  // namespace halvora
