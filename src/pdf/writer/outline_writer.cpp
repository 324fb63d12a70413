// The outline of the save. Items get their numbers from the unreserved range, taken in
// breadth-first order before any item is written, so /First, /Last, /Prev, /Next and /Parent
// all name the item meant.
#include "pdf/writer/outline_writer.h"

#include "model/document_state.h"
#include "foundation/number_text.h"
#include "pdf/writer/object_marking.h"
#include "pdf/writer/pdf_string_encoders.h"
#include "pdf/writer/save_in_progress.h"

#include <deque>
#include <unordered_map>
#include <vector>

namespace halvora {

namespace {

using Node = BookmarkTree::Node;

std::string Ref(int32_t obj, int32_t gen) { return std::to_string(obj) + " " + std::to_string(gen) + " R"; }

// False only for a patched catalog that had no outline root: the one case where
// ReserveOutlinesEntry takes a new number and inserts an /Outlines entry.
bool RootKeepsLoadedNumber(const DocumentState& doc) { return !doc.catalog.pagessetted || doc.catalog.outsetted; }


// The keys are addresses of nodes in the bookmark tree, so the tree must not change between
// NumberItems and the last WriteItem.
struct OutlineNumbers {
    std::vector<const Node*> order;  // breadth first
    std::unordered_map<const Node*, int32_t> number;
    std::unordered_map<const Node*, size_t> place;  // index among its siblings
};

// Works through a queue of sibling lists. With A (children A1, A2) and B at the top, the order is
// A, B, A1, A2. Nothing is written here, because A's /Next and /First already need the numbers of
// B and A1.
OutlineNumbers NumberItems(const BookmarkTree& tree, SaveInProgress& save) {
    OutlineNumbers n;
    std::deque<const std::vector<std::unique_ptr<Node>>*> queue{&tree.TopLevel()};
    while (!queue.empty()) {
        const auto* group = queue.front();
        queue.pop_front();
        for (size_t k = 0; k < group->size(); ++k) {
            const Node* node = (*group)[k].get();
            n.order.push_back(node);
            n.place[node] = k;
            n.number[node] = save.NextUnreserved();
            if (!node->children.empty()) queue.push_back(&node->children);
        }
    }
    return n;
}

void WriteDestination(const DocumentState& doc, SaveInProgress& save, const TBookData& d) {
    if (d.gotopage) {
        // Page numbers count from 1, so 0 must be turned away before 1 is subtracted for the
        // index. The item is then written without a destination and still serves as a title in the
        // tree.
        if (d.pagenr < 1 || static_cast<uint32_t>(d.pagenr) > doc.pages.count) return;
        const TPageRec& page = doc.pages[static_cast<uint32_t>(d.pagenr - 1)];
        if (page.deleted) return;  // a deleted page is freed: the destination would name nothing
        // The stored height counts down from the top of the page box, while PDF counts upwards:
        // with y2 at 842 and yp at 100 the line says 742. The null leaves the viewer's zoom
        // unchanged.
        save.WritePDFLine("/Dest [ " + Ref(page.obj, page.gen) + " /XYZ " + FloatToStrPlain(d.xp) + " " +
                          FloatToStrPlain(page.pagebox.y2 - d.yp) + " null ]");
        return;
    }
    // Without a page target, the stored texts go out as they are, one per line; empty ones are
    // skipped.
    for (const std::u16string* text : {&d.a, &d.dest, &d.se}) {
        if (!text->empty()) save.WritePDFLine(*text);
    }
}

// Expects every node it refers to in n, as at() throws for a missing one.
void WriteItem(const DocumentState& doc, SaveInProgress& save, const OutlineNumbers& n, const Node& node,
               const std::string& parentref) {
    const int32_t self = n.number.at(&node);
    // A top-level item has no parent node, so its neighbours come from the tree's top list. This
    // must be the same list NumberItems counted k in, or /Prev and /Next would name the wrong
    // items.
    const auto& siblings = node.parent ? node.parent->children : doc.outlines.bookmarks.TopLevel();
    const size_t k = n.place.at(&node);
    save.OpenObjectAs(self, 0);
    save.WritePDFLine("<<");
    save.WritePDFLine(u"/Title (" + EncodePDFStringUTF16OctalW(node.caption) + u")");
    save.WritePDFLine("/Parent " + parentref);
    if (k > 0) save.WritePDFLine("/Prev " + Ref(n.number.at(siblings[k - 1].get()), 0));
    if (k + 1 < siblings.size()) save.WritePDFLine("/Next " + Ref(n.number.at(siblings[k + 1].get()), 0));
    WriteDestination(doc, save, node.data);
    if (!node.children.empty()) {
        save.WritePDFLine("/First " + Ref(n.number.at(node.children.front().get()), 0));
        save.WritePDFLine("/Last " + Ref(n.number.at(node.children.back().get()), 0));
    }
    save.WritePDFLine(">>");
    save.WritePDFLine("endobj");
}

}  // namespace

bool OutlineRootLeftOut(const DocumentState& doc) {
    const CatalogState& c = doc.catalog;
    if (!doc.outlines.bookmarks.TopLevel().empty()) return false;
    // A catalog that is copied unpatched keeps its /Outlines entry, which must then name a root.
    if (!c.pagessetted) return false;
    // A loaded root can be dropped only if the length of its catalog entry is known, so that the
    // entry can go too. Otherwise an empty root is written for the entry to name.
    return !c.outsetted || c.outlinesentrylen > 0;
}

// Decides by the same two tests as WriteOutlines, so the bookmarks and catalog state they read
// must not change between the two calls.
void ReserveOutlinesEntry(DocumentState& doc, SaveInProgress& save) {
    DocumentLevelSaveNumbers& n = doc.savenumbers;
    if (OutlineRootLeftOut(doc)) {
        n.outobj = n.outgen = 0;
        return;
    }
    if (RootKeepsLoadedNumber(doc)) {
        n.outobj = doc.catalog.outobj;
        n.outgen = doc.catalog.outgen;
        return;
    }
    n.outgen = 0;
    // The number goes into the catalog entry now, long before the root object itself is written.
    n.outobj = save.Reserve();
    save.outlinesentry = "/Outlines " + std::to_string(n.outobj) + " 0 R\r\n";
}

void MarkOutlineItemsWrittenAnew(DocumentState& doc, SaveInProgress& save) {
    for (const TOldOut& old : doc.outlines.oldouts) {
        // Numbers outside the table of marks are skipped; 0 names no object.
        if (old.obj > 0 && static_cast<size_t>(old.obj) < save.replaced.size()) {
            save.replaced[static_cast<size_t>(old.obj)] = 1;
        }
    }
}

void WriteOutlines(DocumentState& doc, SaveInProgress& save) {
    const DocumentLevelSaveNumbers& nums = doc.savenumbers;
    if (OutlineRootLeftOut(doc)) return;
    if (RootKeepsLoadedNumber(doc)) {
        // Without a root in the catalog there is nothing the items could hang off; a number
        // outside the loaded table would be written over a number this save gives another object.
        if (!doc.catalog.outsetted || nums.outobj <= 0 || nums.outobj >= doc.xref.aobs()) return;
        save.OpenObjectAs(nums.outobj, nums.outgen);
    } else {
        if (nums.outobj == 0) return;
        // Reserved numbers are given out in the order of their reservation. This call must
        // therefore keep the place among the writers that ReserveOutlinesEntry had among the
        // reservations, or the root would get another number than the catalog and the items name.
        save.OpenObject();
    }
    const BookmarkTree& tree = doc.outlines.bookmarks;
    // All items are numbered before the root's lines are written, since /First and /Last need
    // them.
    const OutlineNumbers n = NumberItems(tree, save);
    save.WritePDFLine("<<");
    save.WritePDFLine("/Type /Outlines");
    save.WritePDFLine("/Count " + std::to_string(tree.Count()));
    if (!tree.TopLevel().empty()) {
        save.WritePDFLine("/First " + Ref(n.number.at(tree.TopLevel().front().get()), 0));
        save.WritePDFLine("/Last " + Ref(n.number.at(tree.TopLevel().back().get()), 0));
    }
    save.WritePDFLine(">>");
    save.WritePDFLine("endobj");
    const std::string rootref = Ref(nums.outobj, nums.outgen);
    for (const Node* node : n.order) {
        // Top-level items hang off the root, deeper ones off their parent item, whose generation
        // is 0 like that of every item written here.
        const std::string parentref = node->parent ? Ref(n.number.at(node->parent), 0) : rootref;
        WriteItem(doc, save, n, *node, parentref);
    }
}

}  // namespace halvora
