// The document outline (bookmarks) as the opening reads it: the bookmark tree, and the outline
// item objects that were read, which the writer leaves out when it writes a new outline.
#pragma once

#include "model/outline_state.h"

#include <cstdint>

namespace halvora {

class DocumentState;

// Items nested deeper than this are not read (their subtrees are missing from the tree).
inline constexpr int32_t kMaxOutlineDepth = 256;

// Reads the outline tree that the catalog named (outsetted, outobj, outgen) breadth-first into
// the bookmark tree. Every item object is read at most once, so loops in /Next or /First end.
// May clear outsetted: when the root is not an outline root, or a parse error occurred.
void ReadOutlines(DocumentState& doc);

}  // namespace halvora
