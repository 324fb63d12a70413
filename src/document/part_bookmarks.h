// The bookmarks a part of the document keeps: every bookmark whose target page goes into the
// part and the parents of kept bookmarks; a split by bookmark level also keeps every bookmark
// whose target is not found. A bookmark pointing at a page the part leaves out would lead nowhere
// in the part's file, and one that leads to no page at all would be copied into every part.
#pragma once

#include "model/outline_tree.h"

#include <cstdint>
#include <vector>

namespace halvora {

class DocumentState;

// The target page (1-based) of every bookmark in tree order; 0 when its target is not found or
// lies outside the document.
std::vector<int32_t> BookmarkTargetPages(DocumentState& doc);

// Copies `from` into `to` (emptied first). With targets (of `from` in tree order) and keep (one
// flag per page), leaves out the bookmarks the part of the kept pages does not keep; those whose
// target is not found stay when keepunfound is set. A parent kept only for its children loses its
// own destination or action: in the part it would name a page that is not there.
void CopyBookmarks(const BookmarkTree& from, BookmarkTree& to);
void CopyBookmarksOfPart(const BookmarkTree& from, BookmarkTree& to, const std::vector<int32_t>& targets,
                         const std::vector<bool>& keep, bool keepunfound);

// The first pages of the parts of a split by bookmark level: page 1 and every later page a
// bookmark of that level (top level 1) points at, ascending.
std::vector<int32_t> BookmarkLevelStarts(const BookmarkTree& tree, const std::vector<int32_t>& targets,
                                         int32_t level, int32_t pagecount);

}  // namespace halvora
