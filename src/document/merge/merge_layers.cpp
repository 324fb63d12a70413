/*
 * Joins the optional-content settings of the inputs as plain text, one string per array of the
 * merged /OCProperties. ReadMergeLayers follows the catalog to the groups and the default
 * configuration, and Items turns each array into item texts with renumbered references, which are
 * appended to the strings in MergedLayers. CatalogEntry puts the brackets and keys around them.
 * Objects need their new numbers first, since a reference to an object without one is written as
 * null.
 */
#include "document/merge/merge_layers.h"

#include "document/merge/merge_copy.h"
#include "pdf/writer/token_tree.h"

#include <set>
#include <string_view>
#include <vector>

namespace halvora {

namespace {

// Null also when the node is no dictionary, so an absent configuration simply yields empty lists
// further on.
const TokenNode* Member(const TokenNode& dict, std::string_view key) {
    if (dict.kind != TokenNode::Kind::Dictionary) return nullptr;
    for (size_t i = 0; i + 1 < dict.items.size(); i += 2) {
        if (dict.items[i].tokens.size() == 1 && dict.items[i].tokens[0] == key) return &dict.items[i + 1];
    }
    return nullptr;
}

// Nested arrays keep their brackets, so the hierarchy in /Order survives, and a reference stays
// three tokens in a row, as RenumberReferences expects.
void Flatten(const TokenNode& node, std::vector<std::string>& out) {
    switch (node.kind) {
        case TokenNode::Kind::Token:
        case TokenNode::Kind::Reference: out.insert(out.end(), node.tokens.begin(), node.tokens.end()); return;
        case TokenNode::Kind::Array: out.push_back("["); break;
        case TokenNode::Kind::Dictionary: out.push_back("<<"); break;
    }
    for (const TokenNode& item : node.items) Flatten(item, out);
    out.push_back(node.kind == TokenNode::Kind::Array ? "]" : ">>");
}

// One item of an array as the merged file writes it.
std::string ItemText(const MergeInput& in, const TokenNode& item) {
    std::vector<std::string> tokens;
    Flatten(item, tokens);
    RenumberReferences(in, tokens, 0);
    std::string text;
    for (const std::string& t : tokens) {
        if (t.empty()) continue;
        // The space after every token lets items be joined without a separator; a lost reference
        // thus becomes "null ", the text compared against below.
        text += (t[0] == '(' ? RewriteLiteralToken(t) : t) + " ";
    }
    return text;
}

// The items of an array value (direct or referenced), each as written.
std::vector<std::string> Items(MergeInput& in, const TokenNode* value) {
    std::vector<std::string> items;
    if (!value) return items;
    const TokenNode array = ResolvedMergeValue(in, *value);
    if (array.kind != TokenNode::Kind::Array) return items;
    for (const TokenNode& item : array.items) items.push_back(ItemText(in, item));
    return items;
}

void Append(std::string& to, const std::vector<std::string>& items) {
    for (const std::string& item : items) to += item;
}

}  // namespace

// No /BaseState is written, so a group is visible unless /OFF lists it.
std::string MergedLayers::CatalogEntry() const {
    return "/OCProperties << /OCGs [ " + ocgs + "] /D << /Order [ " + order + "] /OFF [ " + off + "] /RBGroups [ " +
           rbgroups + "] /Locked [ " + locked + "] /AS [ " + as + "] >> >>";
}

void ReadMergeLayers(MergeInput& in, MergedLayers& layers) {
    if (!in.rootfound) return;
    TokenNode ref;
    ref.kind = TokenNode::Kind::Reference;
    ref.tokens = {std::to_string(in.rootobj), std::to_string(in.rootgen), "R"};
    const TokenNode catalog = ResolvedMergeValue(in, ref);
    const TokenNode* properties = Member(catalog, "/OCProperties");
    if (!properties) return;
    const TokenNode ocp = ResolvedMergeValue(in, *properties);
    const std::vector<std::string> groups = Items(in, Member(ocp, "/OCGs"));
    // An input without groups adds nothing, whatever its configuration holds.
    if (groups.empty()) return;
    Append(layers.ocgs, groups);
    const TokenNode* d = Member(ocp, "/D");
    const TokenNode config = d ? ResolvedMergeValue(in, *d) : TokenNode{};
    // Under /BaseState /OFF every group not listed in /ON starts hidden.
    const TokenNode* base = Member(config, "/BaseState");
    if (base && base->tokens.size() == 1 && base->tokens[0] == "/OFF") {
        const std::vector<std::string> on = Items(in, Member(config, "/ON"));
        // Both lists went through ItemText, so the same group has the same text and can be
        // compared as a string. With groups A, B and C and /ON holding B, A and C go to /OFF.
        const std::set<std::string> shown(on.begin(), on.end());
        for (const std::string& g : groups) {
            if (!shown.count(g) && g != "null ") layers.off += g;
        }
    } else {
        Append(layers.off, Items(in, Member(config, "/OFF")));
    }
    Append(layers.order, Items(in, Member(config, "/Order")));
    Append(layers.rbgroups, Items(in, Member(config, "/RBGroups")));
    Append(layers.locked, Items(in, Member(config, "/Locked")));
    Append(layers.as, Items(in, Member(config, "/AS")));
}

}  // namespace halvora
