// The outlines of a merge: every input's outline items gathered into one bookmark tree (breadth
// first, siblings in order), and the tree written as the merged file's outline dictionary and
// items.
#pragma once

#include "document/merge/merge_input.h"
#include "document/merge/merge_output.h"
#include "model/outline_tree.h"

#include <string>
#include <string_view>

namespace halvora {

// Appends the input's outline items to tree at the top level. Every item is read once, so
// looping /Next or /First chains end.
void ReadMergeOutlines(MergeInput& in, BookmarkTree& tree);

// The tokens of a text one per line (CR), with every "N G R" renumbered for the merged file
// ("null" when N is not copied).
std::string RenumberTextRefs(const MergeInput& in, std::string_view text);

// Writes the outline dictionary and its items; returns the dictionary's number.
int32_t WriteMergeOutlines(const BookmarkTree& tree, MergeOutput& out);

// The body of a literal string for a text: the escaped bytes when every character fits in one
// byte, else the byte-order mark and the UTF-16BE bytes, escaped.
std::string TextStringBody(std::u16string_view text);

}  // namespace halvora
