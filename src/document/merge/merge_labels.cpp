/*
 * Turns the page labels of the inputs into the text of one /Nums array. ReadMergeLabels fetches
 * the catalog of an input, has a TreeReader collect the label ranges of its number tree, sorts
 * them and appends them to MergedLabels, with page indexes moved by the input's first page.
 * CatalogEntry wraps the gathered text at the end. The page count must be known before the call,
 * and inputs must come in page order, because text is only appended and the keys have to ascend.
 */
#include "document/merge/merge_labels.h"

#include "document/merge/merge_copy.h"
#include "pdf/writer/token_tree.h"
#include "pdf/writer/written_objects.h"

#include <algorithm>
#include <optional>
#include <set>
#include <vector>

namespace halvora {

namespace {

// A hostile tree may nest or loop; deeper trees than this are not followed.
constexpr int kMaxDepth = 32;

struct Range {
    int32_t first = 0;
    std::string dict;  // as written
};

// Empty for a missing node, a reference, an array or a dictionary, so callers need a single test.
std::string OneToken(const TokenNode* node) {
    return node != nullptr && node->kind == TokenNode::Kind::Token && node->tokens.size() == 1 ? node->tokens[0] : "";
}

// Nine digits at most: 999999999 still fits an int32_t, so std::stoi cannot throw. Signs and
// fractions are refused.
std::optional<int32_t> NonNegative(const std::string& token) {
    if (token.empty() || token.size() > 9 || !std::all_of(token.begin(), token.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    return std::stoi(token);
}

// Rebuilds the dictionary from the three label keys; a part of the wrong form is left out. Without
// /St a range starts at 1.
std::string LabelDictionary(const TokenNode& dict) {
    std::string d = "<<";
    if (const std::string s = OneToken(Entry(dict, "/S")); !s.empty() && s[0] == '/') d += " /S " + s;
    if (const std::string p = OneToken(Entry(dict, "/P")); !p.empty() && (p[0] == '(' || p[0] == '<')) {
        d += " /P " + (p[0] == '(' ? RewriteLiteralToken(p) : p);
    }
    if (const auto st = NonNegative(OneToken(Entry(dict, "/St"))); st && *st >= 1) d += " /St " + std::to_string(*st);
    return d + " >>";
}

class TreeReader {
public:
    explicit TreeReader(MergeInput& in) : in_(in) {}

    void Node(const TokenNode& value, int depth) {
        if (depth > kMaxDepth) return;
        // The number set stops loops through references; a direct node has no number, so there the
        // depth limit ends the descent.
        const int32_t n = ReferenceNumber(value);
        if (n >= 0 && !seen_.insert(n).second) return;
        const TokenNode node = ResolvedMergeValue(in_, value);
        if (const TokenNode* nums = Entry(node, "/Nums"); nums != nullptr) {
            const TokenNode array = ResolvedMergeValue(in_, *nums);
            // Keys and values alternate; a last key without a value is passed over.
            for (size_t i = 0; array.kind == TokenNode::Kind::Array && i + 1 < array.items.size(); i += 2) {
                const auto first = NonNegative(OneToken(&array.items[i]));
                if (first) ranges.push_back({*first, LabelDictionary(ResolvedMergeValue(in_, array.items[i + 1]))});
            }
        }
        if (const TokenNode* kids = Entry(node, "/Kids"); kids != nullptr) {
            const TokenNode array = ResolvedMergeValue(in_, *kids);
            if (array.kind != TokenNode::Kind::Array) return;
            for (const TokenNode& kid : array.items) Node(kid, depth + 1);
        }
    }

    std::vector<Range> ranges;

private:
    MergeInput& in_;
    std::set<int32_t> seen_;
};

}  // namespace

std::string MergedLabels::CatalogEntry() const {
    return labelled ? "/PageLabels << /Nums [ " + nums + "] >>" : std::string();
}

void ReadMergeLabels(MergeInput& in, int32_t first, MergedLabels& labels) {
    if (in.pagecount <= 0) return;
    std::vector<Range> ranges;
    if (in.rootfound) {
        TokenNode ref;
        ref.kind = TokenNode::Kind::Reference;
        ref.tokens = {std::to_string(in.rootobj), std::to_string(in.rootgen), "R"};
        const TokenNode catalog = ResolvedMergeValue(in, ref);
        if (const TokenNode* tree = Entry(catalog, "/PageLabels"); tree != nullptr) {
            TreeReader reader(in);
            reader.Node(*tree, 0);
            ranges = std::move(reader.ranges);
        }
    }
    std::stable_sort(ranges.begin(), ranges.end(), [](const Range& a, const Range& b) { return a.first < b.first; });
    labels.labelled |= !ranges.empty();
    if (ranges.empty() || ranges.front().first > 0) labels.nums += std::to_string(first) + " << /S /D >> ";
    for (const Range& r : ranges) {
        // With first 10, five pages and ranges at 2 and 7, the keys 10 (decimal) and 12 are
        // written; 7 is dropped, since key 17 would lie among a later input's pages.
        if (r.first >= in.pagecount) break;
        labels.nums += std::to_string(int64_t{first} + r.first) + " " + r.dict + " ";
    }
}

}  // namespace halvora
