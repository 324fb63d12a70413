// The "Bookmarks" tab's tree view, buttons and target preview.
#include "gui/bookmarks_tab.h"

#include "document/bookmark_edit.h"
#include "document/bookmark_targets.h"
#include "gui/number_boxes.h"
#include "gui/page_icons.h"
#include "gui/page_preview_box.h"
#include "model/document_state.h"
#include "render/page_picture.h"
#include "model/modified_state.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QScrollArea>
#include <QSpinBox>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>
#include <unordered_map>

namespace halvora {

namespace {

using Node = BookmarkTree::Node;

// Each tree item keeps the address of its document node as an integer in its user data. The item
// does not own the node, so an item made before an edit that frees nodes must not have its address
// followed afterwards; Edit rebuilds the tree for that reason. A null item, or one without stored
// data, gives null.
Node* NodeOf(const QTreeWidgetItem* item) {
    return item ? reinterpret_cast<Node*>(item->data(0, Qt::UserRole).value<quintptr>()) : nullptr;
}

}  // namespace

TBookmarksTab::TBookmarksTab(DocumentState& doc, ViewHost& host, QWidget* parent)
    : QWidget(parent), doc_(doc), host_(host) {
    setObjectName("TabSheet5");
    TreeView1 = new QTreeWidget(this);
    TreeView1->setObjectName("TreeView1");
    TreeView1->setHeaderHidden(true);
    TreeView1->setIndentation(19);
    // Only the platform's edit key opens a caption directly. The button and the popup go through
    // StartCaptionEdit, which calls editItem and does not depend on these triggers.
    TreeView1->setEditTriggers(QAbstractItemView::EditKeyPressed);
    TreeView1->setContextMenuPolicy(Qt::CustomContextMenu);
    StatusBar2 = new QLabel(this);
    StatusBar2->setObjectName("StatusBar2");
    auto* bar = new QToolBar(this);
    // The buttons have to exist before BuildPopup, which wires its actions to them, and before the
    // row below, which places SetTo00Btn.
    BuildButtons(bar);
    BuildPopup();

    ZoomEd3 = NumberBox(this, "ZoomEd3", 10, 300, 10, 60);
    ZoomEd3->setSuffix(" %");
    PageEd3 = NumberBox(this, "PageEd3", 1, 10000, 1, 1);
    PaintBox3 = new PagePreviewBox(this);
    PaintBox3->setObjectName("PaintBox3");
    ScrollBox3 = new QScrollArea(this);
    ScrollBox3->setObjectName("ScrollBox3");
    ScrollBox3->setBackgroundRole(QPalette::Dark);
    ScrollBox3->setWidget(PaintBox3);
    PaintBox3->pressed = [this](int32_t x, int32_t y) {
        // The click is converted with the same resolution and zoom that PaintBox3Paint draws with,
        // so the picked point lies under the mouse.
        PickBookmarkTarget(doc_, x, y, dpi(), ZoomEd3->value());
        PaintBox3Paint();
    };

    auto* left = new QVBoxLayout;
    left->addWidget(bar);
    left->addWidget(TreeView1, 1);
    left->addWidget(StatusBar2);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(tr("Zoom:"), this));
    row->addWidget(ZoomEd3);
    row->addWidget(new QLabel(tr("Page:"), this));
    row->addWidget(PageEd3);
    row->addWidget(SetTo00Btn);
    row->addStretch();
    auto* right = new QVBoxLayout;
    right->addLayout(row);
    right->addWidget(new QLabel(tr("Click on a place in the document to select a destination for the bookmark."), this));
    right->addWidget(ScrollBox3, 1);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    layout->addLayout(right, 2);

    connect(ZoomEd3, &QSpinBox::valueChanged, this, &TBookmarksTab::PaintBox3Paint);
    // The box allows up to 10000, so the real limit is applied here. Entering 12 in a document of
    // 10 pages sets 10, which runs this handler again, and that second run paints. Without pages
    // nothing is limited and the preview is just emptied.
    connect(PageEd3, &QSpinBox::valueChanged, this, [this](int page) {
        const int count = static_cast<int>(doc_.pages.count);
        if (count > 0 && page > count) {
            PageEd3->setValue(count);  // comes back here with the page count
            return;
        }
        PaintBox3Paint();
    });
    connect(TreeView1, &QTreeWidget::itemClicked, this, [this] { TreeView1Click(); });
    connect(TreeView1, &QTreeWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { Bookmarkpopup->popup(TreeView1->viewport()->mapToGlobal(at)); });
    // This signal comes for any change of an item, including the ones Refill makes. Only a caption
    // that differs from the node's is stored and marks the document as modified, so closing the
    // editor without a change has no effect.
    connect(TreeView1, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item) {
        Node* node = NodeOf(item);
        if (filling_ || node == nullptr) return;
        const std::u16string caption = item->text(0).toStdU16String();
        if (caption == node->caption) return;
        node->caption = caption;
        SetStateToModified(doc_);
        emit documentChanged();
    });
    // The open or closed state is kept in the node so that Refill can restore it. It does not mark
    // the document as modified.
    connect(TreeView1, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* item) {
        if (Node* n = NodeOf(item); n && !filling_) n->expanded = true;
    });
    connect(TreeView1, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem* item) {
        if (Node* n = NodeOf(item); n && !filling_) n->expanded = false;
    });
}

