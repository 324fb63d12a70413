// The walk over the page tree: every node is read once, in document order, and hands the
// inherited /Resources and /MediaBox on to its children.
#include "pdf/file/page_tree.h"

#include "model/document_state.h"
#include "model/parsed_dictionary_keys.h"
#include "model/token_bytes.h"
#include "foundation/number_text.h"
#include "pdf/file/xref_table.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

namespace halvora {

namespace {
// Tells box numbers apart in the conversion's error text.
constexpr int kBoxNumberSite = 0;
// The keys the walk and the page records read from a node; the values of the others (a long
// document's pages repeat /Parent, /BleedBox, /TrimBox, ...) are passed over, not copied.
// EnsurePageEntries parses a page in full when a writer needs its entries.
constexpr std::string_view kPageTreeKeys[] = {"/Type",      "/Kids",     "/MediaBox", "/CropBox",
                                              "/Rotate",    "/Resources", "/Contents", "/Annots"};
}  // namespace

bool FindReferencedObject(DocumentState& doc, std::string_view objtoken, std::string_view gentoken) {
    int32_t obj = 0;
    int32_t gen = 0;
    // Object numbers below 1 never name an object; this also keeps a file from using the
    // look-up's move-to-position form.
    if (!TokenToInt(objtoken, obj) || !TokenToInt(gentoken, gen) || obj < 1) return false;
    return findobjstart(doc, obj, gen);
}

bool TokenToFloat(std::string_view token, float& value) {
    // A whole number of up to nine digits, as boxes are mostly written ("612"), is exact in a
    // double: its value is the one the full conversion gives, without its cost for every page.
    const bool negative = !token.empty() && token[0] == '-';
    const std::string_view digits = token.substr(negative ? 1 : 0);
    if (!digits.empty() && digits.size() <= 9 &&
        std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        int32_t n = 0;
        for (const char c : digits) n = n * 10 + (c - '0');
        const double whole = n;
        value = static_cast<float>(negative ? -whole : whole);
        return true;
    }
    try {
        value = static_cast<float>(StrToFloatChecked(token, kBoxNumberSite));
        return true;
    } catch (const StrToFloatError&) {
        return false;
    }
}

namespace {

// A number of a box array, which may itself be stored as an object of its own ("6 0 R"); held
// keeps the number read from such an object.
bool BoxElement(DocumentState& doc, std::span<const std::string_view> a, size_t& i, std::string& held,
                std::string_view& number) {
    if (i >= a.size()) return false;
    if (i + 2 < a.size() && a[i + 2] == "R") {
        FileBuffer& fb = doc.fb;
        const int32_t saved = fb.GetLexPos();
        const bool found = FindReferencedObject(doc, a[i], a[i + 1]);
        if (found) held = fb.ReadToken();
        number = held;
        fb.SetLexPos(saved);
        i += 3;
        return found;
    }
    number = a[i++];
    return true;
}

// The tokens after the "[" of a box array that the entry refers to ("5 0 R").
bool ReferencedBoxTokens(DocumentState& doc, std::span<const std::string_view> t, std::vector<std::string>& a) {
    if (t.size() < 4 || t[3] != "R") return false;
    FileBuffer& fb = doc.fb;
    const int32_t saved = fb.GetLexPos();
    const bool found = FindReferencedObject(doc, t[1], t[2]) && fb.ReadToken() == "[";
    // Four numbers, each at most "n g R": twelve tokens are all a box can use.
    for (int k = 0; found && k < 12; ++k) {
        std::string token = fb.ReadToken();
        if (token == "]" || token.empty()) break;
        a.push_back(std::move(token));
    }
    fb.SetLexPos(saved);
    return found;
}

}  // namespace

bool ReadBoxValue(DocumentState& doc, const TDirEntry& e, TPageBox& box) {
    const std::vector<std::string_view> tokens(e.tokens.begin(), e.tokens.end());
    return ReadBoxValue(doc, tokens, box);
}

bool ReadBoxValue(DocumentState& doc, std::span<const std::string_view> tokens, TPageBox& box) {
    // The tokens after the "[": the entry's own, without a copy, or those of the array it refers to.
    std::vector<std::string> referenced;
    std::vector<std::string_view> referencedViews;
    std::span<const std::string_view> a;
    if (tokens.size() >= 2 && tokens[1] == "[") {
        a = tokens.subspan(2);
    } else {
        if (!ReferencedBoxTokens(doc, tokens, referenced)) return false;
        referencedViews.assign(referenced.begin(), referenced.end());
        a = referencedViews;
    }
    std::string held[4];
    std::string_view n[4];
    size_t i = 0;
    for (size_t k = 0; k < 4; ++k) {
        if (!BoxElement(doc, a, i, held[k], n[k])) return false;
    }
    TPageBox b;
    if (!TokenToFloat(n[0], b.x1) || !TokenToFloat(n[1], b.y1) || !TokenToFloat(n[2], b.x2) ||
        !TokenToFloat(n[3], b.y2)) {
        return false;
    }
    if (b.x2 < b.x1) std::swap(b.x1, b.x2);
    if (b.y2 < b.y1) std::swap(b.y1, b.y2);
    box = b;
    return true;
}

namespace {

struct Inherited {
    std::vector<std::string> resources;
    int32_t respos = 0;
    bool hasres = false;
    bool ownres = false;
    TPageBox mediabox;
    bool hasmediabox = false;
    int32_t rotate = 0;
    bool hasrotate = false;
};

bool IsReference(const KeptEntry& e) { return e.tokens.size() >= 4 && e.tokens[3] == "R"; }

void TakeResources(DocumentState& doc, const KeptEntry& e, std::vector<std::string>& resources, int32_t& respos,
                   bool& hasres, bool& ownres) {
    resources.assign(e.tokens.begin(), e.tokens.end());
    if (!IsReference(e)) {
        respos = e.valuepos;
        hasres = true;
        ownres = true;
        return;
    }
    FileBuffer& fb = doc.fb;
    const int32_t saved = fb.GetLexPos();
    if (FindReferencedObject(doc, e.tokens[1], e.tokens[2])) {
        respos = fb.GetLexPos();
        hasres = true;
        ownres = true;
    }
    fb.SetLexPos(saved);
}

// Whether the dictionary just parsed is a stream's: "stream" follows at the lexer position, as a
// raw word. Where the word's end lies inside the buffer it is told from the bytes: every page of
// a long document asks.
bool DictionaryOpensAStream(FileBuffer& fb) {
    const int32_t p = fb.GetLexPos();
    if (p >= 0 && p < fb.flen - 6) {
        const uint8_t* const word = fb.fi + p;
        const uint8_t end = word[6];
        return std::memcmp(word, "stream", 6) == 0 && (token_bytes::IsWhite(end) || end == '[' || end == '<');
    }
    const int32_t saved = fb.GetLexPos();
    const bool stream = fb.ReadRawWord() == "stream";
    fb.SetLexPos(saved);
    return stream;
}

// Inserts one child at the insertion point with the node's inherited values as they are now.
// Children beyond the depth limit are not inserted: their subtree counts as missing.
bool InsertChild(DocumentState& doc, std::string_view objtoken, std::string_view gentoken,
                 const Inherited& inherited) {
    PageTreeState& tree = doc.pagetree;
    int32_t obj = 0;
    int32_t gen = 0;
    if (!TokenToInt(objtoken, obj) || !TokenToInt(gentoken, gen)) return false;
    if (tree.insertdepth > kMaxPageTreeDepth) {
        doc.parse.er = true;
        return false;
    }
    TPageNode* node = tree.nodes.Insert(tree.insertpoint);
    if (!node) return false;
    ++tree.insertpoint;
    node->obj = obj;
    node->gen = gen;
    node->resources = inherited.resources;
    node->respos = inherited.respos;
    node->hasres = inherited.hasres;
    node->ownres = false;
    node->hasmediabox = inherited.hasmediabox;
    node->mediabox = inherited.mediabox;
    node->hasrotate = inherited.hasrotate;
    node->rotate = inherited.rotate;
    node->depth = tree.insertdepth;
    return true;
}

// Children listed in the referenced array object, read in groups of three up to "]".
bool InsertReferencedKids(DocumentState& doc, const KeptEntry& e, const Inherited& inherited) {
    FileBuffer& fb = doc.fb;
    const int32_t saved = fb.GetLexPos();
    bool inserted = false;
    if (FindReferencedObject(doc, e.tokens[1], e.tokens[2]) && fb.ReadToken() == "[") {
        while (fb.GetLexPos() <= fb.flen) {
            std::string first = fb.ReadToken();
            if (first == "]") break;
            if (first == "<<") {
                doc.pagetree.kidsinplace = true;
                break;
            }
            std::string second = fb.ReadToken();
            std::string third = fb.ReadToken();
            if (third == "R" && InsertChild(doc, first, second, inherited)) inserted = true;
            if (second == "]" || third == "]") break;
        }
    }
    fb.SetLexPos(saved);
    return inserted;
}

// Room in a growing list for more records at once, when that at least doubles it: a long
// document's lists are then made in their place instead of being moved at every doubling, onto
// fresh memory each time. Doubling keeps the growth geometric.
template <class List>
void MakeRoomFor(List& list, size_t wanted) {
    if (list.count == list.capacity() && wanted >= 2 * size_t(list.capacity())) list.Reserve(wanted);
}

// Nothing reads a walked node's resource tokens again: its children have their copies and its
// page record was made. Given back at once, a long document's pages do not each hold theirs to
// the end of the walk.
void ReleaseResources(TPageNode& node) { std::vector<std::string>().swap(node.resources); }

bool InsertKids(DocumentState& doc, const KeptEntry& e, const Inherited& inherited) {
    const auto& t = e.tokens;
    if (t[1] != "[") return IsReference(e) && InsertReferencedKids(doc, e, inherited);
    if (std::find(t.begin() + 2, t.end(), "<<") != t.end()) doc.pagetree.kidsinplace = true;
    MakeRoomFor(doc.pagetree.nodes, doc.pagetree.nodes.count + (t.size() - 2) / 3);
    bool inserted = false;
    for (size_t i = 2; i + 2 < t.size() && t[i] != "]"; i += 3) {
        if (t[i + 2] == "R" && InsertChild(doc, t[i], t[i + 1], inherited)) inserted = true;
    }
    return inserted;
}

}  // namespace

int32_t NormalisedPageRotation(int32_t r) {
    int64_t v = r;
    if (v > 360) v = (v - 1) % 360 + 1;
    if (v < 0) {
        v %= 360;
        if (v < 0) v += 360;
    }
    return static_cast<int32_t>(v);
}

bool WalkPageTree(DocumentState& doc, KeptEntries& node, std::vector<std::string>& resources, int32_t& respos,
                  bool& hasres, bool& ownres, TPageBox& mediabox, bool& hasmediabox, int32_t& rotate, bool& hasrotate,
                  bool keepparse) {
    ParsedObjectStack& parse = doc.parse;
    parse.FreeParsedObject();
    node.Read(parse, doc.fb, kPageTreeKeys);
    doc.pagetree.cannotfindrealpageobject = false;
    for (const KeptEntry& e : node.entries()) {
        if (e.tokens.size() >= 2 && e.tokens[0] == "/Type" && e.tokens[1] == "/Pages") {
            doc.pagetree.cannotfindrealpageobject = true;
        }
    }
    for (const KeptEntry& e : node.entries()) {
        if (e.tokens.empty()) continue;
        const std::string_view key = e.tokens[0];
        if (key == "/Resources") {
            TakeResources(doc, e, resources, respos, hasres, ownres);
        } else if (key == "/MediaBox") {
            if (ReadBoxValue(doc, e.tokens, mediabox)) hasmediabox = true;
        } else if (key == "/Rotate" && e.tokens.size() == 2) {
            // Like the media box, a node's rotation holds for the pages below it.
            int32_t r = 0;
            if (TokenToInt(e.tokens[1], r)) {
                rotate = NormalisedPageRotation(r);
                hasrotate = true;
            }
        }
    }
    // What the children inherit, taken only for a node with children: a page's list of resource
    // tokens is not copied again.
    std::optional<Inherited> inherited;
    bool inserted = false;
    for (const KeptEntry& e : node.entries()) {
        if (e.tokens.size() < 3 || e.tokens[0] != "/Kids") continue;
        if (!inherited) inherited = Inherited{resources, respos, hasres, ownres, mediabox, hasmediabox, rotate, hasrotate};
        if (InsertKids(doc, e, *inherited)) inserted = true;
    }
    if (!keepparse) parse.FreeParsedObject();
    return inserted;
}

void ReadPageTree(DocumentState& doc) {
    PageTreeState& tree = doc.pagetree;
    tree.Clear();
    if (doc.catalog.pagesobj > 0) tree.expanded.insert(doc.catalog.pagesobj);
    // One list for every node's entries: its room is reused from node to node.
    KeptEntries entries;
    {
        Inherited root;
        WalkPageTree(doc, entries, root.resources, root.respos, root.hasres, root.ownres, root.mediabox,
                     root.hasmediabox, root.rotate, root.hasrotate);
    }
    // Children are inserted right after their parent, so every node before the first unwalked one
    // has been walked, and the search can go on from where it stood.
    for (uint32_t i = 0; i < tree.nodes.count; ++i) {
        TPageNode& node = tree.nodes[i];
        if (node.walked) continue;
        node.walked = true;
        // Every node from this one on gives at most one page record.
        MakeRoomFor(doc.pages, doc.pages.count + (tree.nodes.count - i));
        if (tree.expanded.count(node.obj)) {
            // Met again (a cycle or a shared subtree): its pages are already in the list.
            node.pagesnode = true;
            continue;
        }
        if (!findobjstart(doc, node.obj, node.gen)) {
            doc.parse.er = true;
            // A page whose object is missing keeps what it inherits.
            AddPageRecord(doc, node, nullptr);
            ReleaseResources(node);
            continue;
        }
        // The node's list is taken, not copied: it is given back to the node after the walk.
        Inherited v{std::move(node.resources), node.respos, node.hasres, node.ownres,
                    node.mediabox, node.hasmediabox, node.rotate, node.hasrotate};
        const int32_t obj = node.obj;
        tree.insertpoint = static_cast<int32_t>(i) + 1;
        tree.insertdepth = node.depth + 1;
        const bool haskids = WalkPageTree(doc, entries, v.resources, v.respos, v.hasres, v.ownres, v.mediabox,
                                          v.hasmediabox, v.rotate, v.hasrotate, true);
        // Inserting may have moved the list: take the node afresh.
        TPageNode& walked = tree.nodes[i];
        walked.haskids = haskids;
        walked.pagesnode = tree.cannotfindrealpageobject;
        walked.resources = std::move(v.resources);
        walked.respos = v.respos;
        walked.hasres = v.hasres;
        walked.ownres = v.ownres;
        walked.mediabox = v.mediabox;
        walked.hasmediabox = v.hasmediabox;
        walked.rotate = v.rotate;
        walked.hasrotate = v.hasrotate;
        if (haskids) tree.expanded.insert(obj);
        // A leaf is a page: its record is read from the parse just made, so that each page object
        // is parsed once. The walk meets the leaves in document order. A stream is no page (a
        // damaged tree that names another page's content among its kids): the object keeps its
        // own use, and a page under its number would be written twice on saving.
        if (!walked.haskids && !walked.pagesnode && !DictionaryOpensAStream(doc.fb)) AddPageRecord(doc, walked, &entries);
        ReleaseResources(walked);
        doc.parse.FreeParsedObject();
    }
}

}  // namespace halvora
