// The bookmark editor's commands on the document's bookmark tree.
#include "document/bookmark_edit.h"

#include "model/document_state.h"
#include "model/modified_state.h"

#include <cmath>

namespace halvora {

namespace {

BookmarkTree& Tree(DocumentState& doc) { return doc.outlines.bookmarks; }

void PointAt(DocumentState& doc, TBookData& data, bool gotopage, double pageed3) {
    data.gotopage = gotopage;
    data.pagenr = static_cast<int32_t>(std::nearbyint(pageed3));
    data.xp = doc.bookmarkpick.globalxp;
    data.yp = doc.bookmarkpick.globalyp;
}

BookmarkNode* AddUntitled(DocumentState& doc, BookmarkNode* parent, double pageed3) {
    BookmarkNode* node = Tree(doc).Add(parent, doc.translation.LanguageMessage(60));
    PointAt(doc, node->data, true, pageed3);
    SetStateToModified(doc);
    return node;
}

// The sibling before or after the node, null at either end.
BookmarkNode* Sibling(DocumentState& doc, const BookmarkNode& node, int step) {
    auto& siblings = Tree(doc).SiblingsOf(node);
    const size_t k = BookmarkTree::IndexOf(siblings, &node);
    if (k >= siblings.size()) return nullptr;
    if (step < 0) return k > 0 ? siblings[k - 1].get() : nullptr;
    return k + 1 < siblings.size() ? siblings[k + 1].get() : nullptr;
}

void AfterStructureChange(DocumentState& doc) {
    if (!Tree(doc).TopLevel().empty()) BookmarkTree::FullExpand(*Tree(doc).TopLevel().front());
    SetStateToModified(doc);
}

}  // namespace

BookmarkNode* NewBookBtnClick(DocumentState& doc, BookmarkNode* selected, double pageed3) {
    return AddUntitled(doc, selected ? selected->parent : nullptr, pageed3);
}

BookmarkNode* NewChildBookBtnClick(DocumentState& doc, BookmarkNode* selected, double pageed3) {
    BookmarkNode* node = AddUntitled(doc, selected, pageed3);
    if (selected) BookmarkTree::FullExpand(*selected);
    return node;
}

void DelBookBtnClick(DocumentState& doc, BookmarkNode* selected) {
    if (selected) Tree(doc).Delete(selected);
    SetStateToModified(doc);
}

void SetActualPageBtnClick(DocumentState& doc, BookmarkNode* selected, double pageed3) {
    if (selected) PointAt(doc, selected->data, true, pageed3);
    SetStateToModified(doc);
}

void NotToNoPageBtnClick(DocumentState& doc, BookmarkNode* selected, double pageed3) {
    if (selected) PointAt(doc, selected->data, false, pageed3);
    SetStateToModified(doc);
}

void MoveBookUpBtnClick(DocumentState& doc, BookmarkNode* selected) {
    if (selected) {
        if (BookmarkNode* previous = Sibling(doc, *selected, -1)) Tree(doc).Move(selected, selected->parent, previous);
    }
    AfterStructureChange(doc);
}

void MoveBookDownBtnClick(DocumentState& doc, BookmarkNode* selected) {
    if (selected) {
        if (BookmarkNode* next = Sibling(doc, *selected, 1)) Tree(doc).Move(next, selected->parent, selected);
    }
    AfterStructureChange(doc);
}

void LevelUpBtnClick(DocumentState& doc, BookmarkNode* selected) {
    if (selected && selected->parent) {
        BookmarkNode* parent = selected->parent;
        Tree(doc).Move(selected, parent->parent, parent);
    }
    AfterStructureChange(doc);
}

void LevelDownClick(DocumentState& doc, BookmarkNode* selected) {
    if (selected) {
        if (BookmarkNode* next = Sibling(doc, *selected, 1)) Tree(doc).Move(selected, next, nullptr);
    }
    AfterStructureChange(doc);
}

void PickBookmarkTarget(DocumentState& doc, int32_t x, int32_t y, double dpi, double zoom) {
    if (!(dpi > 0) || !(zoom > 0)) return;
    const PagePointPt p = PointFromPreviewClick(x, y, dpi, zoom);
    doc.bookmarkpick = {p.x, p.y};
}

PreviewPoint BookmarkTargetMarker(const DocumentState& doc, double dpi, double zoom) {
    return PreviewPixelOf(doc.bookmarkpick.globalxp, doc.bookmarkpick.globalyp, dpi, zoom);
}

}  // namespace halvora
