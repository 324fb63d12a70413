// The objects of the loaded file that a reference chain from the trailer reaches: the list the
// writer keeps when it leaves unused objects out. The walk keeps the objects still to visit on a
// list of its own, so long chains (outline items, page trees) cost no stack.
#pragma once

#include <cstdint>
#include <set>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace halvora {

class DocumentState;

// Every object number reached from the trailer. Objects in `skip` (the page objects of pages a
// part leaves out) are neither recorded nor followed.
std::set<int32_t> ReachableObjects(DocumentState& doc, const std::set<int32_t>& skip = {});

// The same walk for many parts of one document: each object's references are read from the file
// once and kept, so a later walk reads nothing.
class ReferenceWalk {
public:
    explicit ReferenceWalk(DocumentState& doc) : doc_(doc) {}
    // extra: objects to start from besides the trailer's. Without innerpagenodes the page tree's
    // nodes below its root are neither recorded nor followed. Objects in `ends` are recorded but
    // not followed.
    std::set<int32_t> Reachable(const std::set<int32_t>& skip, const std::vector<int32_t>& extra = {},
                                bool innerpagenodes = true, const std::set<int32_t>& ends = {});

private:
    const std::vector<int32_t>& References(int32_t n);

    DocumentState& doc_;
    std::vector<int32_t> roots_;
    bool rootsread_ = false;
    std::unordered_map<int32_t, std::vector<int32_t>> refs_;
    std::unordered_set<int32_t> pagesnodes_;  // objects with /Type /Pages
};

// The page objects of the pages marked deleted.
std::set<int32_t> DeletedPageObjects(const DocumentState& doc);

// What a part leaves out: the page objects of pages marked deleted and the annotations that only
// such pages list (a form's fields would otherwise bring along the widgets of every page, with
// their appearances).
std::set<int32_t> PartSkippedObjects(const DocumentState& doc);

// The objects of a part of the pages: the part's pages, what their entries name (inherited
// resources too), what the catalog and the information dictionary reach and what the bookmarks
// of the part (the document's tree when the part is written) name, without the other pages and
// their annotations (PartSkippedObjects) and without the page tree's inner nodes (the writer writes a page tree of its own; the old nodes
// would only name pages the part leaves out). The loaded outline items are not followed: the
// writer writes the part's bookmarks anew, and the items it leaves out would otherwise bring
// along all that they name.
std::set<int32_t> PartObjects(DocumentState& doc, ReferenceWalk& walk);

}  // namespace halvora
