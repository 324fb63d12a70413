/*
 * Builds the layer list as a tree of nodes and switches a group's flag in the document. LayerTree
 * walks the default display order through AddOrderToLayerTree, which calls itself for nested
 * lists, and falls back to a flat list when that walk yields no node. The nodes are copies:
 * SetLayerVisible changes the document's own entry, so a tree built earlier keeps the old state.
 */
#include "document/layer_tree.h"

#include "pdf/content/optional_content_visibility.h"
#include "model/document_state.h"

namespace halvora {

namespace {

LayerNode GroupNode(const DocumentState& doc, int32_t i) {
    const TOCGEntry& g = doc.ocprops.ocgs[static_cast<size_t>(i)];
    return LayerNode{g.name.value_or(u""), i, g.visible, {}};
}

// The index of the group getocgpointer finds, -1 for none.
int32_t FindGroup(const DocumentState& doc, int32_t obj, int32_t gen) {
    const TOCGEntry* g = getocgpointer(doc, obj, gen);
    // The distance from the first entry is the index, so the third group gives 2.
    return g ? static_cast<int32_t>(g - &doc.ocprops.ocgs[0]) : -1;
}

}  // namespace

// The reader bounds the nesting of display orders, so the recursion is bounded too.
void AddOrderToLayerTree(const DocumentState& doc, const Torder& order, std::vector<LayerNode>& parent) {
    for (uint32_t i = 0; i < order.elements.count; ++i) {
        const TOrderElement& e = order.elements[i];
        if (e.kind == 0) {
            if (const int32_t g = FindGroup(doc, e.obj, e.gen); g >= 0) parent.push_back(GroupNode(doc, g));
        } else if (e.sub) {
            // The -1 marks a node without a group, which SetLayerVisible refuses.
            LayerNode list{e.sub->name.value_or(u""), -1, false, {}};
            AddOrderToLayerTree(doc, *e.sub, list.children);
            parent.push_back(std::move(list));
        }
    }
}

std::vector<LayerNode> LayerTree(const DocumentState& doc) {
    std::vector<LayerNode> nodes;
    AddOrderToLayerTree(doc, doc.ocprops.ocddir.order, nodes);
    if (!nodes.empty()) return nodes;
    for (uint32_t i = 0; i < doc.ocprops.ocgs.count; ++i) nodes.push_back(GroupNode(doc, static_cast<int32_t>(i)));
    return nodes;
}

bool SetLayerVisible(DocumentState& doc, int32_t group, bool visible) {
    if (group < 0 || static_cast<uint32_t>(group) >= doc.ocprops.ocgs.count) return false;
    doc.ocprops.ocgs[static_cast<size_t>(group)].visible = visible;
    return true;
}

}  // namespace halvora
