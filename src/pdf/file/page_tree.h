// The page tree flattened into the page list: the walk over the tree's nodes, which carries the
// inherited /Resources and /MediaBox down to the pages, and the page records read from the page
// objects (boxes, rotation, content-stream and annotation references).
#pragma once

#include "foundation/dyna_array.h"
#include "pdf/file/page_record.h"

#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace halvora {

class DocumentState;

// Nodes deeper than this are not walked: their subtree is missing, as for a node not found.
inline constexpr int32_t kMaxPageTreeDepth = 1024;

// One node of the page tree, in the work list of one opening.
struct TPageNode {
    int32_t obj = 0, gen = 0;
    bool pagesnode = false;  // the node has /Type /Pages
    bool walked = false;
    bool haskids = false;    // reading the node added children to the list
    std::vector<std::string> resources;  // tokens of the nearest /Resources at or above the node
    int32_t respos = 0;
    bool ownres = false;     // the node itself has /Resources
    bool hasres = false;
    bool hasmediabox = false;
    TPageBox mediabox;       // the nearest /MediaBox at or above the node
    bool hasrotate = false;
    int32_t rotate = 0;      // the nearest /Rotate at or above the node, normalised
    int32_t depth = 0;       // 1 for the root's children
};

// The work list of one opening and the walk's own state.
struct PageTreeState {
    TPageNode* anode = nullptr;
    TDynaArray<TPageNode> nodes{&anode};
    // Set by WalkPageTree: the node just read has /Type /Pages.
    bool cannotfindrealpageobject = false;
    // Where WalkPageTree inserts the next child, and the depth the children get.
    int32_t insertpoint = 0;
    int32_t insertdepth = 1;
    // Nodes whose children were inserted; a node met again is not expanded twice.
    std::set<int32_t> expanded;
    // A /Kids array held a dictionary in place of a reference: the walk cannot read that child
    // (pages are found by their object numbers), the pre-pass makes it an object of its own.
    bool kidsinplace = false;

    void Clear();
};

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
