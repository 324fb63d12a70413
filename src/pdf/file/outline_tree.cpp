// The bookmark tree's node operations; walks use explicit stacks so depth costs no call stack.
#include "pdf/file/outline_tree.h"

namespace halvora {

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

BookmarkTree::Node* BookmarkTree::Add(Node* parent, std::u16string caption) {
    auto node = std::make_unique<Node>();
    node->caption = std::move(caption);
    node->parent = parent;
    Node* added = node.get();
    (parent ? parent->children : roots_).push_back(std::move(node));
    ++count_;
    return added;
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
