// The page tree's work list of one opening: the nodes still to walk, with the values they
// inherit, and the walk's own state.
#pragma once

#include "foundation/dyna_array.h"
#include "model/page_record.h"

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace halvora {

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
    // The /MediaBox entry of the tree's root, which every page's entries end with. Set by each
    // opening and kept after the walk (Clear leaves it) for the pages' entries read later.
    std::optional<TDirEntry> rootmediabox;

    void Clear();
};

}  // namespace halvora
