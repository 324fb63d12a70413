#include "pdf/writer/kept_page_labels.h"

#include "model/document_state.h"
#include "pdf/file/xref_table.h"
#include "pdf/writer/loaded_object_copy.h"
#include "pdf/writer/token_tree.h"
#include "pdf/writer/written_objects.h"

#include <algorithm>
#include <climits>
#include <optional>

namespace halvora {

namespace {

// A hostile tree may nest or loop; deeper trees than this are not followed.
constexpr int kMaxTreeDepth = 32;
// Far more ranges than any document has pages would only cost memory.
constexpr size_t kMaxRanges = 1 << 20;

TokenNode ObjectValue(DocumentState& doc, int32_t n) {
    LoadedObjectExtent x;
    const std::vector<std::string> tokens =
        FindLoadedObjectExtent(doc, n, x) ? LoadedObjectTokens(doc, x) : std::vector<std::string>();
    size_t from = 0;
    return ParseTokenValue(tokens, from);
}

std::string SingleToken(const TokenNode* node) {
    return node != nullptr && node->kind == TokenNode::Kind::Token && !node->tokens.empty() ? node->tokens[0] : "";
}

class TreeReader {
public:
    TreeReader(DocumentState& doc, LoadedPageLabels& out) : doc_(doc), out_(out) {}

    // A value that may be a reference: the object it names (recorded as the tree's own).
    TokenNode Resolve(const TokenNode& node) {
        const int32_t n = ReferenceNumber(node);
        if (n < 0) return node;
        if (!out_.objects.insert(n).second) return {};  // met before: a loop
        return ObjectValue(doc_, n);
    }

    void Node(const TokenNode& value, int depth) {
        if (depth > kMaxTreeDepth) return;
        const TokenNode node = Resolve(value);
        if (const TokenNode* nums = Entry(node, "/Nums"); nums != nullptr && nums->kind == TokenNode::Kind::Array) {
            for (size_t i = 0; i + 1 < nums->items.size() && out_.ranges.size() < kMaxRanges; i += 2) {
                const std::optional<int32_t> first = TokenAsInt(SingleToken(&nums->items[i]));
                if (!first || *first < 0) continue;
                Range(*first, Resolve(nums->items[i + 1]));
            }
        }
        if (const TokenNode* kids = Entry(node, "/Kids"); kids != nullptr && kids->kind == TokenNode::Kind::Array) {
            for (const TokenNode& kid : kids->items) Node(kid, depth + 1);
        }
    }

private:
    void Range(int32_t first, const TokenNode& dict) {
        PageLabelRange r;
        r.first = first;
        r.style = SingleToken(Entry(dict, "/S"));
        r.prefix = SingleToken(Entry(dict, "/P"));
        if (const std::optional<int32_t> st = TokenAsInt(SingleToken(Entry(dict, "/St"))); st && *st >= 1) r.start = *st;
        out_.ranges.push_back(std::move(r));
    }

    DocumentState& doc_;
    LoadedPageLabels& out_;
};

// Finds the catalog's /PageLabels entry at the top level of its dictionary: where its key starts,
// where its value ends, and the value's tokens.
bool FindEntry(DocumentState& doc, LoadedPageLabels& labels, std::vector<std::string>& value) {
    LoadedObjectExtent x;
    if (!doc.xref.rootsetted || !FindLoadedObjectExtent(doc, doc.xref.rootobj, x)) return false;
    FileBuffer& fb = doc.fb;
    const int32_t saved = fb.GetLexPos();
    const int64_t stop = x.streamdata >= 0 ? x.streamdata : x.end;
    fb.SetLexPos(static_cast<int32_t>(x.body));
    int depth = 0;
    bool found = false;
    while (!found && fb.GetLexPos() < stop && fb.GetLexPos() < fb.flen) {
        const int32_t start = fb.GetLexPos();
        const std::string t = fb.ReadToken();
        if (t.empty() || t == "endobj" || t == "stream") break;
        if (t == "<<" || t == "[") ++depth;
        if (t == ">>" || t == "]") --depth;
        if (depth == 1 && t == "/PageLabels") {
            int inner = 0;
            while (fb.GetLexPos() < stop && fb.GetLexPos() < fb.flen) {
                std::string v = fb.ReadToken();
                if (v.empty() || v == "endobj") break;
                if (v == "<<" || v == "[") ++inner;
                if (v == ">>" || v == "]") --inner;
                if (inner < 0) break;
                value.push_back(std::move(v));
                // A reference is complete at its "R"; a dictionary or array when it closes.
                if (inner == 0 && (value.size() >= 3 || value.front() == "<<" || value.front() == "[")) break;
            }
            labels.entrypos = start;
            labels.entrylen = fb.GetLexPos() - start;
            found = inner == 0 && !value.empty();
        }
    }
    fb.SetLexPos(saved);
    return found;
}

// The range whose pages include page (the last that starts at or before it).
const PageLabelRange* RangeOf(const std::vector<PageLabelRange>& ranges, int32_t page) {
    auto it = std::upper_bound(ranges.begin(), ranges.end(), page,
                               [](int32_t p, const PageLabelRange& r) { return p < r.first; });
    return it == ranges.begin() ? nullptr : &*std::prev(it);
}

std::string RangeDictionary(const std::string& style, const std::string& prefix, int64_t start) {
    std::string d = "<<";
    if (!style.empty()) d += " /S " + style;
    if (!prefix.empty()) d += " /P " + prefix;
    if (start != 1) d += " /St " + std::to_string(start);
    return d + " >>";
}

}  // namespace

LoadedPageLabels ReadPageLabels(DocumentState& doc) {
    LoadedPageLabels labels;
    std::vector<std::string> value;
    if (!FindEntry(doc, labels, value)) return labels;
    size_t from = 0;
    const TokenNode root = ParseTokenValue(value, from);
    TreeReader(doc, labels).Node(root, 0);
    std::stable_sort(labels.ranges.begin(), labels.ranges.end(),
                     [](const PageLabelRange& a, const PageLabelRange& b) { return a.first < b.first; });
    return labels;
}

std::string KeptPageLabelsEntry(const LoadedPageLabels& labels, const std::vector<bool>& keep) {
    std::string nums;
    int32_t index = 0;  // the page's place in the part
    const PageLabelRange* previousRange = nullptr;
    int32_t previousPage = -2;
    for (size_t i = 0; i < keep.size() && i <= static_cast<size_t>(INT32_MAX); ++i) {
        if (!keep[i]) continue;
        const auto page = static_cast<int32_t>(i);
        const PageLabelRange* range = RangeOf(labels.ranges, page);
        // A page before the first range is labelled by readers with its page number.
        const bool continues = range == previousRange && page == previousPage + 1;
        if (!continues) {
            const std::string dict = range != nullptr
                                         ? RangeDictionary(range->style, range->prefix,
                                                           int64_t{range->start} + (page - range->first))
                                         : RangeDictionary("/D", "", int64_t{page} + 1);
            nums += (nums.empty() ? "" : " ") + std::to_string(index) + " " + dict;
        }
        previousRange = range;
        previousPage = page;
        ++index;
    }
    return " /PageLabels << /Nums [ " + nums + " ] >> ";
}

}  // namespace halvora
