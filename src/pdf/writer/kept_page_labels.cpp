#include "pdf/writer/kept_page_labels.h"

#include "model/document_state.h"
#include "pdf/file/xref_table.h"
#include "pdf/writer/loaded_object_copy.h"
#include "pdf/writer/token_tree.h"
#include "pdf/writer/written_objects.h"

#include <algorithm>
#include <climits>
#include <deque>
#include <map>
#include <optional>
#include <set>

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

// The page objects of the loaded page tree in document order; the walk stops at loops, at depth
// and at more leaves than the document has page records.
class PageTreeReader {
public:
    PageTreeReader(DocumentState& doc, size_t limit) : doc_(doc), limit_(limit) {}

    void Node(int32_t n, int depth) {
        if (n <= 0 || depth > kMaxTreeDepth || pages.size() > limit_ || !seen_.insert(n).second) return;
        const TokenNode node = ObjectValue(doc_, n);
        const TokenNode* kids = Entry(node, "/Kids");
        if (kids == nullptr) {
            pages.push_back(n);
            return;
        }
        if (kids->kind != TokenNode::Kind::Array) return;
        for (const TokenNode& kid : kids->items) Node(ReferenceNumber(kid), depth + 1);
    }

    std::vector<int32_t> pages;

private:
    DocumentState& doc_;
    size_t limit_;
    std::set<int32_t> seen_;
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

std::vector<int32_t> LoadedPlacesOfPages(DocumentState& doc) {
    const size_t count = doc.pages.count;
    std::vector<int32_t> places(count);
    for (size_t i = 0; i < count; ++i) places[i] = static_cast<int32_t>(i);
    const TokenNode root = doc.xref.rootsetted ? ObjectValue(doc, doc.xref.rootobj) : TokenNode{};
    const TokenNode* pagesEntry = Entry(root, "/Pages");
    if (pagesEntry == nullptr) return places;
    PageTreeReader tree(doc, count);
    tree.Node(ReferenceNumber(*pagesEntry), 0);
    if (tree.pages.size() != count) return places;
    // A page object the tree names twice gives its places in order.
    std::map<int32_t, std::deque<int32_t>> placesOf;
    for (size_t i = 0; i < count; ++i) placesOf[tree.pages[i]].push_back(static_cast<int32_t>(i));
    std::vector<int32_t> found(count);
    for (size_t i = 0; i < count; ++i) {
        auto it = placesOf.find(doc.pages[i].obj);
        if (it == placesOf.end() || it->second.empty()) return places;
        found[i] = it->second.front();
        it->second.pop_front();
    }
    return found;
}

std::string KeptPageLabelsEntry(const LoadedPageLabels& labels, const std::vector<int32_t>& places) {
    std::string nums;
    int32_t index = 0;  // the page's place in what is written
    const PageLabelRange* previousRange = nullptr;
    int32_t previousPage = -2;
    bool previousPlaced = false;
    for (const int32_t page : places) {
        if (index == INT32_MAX) break;
        const bool placed = page >= 0;
        const PageLabelRange* range = placed ? RangeOf(labels.ranges, page) : nullptr;
        // A page before the first range is labelled by readers with its page number.
        const bool continues = placed && previousPlaced && range == previousRange && page == previousPage + 1;
        if (!continues) {
            std::string dict;
            if (range != nullptr) {
                dict = RangeDictionary(range->style, range->prefix, int64_t{range->start} + (page - range->first));
            } else {
                dict = RangeDictionary("/D", "", int64_t{placed ? page : index} + 1);
            }
            nums += (nums.empty() ? "" : " ") + std::to_string(index) + " " + dict;
        }
        previousRange = range;
        previousPage = page;
        previousPlaced = placed;
        ++index;
    }
    return " /PageLabels << /Nums [ " + nums + " ] >> ";
}

}  // namespace halvora
