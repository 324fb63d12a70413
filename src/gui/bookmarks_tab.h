// The "Bookmarks" tab: the outline as a tree with captions edited in place, the editing buttons
// and popup, and a page preview on which a click picks the bookmark's target (a red X marks it).
// The tree itself is the document's BookmarkTree; this is its view.
#pragma once

#include "model/outline_tree.h"
#include "render/view_host.h"

#include <QTreeWidget>
#include <QWidget>

#include <cstdint>

class QLabel;
class QMenu;
class QScrollArea;
class QSpinBox;
class QToolButton;

namespace halvora {

class DocumentState;
class PagePreviewBox;

class TBookmarksTab final : public QWidget {
    Q_OBJECT
public:
    TBookmarksTab(DocumentState& doc, ViewHost& host, QWidget* parent);

    // The tree view from the document's bookmark tree (after opening or a change).
    void Refill();
    // The preview of page PageEd3 with the picked point.
    void PaintBox3Paint();
    // The node of the selected item; null without one.
    BookmarkTree::Node* SelectedNode() const;
    // Selecting a node shows where it points.
    void TreeView1Click();
    // Entering the tab: the preview shows the page of the page view.
    void ShowPage(int32_t page);

    QTreeWidget* TreeView1 = nullptr;
    QLabel* StatusBar2 = nullptr;
    PagePreviewBox* PaintBox3 = nullptr;
    QScrollArea* ScrollBox3 = nullptr;
    QSpinBox* ZoomEd3 = nullptr;
    QSpinBox* PageEd3 = nullptr;
    QMenu* Bookmarkpopup = nullptr;
    QToolButton *NewBookBtn = nullptr, *NewChildBookBtn = nullptr, *DelBookBtn = nullptr, *EditCaptionBtn = nullptr;
    QToolButton *MoveBookUpBtn = nullptr, *MoveBookDownBtn = nullptr, *LevelUpBtn = nullptr, *LevelDown = nullptr;
    QToolButton *SetActualPageBtn = nullptr, *NotToNoPageBtn = nullptr, *SetTo00Btn = nullptr;

signals:
    void documentChanged();
    // A node's target page (1-based) for the page view.
    void pageChosen(int32_t page);

private:
    void BuildButtons(QWidget* bar);
    void BuildPopup();
    // Runs an edit on the selected node, then shows the tree again with `select` selected.
    void Edit(const std::function<BookmarkTree::Node*(BookmarkTree::Node* selected)>& edit);
    void StartCaptionEdit();
    QTreeWidgetItem* ItemOf(const BookmarkTree::Node* node) const;
    double dpi() const;

    DocumentState& doc_;
    ViewHost& host_;
    bool filling_ = false;
};

}  // namespace halvora
