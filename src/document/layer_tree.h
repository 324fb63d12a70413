// The layer list of the "Layer" window: the document's optional-content groups in the display
// order of their default configuration, nested lists as parent nodes, and a group's visibility
// switched from the list.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace halvora {

class DocumentState;
struct Torder;

struct LayerNode {
    std::u16string label;
    int32_t group = -1;  // index into the document's group list; -1 for a nested list
    bool visible = false;
    std::vector<LayerNode> children;
};

// The display order when the document gives one (groups it names that do not exist are left
// out), else every group in list order.
std::vector<LayerNode> LayerTree(const DocumentState& doc);

// One level of a display order under parent: a nested list as a node with its children, a group
// as a node of the group's name and state; a group named twice gives two nodes on one entry.
void AddOrderToLayerTree(const DocumentState& doc, const Torder& order, std::vector<LayerNode>& parent);

// "Make visible" / "Make unvisible": sets the group's flag; false for a node without a group.
bool SetLayerVisible(DocumentState& doc, int32_t group, bool visible);

}  // namespace halvora
