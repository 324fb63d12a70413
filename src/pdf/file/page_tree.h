// The page tree flattened into the page list: the walk over the tree's nodes, which carries the
// inherited /Resources and /MediaBox down to the pages, and the page records read from the page
// objects (boxes, rotation, content-stream and annotation references).
#pragma once

#include "model/page_tree_state.h"

#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace halvora {

class DocumentState;

// Nodes deeper than this are not walked: their subtree is missing, as for a node not found.
inline constexpr int32_t kMaxPageTreeDepth = 1024;

// Reads the node whose header the lexer has just passed: updates the inherited values with the
// node's own /Resources and /MediaBox and inserts a TPageNode for each of its /Kids at the
// insertion point. True when a child was inserted.
bool WalkPageTree(DocumentState& doc, std::vector<std::string>& resources, int32_t& respos, bool& hasres,
                  bool& ownres, TPageBox& mediabox, bool& hasmediabox, int32_t& rotate, bool& hasrotate);

// A page rotation brought into 0..360 as repeated steps of 360 would: 450 -> 90, -90 -> 270.
int32_t NormalisedPageRotation(int32_t r);

// The walk: the lexer stands after the header of the page-tree root (pagesobj, pagesgen).
// Leaves the nodes in document order in doc.pagetree.nodes.
void ReadPageTree(DocumentState& doc);

// Creates the page records from the walked nodes and reads each page object.
void ReadPageObjects(DocumentState& doc);

// The box a page shows: its crop box cut to its media box, or the media box without a crop box.
// The reader gives every page this box, so that it holds before the page is first painted.
TPageBox EffectivePageBox(const TPageRec& page);

// Entry readers of ReadPageObjects; each reads the current entry of doc.parse into doc.apage.
void ReadPageMediaBox(DocumentState& doc);
void ReadPageCropBox(DocumentState& doc);
void ReadPageContentsList(DocumentState& doc);
void ReadPageAnnotsList(DocumentState& doc);

// Reads a box entry (a direct array of four numbers, or a reference to such an array object) and
// normalises it so that x1 <= x2 and y1 <= y2. The box is unchanged unless all four convert.
bool ReadBoxValue(DocumentState& doc, const TDirEntry& e, TPageBox& box);

// The number conversion of box values (StrToFloatChecked); false where it fails.
bool TokenToFloat(std::string_view token, float& value);

// Places the lexer after the header of the object that the tokens of a reference name. Numbers
// that do not convert, and object numbers below 1, find nothing.
bool FindReferencedObject(DocumentState& doc, const std::string& objtoken, const std::string& gentoken);

}  // namespace halvora