void TBookmarksTab::BuildButtons(QWidget* bar) {
    auto* tools = static_cast<QToolBar*>(bar);
    auto button = [&](QToolButton*& b, const char* name, const QString& hint, const QString& text) {
        b = new QToolButton(this);
        b->setObjectName(name);
        b->setToolTip(hint);
        b->setText(text);
        // The lambda reads tools by reference. Once it is set to null further down, a button is
        // still created but stays out of the toolbar, which is how SetTo00Btn ends up beside the
        // page box instead.
        if (tools) tools->addWidget(b);
    };
    button(NewBookBtn, "NewBookBtn", tr("New bookmark"), tr("New bookmark"));
    button(NewChildBookBtn, "NewChildBookBtn", tr("New child bookmark"), tr("New child bookmark"));
    button(DelBookBtn, "DelBookBtn", tr("Delete"), tr("Delete"));
    button(EditCaptionBtn, "EditCaptionBtn", tr("Edit description"), QString::fromUtf8("\u270e"));
    button(MoveBookUpBtn, "MoveBookUpBtn", tr("Move upward"), QString::fromUtf8("\u25b2"));
    button(MoveBookDownBtn, "MoveBookDownBtn", tr("Move downward"), QString::fromUtf8("\u25bc"));
    button(LevelUpBtn, "LevelUpBtn", tr("One level up"), QString::fromUtf8("\u25c0"));
    button(LevelDown, "LevelDown", tr("One level down"), QString::fromUtf8("\u25b6"));
    button(SetActualPageBtn, "SetActualPageBtn", tr("Set to actual page"), tr("Set to actual page"));
    button(NotToNoPageBtn, "NotToNoPageBtn", tr("Assign no link to the bookmark"), tr("No link"));
    tools = nullptr;
    button(SetTo00Btn, "SetTo00Btn", tr("Set to left upper corner..."), tr("Set to left upper corner..."));

    // Called at the moment of the click, so the commands get the page the preview shows then and
    // not the one from construction.
    auto page = [this] { return PageEd3->value(); };
    connect(NewBookBtn, &QToolButton::clicked, this, [this, page] {
        Edit([this, page](Node* s) { return NewBookBtnClick(doc_, s, page()); });
        StartCaptionEdit();
    });
    connect(NewChildBookBtn, &QToolButton::clicked, this, [this, page] {
        Edit([this, page](Node* s) { return NewChildBookBtnClick(doc_, s, page()); });
        StartCaptionEdit();
    });
    connect(DelBookBtn, &QToolButton::clicked, this, [this] {
        // Returning null leaves no node to select after the rebuild, as the selected one has just
        // been deleted.
        Edit([this](Node* s) {
            DelBookBtnClick(doc_, s);
            return nullptr;
        });
    });
    connect(EditCaptionBtn, &QToolButton::clicked, this, &TBookmarksTab::StartCaptionEdit);
    // Makes a click handler out of one of the document's move functions. The function pointer is
    // captured by value because the handler outlives this local lambda. The moved node is
    // returned, so it stays selected in its new place.
    const auto move = [this](void (*f)(DocumentState&, Node*)) {
        return [this, f] {
            Edit([this, f](Node* s) {
                f(doc_, s);
                return s;
            });
        };
    };
    connect(MoveBookUpBtn, &QToolButton::clicked, this, move(MoveBookUpBtnClick));
    connect(MoveBookDownBtn, &QToolButton::clicked, this, move(MoveBookDownBtnClick));
    connect(LevelUpBtn, &QToolButton::clicked, this, move(LevelUpBtnClick));
    connect(LevelDown, &QToolButton::clicked, this, move(LevelDownClick));
    connect(SetActualPageBtn, &QToolButton::clicked, this, [this, page] {
        // The tree view is not rebuilt here, so the selection stays. TreeView1Click then reads the
        // node's target again and updates the status line and preview.
        SetActualPageBtnClick(doc_, SelectedNode(), page());
        TreeView1Click();
        emit documentChanged();
    });
    connect(NotToNoPageBtn, &QToolButton::clicked, this, [this, page] {
        NotToNoPageBtnClick(doc_, SelectedNode(), page());
        TreeView1Click();
        emit documentChanged();
    });
    connect(SetTo00Btn, &QToolButton::clicked, this, [this] {
        // Only the picked point is reset and the preview redrawn; no bookmark is touched here, and
        // documentChanged is not emitted.
        doc_.bookmarkpick = {};
        PaintBox3Paint();
    });
}

