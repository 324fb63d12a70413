// Bookmark targets resolved once per command, and trees copied without recursion.
#include "document/part_bookmarks.h"

#include "document/bookmark_targets.h"
#include "model/document_state.h"

#include <set>
#include <unordered_map>

namespace halvora {

namespace {

using Node = BookmarkTree::Node;

void CopyData(const Node& from, Node& to) {
    to.data = from.data;
    to.expanded = from.expanded;
}

// ForChildren marks a node that is copied only to keep its descendants in their place. CopyKept
// gives it the caption and the expanded state but an empty TBookData.
enum class Kept : uint8_t { No, ForChildren, Yes };

// kept: one entry per node of `from` in tree order (none: every node is kept).
void CopyKept(const BookmarkTree& from, BookmarkTree& to, const std::vector<Kept>* kept) {
    to.BeginUpdate();
    to.Clear();
    std::unordered_map<const Node*, Node*> copies;
    // Tree order puts a parent before its children, so the parent's copy is already in the map
    // when a child asks for it.
    const std::vector<Node*> order = from.InTreeOrder();
    for (size_t i = 0; i < order.size(); ++i) {
        const Node& n = *order[i];
        const Kept k = kept ? (*kept)[i] : Kept::Yes;
        if (k == Kept::No) continue;
        // at() throws when the parent was not copied, so a kept list must never keep a node whose
        // parent is No. CopyBookmarksOfPart ensures this by marking parents upwards.
        Node* parent = n.parent ? copies.at(n.parent) : nullptr;
        Node* copy = to.Add(parent, n.caption);
        CopyData(n, *copy);
        if (k == Kept::ForChildren) copy->data = TBookData{};
        copies[&n] = copy;
    }
    to.EndUpdate();
}

}  // namespace

std::vector<int32_t> BookmarkTargetPages(DocumentState& doc) {
    std::vector<int32_t> pages;
    const auto count = static_cast<int32_t>(doc.pages.count);
    for (const Node* n : doc.outlines.bookmarks.InTreeOrder()) {
        LinkTarget t;
        ParseBookMark(doc, &n->data, t);
        // A bookmark without a usable target still gets an entry, the 0. Callers pair this list by
        // index with InTreeOrder, and a skipped entry would shift every later target onto the
        // wrong bookmark.
        pages.push_back(t.found && t.seite >= 1 && t.seite <= count ? t.seite : 0);
    }
    return pages;
}

void CopyBookmarks(const BookmarkTree& from, BookmarkTree& to) { CopyKept(from, to, nullptr); }

void CopyBookmarksOfPart(const BookmarkTree& from, BookmarkTree& to, const std::vector<int32_t>& targets,
                         const std::vector<bool>& keep, bool keepunfound) {
    const std::vector<Node*> order = from.InTreeOrder();
    std::unordered_map<const Node*, size_t> index;
    for (size_t i = 0; i < order.size(); ++i) index[order[i]] = i;
    // Children follow their parent in tree order: walking backwards settles every child first.
    std::vector<Kept> kept(order.size(), Kept::No);
    for (size_t i = order.size(); i-- > 0;) {
        // A node beyond the end of targets counts as not found, so keepunfound decides about it
        // too.
        const int32_t page = i < targets.size() ? targets[i] : 0;
        const bool inside = page >= 1 && static_cast<size_t>(page) <= keep.size() && keep[static_cast<size_t>(page - 1)];
        if (inside || (page == 0 && keepunfound)) kept[i] = Kept::Yes;
        if (kept[i] == Kept::No || !order[i]->parent) continue;
        Kept& parent = kept[index.at(order[i]->parent)];
        if (parent == Kept::No) parent = Kept::ForChildren;
    }
    CopyKept(from, to, &kept);
}

std::vector<int32_t> BookmarkLevelStarts(const BookmarkTree& tree, const std::vector<int32_t>& targets,
                                         int32_t level, int32_t pagecount) {
    // The set sorts the pages and drops duplicates: targets 5, 3, 5 on the wanted level give {1,
    // 3, 5}.
    std::set<int32_t> starts{1};
    const std::vector<Node*> order = tree.InTreeOrder();
    for (size_t i = 0; i < order.size() && i < targets.size(); ++i) {
        int32_t depth = 1;
        for (const Node* p = order[i]->parent; p; p = p->parent) ++depth;
        // The lower bound also drops the 0 of bookmarks whose target was not found.
        if (depth == level && targets[i] >= 1 && targets[i] <= pagecount) starts.insert(targets[i]);
    }
    return {starts.begin(), starts.end()};
}

}  // namespace halvora
