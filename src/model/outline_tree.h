// The bookmark tree: the nodes the bookmark tree view shows, each with a caption and the data of
// its outline item. A plain tree without any user-interface code; a view model can present it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace halvora {

// The data of one bookmark: the texts of the item's /A, /Dest and /SE entries as read, and the
// page and point the user picked in the bookmark editor.
struct TBookData {
    std::u16string a;
    std::u16string dest;
    std::u16string se;
    bool gotopage = false;
    int32_t pagenr = 0;
    float xp = 0, yp = 0;
};

class BookmarkTree {
public:
    struct Node {
        std::u16string caption;
        TBookData data;
        bool expanded = false;
        Node* parent = nullptr;
        std::vector<std::unique_ptr<Node>> children;
    };

    BookmarkTree() = default;
    BookmarkTree(const BookmarkTree&) = delete;
    BookmarkTree& operator=(const BookmarkTree&) = delete;
    ~BookmarkTree() { Clear(); }

    // Batches changes: a view refreshes once when the outermost update ends.
    void BeginUpdate() { ++updating_; }
    void EndUpdate() {
        if (updating_ > 0) --updating_;
    }
    bool Updating() const { return updating_ > 0; }

    // Removes every node. Deep trees are taken apart without recursion.
    void Clear();
    // Adds a node as the last child of parent, or at the top level when parent is null.
    Node* Add(Node* parent, std::u16string caption);
    // Removes the node with every node below it.
    void Delete(Node* node);
    // Takes the node out of its place and inserts it among the children of parent (the top level
    // when null) in front of `before`, or last when before is null or not a child there. Refused
    // (false) when parent is the node itself or below it.
    bool Move(Node* node, Node* parent, const Node* before);
    // The list the node is one of, and its place in it.
    std::vector<std::unique_ptr<Node>>& SiblingsOf(const Node& node) { return node.parent ? node.parent->children : roots_; }
    static size_t IndexOf(const std::vector<std::unique_ptr<Node>>& siblings, const Node* node);
    // Every node in tree order (a node before its children, children in order).
    std::vector<Node*> InTreeOrder() const;
    // Number of nodes at all levels.
    size_t Count() const { return count_; }
    const std::vector<std::unique_ptr<Node>>& TopLevel() const { return roots_; }
    // Expands the node and all its descendants.
    static void FullExpand(Node& node);

private:
    std::vector<std::unique_ptr<Node>> roots_;
    size_t count_ = 0;
    int32_t updating_ = 0;
};

}  // namespace halvora
