// The bookmark tree's node operations; walks use explicit stacks so depth costs no call stack.
#include "model/outline_tree.h"

#include <cstddef>

namespace halvora {

// Each node hands its children to the pending list before it is destroyed, so its destructor finds
// none left. Destroying the roots directly would recurse once per level of a deep tree.
void BookmarkTree::Clear() {
    std::vector<std::unique_ptr<Node>> pending = std::move(roots_);
    roots_.clear();
    while (!pending.empty()) {
        std::unique_ptr<Node> node = std::move(pending.back());
        pending.pop_back();
        for (auto& child : node->children) pending.push_back(std::move(child));
        node->children.clear();
    }
    count_ = 0;
}

// The new node becomes the last child of parent, or the last root when parent is null. The
// returned pointer survives later additions, because a growing list moves only the owning
// pointers, not the nodes.
BookmarkTree::Node* BookmarkTree::Add(Node* parent, std::u16string caption) {
    auto node = std::make_unique<Node>();
    node->caption = std::move(caption);
    node->parent = parent;
    Node* added = node.get();
    (parent ? parent->children : roots_).push_back(std::move(node));
    ++count_;
    return added;
}

// Frees the node with its whole subtree, so pointers to any of these nodes dangle afterwards. The
// count drops once per freed node: deleting a bookmark with two childless children lowers it by 3.
void BookmarkTree::Delete(Node* node) {
    if (node == nullptr) return;
    auto& siblings = SiblingsOf(*node);
    const size_t k = IndexOf(siblings, node);
    if (k >= siblings.size()) return;
    std::vector<std::unique_ptr<Node>> pending;
    pending.push_back(std::move(siblings[k]));
    siblings.erase(siblings.begin() + static_cast<std::ptrdiff_t>(k));
    while (!pending.empty()) {
        std::unique_ptr<Node> n = std::move(pending.back());
        pending.pop_back();
        for (auto& child : n->children) pending.push_back(std::move(child));
        n->children.clear();
        --count_;
    }
}

bool BookmarkTree::Move(Node* node, Node* parent, const Node* before) {
    if (node == nullptr || node == before) return false;
    // Climbs from the new parent to the root and refuses when it meets node: a node placed below
    // itself would own itself and be cut off from the roots.
    for (const Node* p = parent; p != nullptr; p = p->parent) {
        if (p == node) return false;
    }
    auto& from = SiblingsOf(*node);
    const size_t k = IndexOf(from, node);
    if (k >= from.size()) return false;
    std::unique_ptr<Node> taken = std::move(from[k]);
    from.erase(from.begin() + static_cast<std::ptrdiff_t>(k));
    auto& to = parent ? parent->children : roots_;
    taken->parent = parent;
    // The position is looked up after the removal, so it is right within one list too: moving A
    // before C in A, B, C leaves B, C, finds index 1 and gives B, A, C. When before is null or not
    // in the target list, IndexOf returns the size and the node goes last.
    to.insert(to.begin() + static_cast<std::ptrdiff_t>(IndexOf(to, before)), std::move(taken));
    return true;
}

size_t BookmarkTree::IndexOf(const std::vector<std::unique_ptr<Node>>& siblings, const Node* node) {
    for (size_t k = 0; k < siblings.size(); ++k) {
        if (siblings[k].get() == node) return k;
    }
    return siblings.size();
}

std::vector<BookmarkTree::Node*> BookmarkTree::InTreeOrder() const {
    std::vector<Node*> out;
    std::vector<Node*> pending;
    // Pushed in reverse so that the first sibling is popped first and parents precede their
    // children: roots A (with A1, A2) and B come out as A, A1, A2, B.
    for (auto it = roots_.rbegin(); it != roots_.rend(); ++it) pending.push_back(it->get());
    while (!pending.empty()) {
        Node* n = pending.back();
        pending.pop_back();
        out.push_back(n);
        for (auto it = n->children.rbegin(); it != n->children.rend(); ++it) pending.push_back(it->get());
    }
    return out;
}

void BookmarkTree::FullExpand(Node& node) {
    std::vector<Node*> pending{&node};
    while (!pending.empty()) {
        Node* n = pending.back();
        pending.pop_back();
        n->expanded = true;
        for (auto& child : n->children) pending.push_back(child.get());
    }
}

}  // namespace halvora
