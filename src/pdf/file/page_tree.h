// The page tree flattened into the page list: the walk over the tree's nodes, which carries the
// inherited /Resources and /MediaBox down to the pages, and the page records read from the page
// objects (boxes, rotation, content-stream and annotation references).
#pragma once

#include "model/page_tree_state.h"
#include "model/parsed_dictionary_keys.h"

#include <cstdint>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace halvora {

class DocumentState;

// Nodes deeper than this are not walked: their subtree is missing, as for a node not found.
inline constexpr int32_t kMaxPageTreeDepth = 1024;

// Reads the node whose header the lexer has just passed into node: updates the inherited values
// with the node's own /Resources and /MediaBox and inserts a TPageNode for each of its /Kids at the
// insertion point. True when a child was inserted. With keepparse doc.parse keeps what node's
// entries may point into, for the caller, who frees it.
bool WalkPageTree(DocumentState& doc, KeptEntries& node, std::vector<std::string>& resources, int32_t& respos,
                  bool& hasres, bool& ownres, TPageBox& mediabox, bool& hasmediabox, int32_t& rotate, bool& hasrotate,
                  bool keepparse = false);

// A page rotation brought into 0..360 as repeated steps of 360 would: 450 -> 90, -90 -> 270.
int32_t NormalisedPageRotation(int32_t r);

// The walk: the lexer stands after the header of the page-tree root (pagesobj, pagesgen).
// Leaves the nodes in document order in doc.pagetree.nodes and appends a page record for each
// leaf, read from the leaf's parse (AddPageRecord).
void ReadPageTree(DocumentState& doc);

// Appends the page record of a walked leaf with the values it inherits. With parsed, the entries the
// walk read from the page object: the record takes its boxes, resources, rotation, content and
// annotation references, and leaves the copy of its entries to EnsurePageEntries.
void AddPageRecord(DocumentState& doc, const TPageNode& node, const KeptEntries* parsed);

// After the walk: reports the page count and keeps the root's /MediaBox entry for the pages'
// entries.
void ReadPageObjects(DocumentState& doc);

// Copies the page object's entries into page.entries when the opening left them (entriespending),
// followed by the root's /MediaBox entry, as the opening would have. Call it before reading
// page.entries. Leaves the lexer, its buffer, doc.parse and its error flag as they were.
void EnsurePageEntries(DocumentState& doc, TPageRec& page);

// The box a page shows: its crop box cut to its media box, or the media box without a crop box.
// The reader gives every page this box, so that it holds before the page is first painted.
TPageBox EffectivePageBox(const TPageRec& page);

// Entry readers of the page records; each reads an entry of the page object into doc.apage.
void ReadPageCropBox(DocumentState& doc, const KeptEntry& e);
void ReadPageContentsList(DocumentState& doc, const KeptEntry& e);
void ReadPageAnnotsList(DocumentState& doc, const KeptEntry& e);

// Reads a box entry (a direct array of four numbers, or a reference to such an array object) and
// normalises it so that x1 <= x2 and y1 <= y2. The box is unchanged unless all four convert.
bool ReadBoxValue(DocumentState& doc, const TDirEntry& e, TPageBox& box);
// The same for the tokens of an entry, the key first.
bool ReadBoxValue(DocumentState& doc, std::span<const std::string_view> tokens, TPageBox& box);

// The number conversion of box values (StrToFloatChecked); false where it fails.
bool TokenToFloat(std::string_view token, float& value);

// Places the lexer after the header of the object that the tokens of a reference name. Numbers
// that do not convert, and object numbers below 1, find nothing.
bool FindReferencedObject(DocumentState& doc, std::string_view objtoken, std::string_view gentoken);

}  // namespace halvora
