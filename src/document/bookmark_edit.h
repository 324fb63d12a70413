// Editing the bookmark tree: new nodes, deletion, moves and level changes, the node's target,
// and the target point picked on the bookmark preview with the X that marks it.
#pragma once

#include "document/preview_point.h"
#include "model/outline_tree.h"

#include <cstdint>

namespace halvora {

class DocumentState;
using BookmarkNode = BookmarkTree::Node;

// "New bookmark" (a last sibling of `selected`, top level without one) and "New child bookmark"
// (its last child, the node expanded with everything below it): captioned "Untitled", pointing
// at page `pageed3` (rounded) at the picked point. The document is marked modified.
BookmarkNode* NewBookBtnClick(DocumentState& doc, BookmarkNode* selected, double pageed3);
BookmarkNode* NewChildBookBtnClick(DocumentState& doc, BookmarkNode* selected, double pageed3);

// Deletes the node with all nodes below it.
void DelBookBtnClick(DocumentState& doc, BookmarkNode* selected);

// "Set to actual page": the node points at page pageed3 at the picked point. "Assign no link":
// the same values without the mark, so the node keeps only what it read from the file.
void SetActualPageBtnClick(DocumentState& doc, BookmarkNode* selected, double pageed3);
void NotToNoPageBtnClick(DocumentState& doc, BookmarkNode* selected, double pageed3);

// Structure changes; each marks the document modified even when nothing moves, and expands the
// first top-level node with everything below it.
void MoveBookUpBtnClick(DocumentState& doc, BookmarkNode* selected);
void MoveBookDownBtnClick(DocumentState& doc, BookmarkNode* selected);
void LevelUpBtnClick(DocumentState& doc, BookmarkNode* selected);
void LevelDownClick(DocumentState& doc, BookmarkNode* selected);

// A press at pixel (x, y) of the preview at `zoom` percent on a screen of `dpi` pixels per inch
// picks the point in points from the preview's corner.
void PickBookmarkTarget(DocumentState& doc, int32_t x, int32_t y, double dpi, double zoom);

// The preview pixel the red X marking the picked point is centred on.
PreviewPoint BookmarkTargetMarker(const DocumentState& doc, double dpi, double zoom);

}  // namespace halvora