void TBookmarksTab::BuildPopup() {
    Bookmarkpopup = new QMenu(this);
    Bookmarkpopup->setObjectName("Bookmarkpopup");
    // The actions click the buttons, so popup and toolbar run the same handlers.
    Bookmarkpopup->addAction(tr("New bookmark"), NewBookBtn, &QToolButton::click);
    Bookmarkpopup->addAction(tr("New child bookmark"), NewChildBookBtn, &QToolButton::click);
    Bookmarkpopup->addAction(tr("Delete"), DelBookBtn, &QToolButton::click);
    Bookmarkpopup->addAction(tr("Edit description"), this, &TBookmarksTab::StartCaptionEdit);
    Bookmarkpopup->addAction(tr("Set to actual page"), SetActualPageBtn, &QToolButton::click);
}

double TBookmarksTab::dpi() const {
    const int d = logicalDpiX();
    // Keeps a resolution of zero out of the picture and click calculations.
    return d > 0 ? d : 96;
}

Node* TBookmarksTab::SelectedNode() const { return NodeOf(TreeView1->currentItem()); }

QTreeWidgetItem* TBookmarksTab::ItemOf(const Node* node) const {
    // Searches every item by node address. A null node matches nothing, as each item made by
    // Refill holds a real address.
    for (QTreeWidgetItemIterator it(TreeView1); *it; ++it) {
        if (NodeOf(*it) == node) return *it;
    }
    return nullptr;
}

void TBookmarksTab::Refill() {
    // While this is set, the item handlers write nothing back to the nodes, so building the view
    // cannot change the document.
    filling_ = true;
    TreeView1->clear();
    // Items are made in tree order; each node's parent item exists by then.
    std::unordered_map<const Node*, QTreeWidgetItem*> made;
    for (Node* node : doc_.outlines.bookmarks.InTreeOrder()) {
        // A top-level node, or one whose parent has no item, becomes a top-level item.
        const auto found = node->parent ? made.find(node->parent) : made.end();
        QTreeWidgetItem* parent = found != made.end() ? found->second : nullptr;
        auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(TreeView1);
        item->setText(0, QString::fromStdU16String(node->caption));
        item->setFlags(item->flags() | Qt::ItemIsEditable);
        item->setData(0, Qt::UserRole, QVariant::fromValue(reinterpret_cast<quintptr>(node)));
        made.emplace(node, item);
    }
    // Expansion is applied last, when every parent already has its children.
    for (const auto& [node, item] : made) item->setExpanded(node->expanded);
    filling_ = false;
    PaintBox3Paint();
}

void TBookmarksTab::Edit(const std::function<Node*(Node* selected)>& edit) {
    // The edit may delete or move nodes, so the order is fixed: edit, rebuild, then look up the
    // item by the returned node, since the old items are gone. Selecting it this way does not send
    // itemClicked, so the page view does not jump.
    Node* keep = edit(SelectedNode());
    Refill();
    if (QTreeWidgetItem* item = ItemOf(keep)) TreeView1->setCurrentItem(item);
    emit documentChanged();
}

void TBookmarksTab::StartCaptionEdit() {
    if (QTreeWidgetItem* item = TreeView1->currentItem()) {
        TreeView1->setFocus();
        TreeView1->editItem(item, 0);
    }
}

void TBookmarksTab::TreeView1Click() {
    StatusBar2->clear();
    Node* node = SelectedNode();
    if (node == nullptr) return;
    LinkTarget t;
    ParseBookMark(doc_, &node->data, t);
    // Without a target the preview, the picked point and the page view stay as they were; only the
    // status line tells.
    if (!t.found) {
        StatusBar2->setText(QString::fromStdU16String(doc_.translation.LanguageMessage(62)));
        return;
    }
    StatusBar2->setText(QString::fromStdU16String(doc_.translation.LanguageMessage(61)) + QString::number(t.seite));
    // Set before the page number, because changing that number repaints at once and the marker has
    // to be at the new point by then.
    doc_.bookmarkpick = {t.xp, t.yp};
    // A spin box sends no signal when it is given the value it already has, so a target on the
    // same page needs its own repaint.
    if (PageEd3->value() != t.seite) {
        PageEd3->setValue(t.seite);  // repaints through its change
    } else {
        PaintBox3Paint();
    }
    emit pageChosen(t.seite);
}

void TBookmarksTab::ShowPage(int32_t page) {
    // A page below 1 keeps the number already in the box. The paint call after it covers the case
    // where the number does not change.
    if (page >= 1) PageEd3->setValue(page);
    PaintBox3Paint();
}

void TBookmarksTab::PaintBox3Paint() {
    if (!isVisible()) return;  // painted when the tab is shown
    // While a file is being opened the pages are not drawn, and an empty picture replaces the old
    // one.
    if (doc_.pages.count == 0 || doc_.opening.inopenfile) {
        PaintBox3->setPicture({});
        return;
    }
    const double zoom = ZoomEd3->value();
    PaintBox3->setPicture(PaintPagePicture(doc_, host_, PageEd3->value(), zoom, dpi()));
    PaintBox3->setMarker(BookmarkTargetMarker(doc_, dpi(), zoom));
}

}  // namespace halvora
