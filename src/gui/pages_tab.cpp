// The "Pages" tab's list, buttons, timers and preview.
#include "gui/pages_tab.h"

#include "document/page_list.h"
#include "gui/number_boxes.h"
#include "gui/page_icons.h"
#include "gui/page_preview_box.h"
#include "model/document_state.h"
#include "render/page_picture.h"
#include "render/page_painter.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QProgressBar>
#include <QScrollArea>
#include <QSpinBox>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace halvora {

namespace {

// The private drag format: which list the rows come from.
constexpr char kRowsFormat[] = "application/x-halvora-page-rows";

// The widget's address as decimal digits. It identifies a list only within this process and while
// that list exists, which is enough for a drag that starts and ends here.
QByteArray ListId(const void* list) { return QByteArray::number(reinterpret_cast<quintptr>(list)); }

QString Q(const std::u16string& s) { return QString::fromStdU16String(s); }

// "Move back x times..." and "Move forwards x times...".
int32_t AskMoveTimes(QWidget* parent, bool towardsstart) {
    QDialog dialog(parent);
    dialog.setObjectName("MovePageXTimesForm");
    dialog.setWindowTitle(towardsstart ? QObject::tr("Move back x times") : QObject::tr("Move forwards x times"));
    QSpinBox* times = NumberBox(&dialog, "RxSpinEdit1", 1, 100000, 1, 1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    auto* layout = new QVBoxLayout(&dialog);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QObject::tr("Number of steps:"), &dialog));
    row->addWidget(times);
    layout->addLayout(row);
    layout->addWidget(buttons);
    // Cancel or closing the dialog gives 0, which MoveTimes takes as nothing to do.
    return dialog.exec() == QDialog::Accepted ? times->value() : 0;
}

}  // namespace

PageListView::PageListView(QWidget* parent) : QTreeWidget(parent) {
    setObjectName("ListView1");
    setRootIsDecorated(false);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    // Editing is off so that a double click only asks to show the page, and the captions cannot
    // differ from the page list they are copied from.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setDragEnabled(true);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    setDropIndicatorShown(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDefaultDropAction(Qt::MoveAction);
    setIconSize(QSize(PageIcon::kSize, PageIcon::kSize));
    setHeaderLabels({tr("Page no."), tr("State")});
    header()->resizeSection(0, 150);
    header()->resizeSection(1, 100);
}

// Adds the list's own mark to whatever the base class packs. The base class may return null, and
// the drag then still needs an object to carry the mark; the caller takes ownership of it.
QMimeData* PageListView::mimeData(const QList<QTreeWidgetItem*>& items) const {
    QMimeData* data = QTreeWidget::mimeData(items);
    if (data == nullptr) data = new QMimeData;
    data->setData(kRowsFormat, ListId(this));
    return data;
}

// Data without the private format yields an empty array, which never equals an address in digits,
// so files, text and rows of another list are refused.
bool PageListView::FromHere(const QMimeData* data) const {
    return data != nullptr && data->data(kRowsFormat) == ListId(this);
}

void PageListView::dragEnterEvent(QDragEnterEvent* event) {
    if (FromHere(event->mimeData())) {
        event->acceptProposedAction();
    } else {
        event->ignore();
    }
}

// The same test as on entry, repeated for each move, because the base class would otherwise decide
// by its own drop rules.
void PageListView::dragMoveEvent(QDragMoveEvent* event) {
    if (FromHere(event->mimeData())) {
        event->acceptProposedAction();
    } else {
        event->ignore();
    }
}

void PageListView::dropEvent(QDropEvent* event) {
    if (!FromHere(event->mimeData())) {
        event->ignore();
        return;
    }
    // The rows are moved by the page list, not by the view.
    event->setDropAction(Qt::IgnoreAction);
    // With IgnoreAction reported, the drag does not end as a move, so the item view does not
    // remove the source rows itself. Accepting the event still marks the drop as handled.
    event->accept();
    const QModelIndex at = indexAt(event->position().toPoint());
    // A drop on the empty space below the rows has no index and is passed on as -1. The tree's own
    // dropEvent is not called, so the rows change only through this callback.
    if (dropped) dropped(at.isValid() ? at.row() : -1);
}

// The builders run first because the layout below places the list they create. The preview box
// goes into the scroll area, which takes it over and scrolls it when the zoomed page is larger.
TPagesTab::TPagesTab(DocumentState& doc, ViewHost& host, QWidget* parent)
    : QWidget(parent), doc_(doc), host_(host) {
    setObjectName("TabSheet1");
    auto* bar = new QToolBar(this);
    BuildButtons(bar);
    BuildList();
    BuildPopup();

    ZoomEd2 = NumberBox(this, "ZoomEd2", 1, 300, 10, 60);
    ZoomEd2->setSuffix(" %");
    PaintBox2 = new PagePreviewBox(this);
    PaintBox2->setObjectName("PaintBox2");
    ScrollBox2 = new QScrollArea(this);
    ScrollBox2->setObjectName("ScrollBox2");
    ScrollBox2->setBackgroundRole(QPalette::Dark);
    ScrollBox2->setWidget(PaintBox2);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName("ProgressBar1");
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);

    auto* left = new QVBoxLayout;
    left->addWidget(bar);
    left->addWidget(ListView1, 1);
    left->addWidget(ProgressBar1);
    auto* zoomRow = new QHBoxLayout;
    zoomRow->addWidget(new QLabel(tr("Zoom:"), this));
    zoomRow->addWidget(ZoomEd2);
    zoomRow->addStretch();
    auto* right = new QVBoxLayout;
    right->addLayout(zoomRow);
    right->addWidget(ScrollBox2, 1);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    layout->addLayout(right, 2);

    Timer2.setInterval(100);
    // Single shot, and started again by each selection change, so running through many rows with
    // the arrow keys draws only the one where the selection stops.
    Timer2.setSingleShot(true);
    PageMoveTimer.setInterval(500);
    PageMoveTimer2.setInterval(100);
    connect(&Timer2, &QTimer::timeout, this, &TPagesTab::PaintBox2Paint);
    connect(&PageMoveTimer, &QTimer::timeout, this, [this] {
        // This timer is the delay before repeating and would fire again on its own, so it stops
        // itself once the second one runs. A button held from 0 ms gets its first repeated step at
        // about 600 ms: 500 of delay plus one interval of 100.
        inpagemovetimer2_ = false;
        PageMoveTimer2.start();
        PageMoveTimer.stop();
    });
    connect(&PageMoveTimer2, &QTimer::timeout, this, &TPagesTab::RepeatStep);
    // A new zoom paints directly, without the delay used for selections.
    connect(ZoomEd2, &QSpinBox::valueChanged, this, &TPagesTab::PaintBox2Paint);
    // Kept in a member and called only when a menu entry is chosen, so the question can be
    // replaced by another function after construction.
    askTimes = [this](bool towardsstart) { return AskMoveTimes(this, towardsstart); };
}

void TPagesTab::BuildList() {
    ListView1 = new PageListView(this);
    ListView1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ListView1, &QTreeWidget::itemSelectionChanged, this, &TPagesTab::SelectionChanged);
    connect(ListView1, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
        // Rows stand in page order and pages count from 1, so the first row asks for page 1.
        emit showPageRequested(ListView1->indexOfTopLevelItem(item) + 1);
    });
    connect(ListView1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PagesPopup->popup(ListView1->viewport()->mapToGlobal(at)); });
    // The drop goes through Run like the buttons do, so list, preview and listeners follow the new
    // order.
    ListView1->dropped = [this](int32_t row) { Run([this, row] { DropPageRows(doc_, row); }); };
}

void TPagesTab::BuildButtons(QWidget* bar) {
    // The caller must pass a QToolBar; the cast does not check it.
    auto* tools = static_cast<QToolBar*>(bar);
    auto button = [&](const char* name, const QString& hint, const QString& text) {
        auto* b = new QToolButton(tools);
        b->setObjectName(name);
        b->setToolTip(hint);
        b->setText(text);
        tools->addWidget(b);
        return b;
    };
    DelPBtn = button("DelPBtn", tr("Delete"), tr("Delete"));
    MoveUpBtn = button("MoveUpBtn", tr("Move upward"), QString::fromUtf8("\u25b2"));
    MoveDownBtn = button("MoveDownBtn", tr("Move downward"), QString::fromUtf8("\u25bc"));
    MoveTotheStart = button("MoveTotheStart", tr("Move to the start"), QString::fromUtf8("\u21c8"));
    MoveToTheEnd = button("MoveToTheEnd", tr("Move to the end"), QString::fromUtf8("\u21ca"));
    connect(DelPBtn, &QToolButton::clicked, this, [this] { Run([this] { DelBtnClick(doc_); }); });
    connect(MoveTotheStart, &QToolButton::clicked, this, [this] { Run([this] { MoveTotheStartClick(doc_); }); });
    connect(MoveToTheEnd, &QToolButton::clicked, this, [this] { Run([this] { MoveToTheEndClick(doc_); }); });
    // Held down, the move buttons repeat: after 500 ms, then every 100 ms.
    connect(MoveUpBtn, &QToolButton::pressed, this, [this] { StartRepeat(true); });
    connect(MoveDownBtn, &QToolButton::pressed, this, [this] { StartRepeat(false); });
    // Qt sends released also when the pointer is dragged off the held button, so the repeat ends
    // there although no click follows. On an ordinary release it arrives before clicked.
    connect(MoveUpBtn, &QToolButton::released, this, &TPagesTab::StopRepeat);
    connect(MoveDownBtn, &QToolButton::released, this, &TPagesTab::StopRepeat);
    connect(MoveUpBtn, &QToolButton::clicked, this, [this] { StepClicked(true); });
    connect(MoveDownBtn, &QToolButton::clicked, this, [this] { StepClicked(false); });

    ReadinAllTumbs = new QAction(tr("Read in all page icons"), this);
    ReadinAllTumbs->setObjectName("ReadinAllTumbs");
    CancelReadinAllTumbs = new QAction(tr("Cancel read in all page icons"), this);
    CancelReadinAllTumbs->setObjectName("CancelReadinAllTumbs");
    connect(ReadinAllTumbs, &QAction::triggered, this, &TPagesTab::ReadinAllTumbsExecute);
    connect(CancelReadinAllTumbs, &QAction::triggered, this, &TPagesTab::CancelReadIn);
    tools->addSeparator();
    tools->addAction(ReadinAllTumbs);
    tools->addAction(CancelReadinAllTumbs);
}

// Each command that changes pages runs through Run. Selecting all is different: it changes only
// the list widget, and SelectionChanged carries that into the document.
void TPagesTab::BuildPopup() {
    PagesPopup = new QMenu(this);
    PagesPopup->setObjectName("PagesPopup");
    DeleteDelete1 = PagesPopup->addAction(tr("Delete"), this, [this] { Run([this] { DelBtnClick(doc_); }); });
    DeleteDelete1->setObjectName("DeleteDelete1");
    DeleteDontdelete1 = PagesPopup->addAction(tr("Don't delete"), this, [this] { Run([this] { ShowBtnClick(doc_); }); });
    DeleteDontdelete1->setObjectName("DeleteDontdelete1");
    HideContent = PagesPopup->addAction(tr("Hide content"), this, [this] { Run([this] { HideBtnClick(doc_); }); });
    HideContent->setObjectName("HideContent");
    ShowContentAgain =
        PagesPopup->addAction(tr("Show content again"), this, [this] { Run([this] { ShowContentBtnClick(doc_); }); });
    ShowContentAgain->setObjectName("ShowContentAgain");
    PagesPopup->addSeparator();
    QAction* back = PagesPopup->addAction(tr("Move back x times..."), this, [this] { MoveTimes(askTimes(true), true); });
    back->setObjectName("PagesMovebackxtimes1");
    QAction* forwards =
        PagesPopup->addAction(tr("Move forwards x times..."), this, [this] { MoveTimes(askTimes(false), false); });
    forwards->setObjectName("PagesMoveforwardsxtimes1");
    SelectAllPages = PagesPopup->addAction(tr("Select all"), this, [this] { ListView1->selectAll(); });
    SelectAllPages->setObjectName("SelectAllPages");
    // The closing separator divides these entries from those that addPopupActions appends later.
    PagesPopup->addSeparator();
}

// The menu shows the actions but does not own them, so they must be kept alive by whoever made
// them.
void TPagesTab::addPopupActions(const QList<QAction*>& actions) { PagesPopup->addActions(actions); }

// Falls back to 96 when no usable resolution is reported, so page and icon sizes never work out as
// zero.
double TPagesTab::dpi() const {
    const int d = logicalDpiX();
    return d > 0 ? d : 96;
}

void TPagesTab::Refill() {
    // A read-in still running further up the call stack would go on with the rows about to be
    // removed; clearing its flag makes it stop when control returns to it.
    CancelReadIn();
    syncing_ = true;
    ListView1->clear();
    // The items are created empty, one for each row of the page list and owned by the tree;
    // SyncFromDocument gives them text, selection and icon.
    for (size_t i = 0; i < doc_.pagelist.rows.size(); ++i) new QTreeWidgetItem(ListView1);
    syncing_ = false;
    SyncFromDocument();
    PaintBox2Paint();
}

// Chooses between the drawn thumbnail and the blank icon. The row may be missing from the widget,
// but it must exist in the page list, which is indexed without a check.
void TPagesTab::SetRowIcon(int32_t row) {
    QTreeWidgetItem* item = ListView1->topLevelItem(row);
    if (item == nullptr) return;
    const auto& images = doc_.pagelist.images;
    const int32_t index = doc_.pagelist.rows[static_cast<size_t>(row)].imageindex;
    // Three cases lead to the blank icon: a negative index, an index past the images read so far,
    // and an image still blank. The sign is tested before the cast, which would turn -1 into a
    // huge number.
    const bool drawn = index >= 0 && static_cast<size_t>(index) < images.size() &&
                       !IsBlankIcon(images[static_cast<size_t>(index)]);
    if (drawn) {
        item->setIcon(0, QIcon(QPixmap::fromImage(IconImage(images[static_cast<size_t>(index)]))));
        return;
    }
    // Rows not drawn yet share one icon: a long document would otherwise hold a picture, a pixmap
    // and an icon for each of its pages.
    if (blankicon_.isNull()) blankicon_ = QIcon(QPixmap::fromImage(IconImage(PageIcon{})));
    item->setIcon(0, blankicon_);
}

// Copies from the document to the widget; SelectionChanged is the opposite direction. It fills
// existing items only and stops at the shorter of the two lists, so a changed number of pages
// needs Refill.
void TPagesTab::SyncFromDocument() {
    // Each setSelected can emit a selection change. Without this flag the first one would write
    // the widget's half updated selection back over the document's, and the rows further down
    // would lose theirs.
    syncing_ = true;
    const auto& rows = doc_.pagelist.rows;
    QTreeWidgetItem* first = nullptr;
    for (int32_t r = 0; r < ListView1->topLevelItemCount() && static_cast<size_t>(r) < rows.size(); ++r) {
        QTreeWidgetItem* item = ListView1->topLevelItem(r);
        item->setText(0, Q(rows[static_cast<size_t>(r)].caption));
        item->setText(1, Q(rows[static_cast<size_t>(r)].state));
        item->setSelected(rows[static_cast<size_t>(r)].selected);
        if (rows[static_cast<size_t>(r)].selected && first == nullptr) first = item;
        SetRowIcon(r);
    }
    // Keeps the topmost selected page in sight, which matters when a command has just moved it out
    // of the visible part.
    if (first) ListView1->scrollToItem(first);
    syncing_ = false;
}

// Page 3 selects row 2 and nothing else; a number outside the list is ignored. The document is set
// first and the widget follows under the flag, so SelectionChanged does not run and the preview
// timer is not started.
void TPagesTab::FollowPage(int32_t page) {
    if (page < 1 || static_cast<size_t>(page) > doc_.pagelist.rows.size()) return;
    SelectPageRows(doc_, {page - 1});
    QTreeWidgetItem* item = ListView1->topLevelItem(page - 1);
    if (item == nullptr) return;
    syncing_ = true;
    ListView1->clearSelection();
    item->setSelected(true);
    ListView1->scrollToItem(item);
    syncing_ = false;
}

void TPagesTab::SelectionChanged() {
    if (syncing_) return;
    // The whole selection is copied on each change, not just the rows that differ, so both sides
    // agree afterwards whatever was selected before.
    for (int32_t r = 0; r < ListView1->topLevelItemCount() && static_cast<size_t>(r) < doc_.pagelist.rows.size(); ++r) {
        doc_.pagelist.rows[static_cast<size_t>(r)].selected = ListView1->topLevelItem(r)->isSelected();
    }
    // The preview follows only once the selection rests for 100 ms.
    if (!doc_.opening.inopenfile) Timer2.start();
}

// The common way for commands that change the page list. The order matters: the command changes
// the document, the list takes over the new rows and selection, the preview reads its page from
// the list's selection, and listeners hear of it when all three agree.
void TPagesTab::Run(const std::function<void()>& command) {
    command();
    SyncFromDocument();
    PaintBox2Paint();
    emit documentChanged();
}

void TPagesTab::MoveTimes(int32_t n, bool towardsstart) {
    // Zero comes from a cancelled dialog. Nothing runs then, so no change is announced either.
    if (n > 0) Run([this, n, towardsstart] { MovePagesTimes(doc_, n, towardsstart); });
}

// The direction is stored because the repeat timer calls RepeatStep without arguments. A repeat
// still running is stopped first, so every press begins with the full delay.
void TPagesTab::StartRepeat(bool up) {
    pagebuttonup_ = up;
    PageMoveTimer2.stop();
    PageMoveTimer.start();
}

void TPagesTab::StopRepeat() {
    PageMoveTimer.stop();
    PageMoveTimer2.stop();
}

void TPagesTab::StepClicked(bool up) {
    // The release before the click has stopped the repeat, so every click adds one step.
    if (!PageMoveTimer2.isActive()) Run([this, up] { up ? MoveUpBtnDo(doc_) : MoveDownBtnDo(doc_); });
    StopRepeat();
}

void TPagesTab::RepeatStep() {
    // A step draws pages and calls listeners. Should one of them let events through, the timer
    // could fire inside the step; that tick is dropped and does not start a second move within the
    // first.
    if (inpagemovetimer2_) return;
    inpagemovetimer2_ = true;
    Run([this] { pagebuttonup_ ? MoveUpBtnDo(doc_) : MoveDownBtnDo(doc_); });
    inpagemovetimer2_ = false;
}

// Draws the topmost selected page and renews its thumbnail. Nothing happens while a file is being
// opened, since its pages may not be complete.
void TPagesTab::PaintBox2Paint() {
    // A hidden tab paints when it is shown.
    if (!showpreview_ || doc_.opening.inopenfile || !isVisible()) return;
    // Counts only the calls that got past the checks above, including those that find nothing
    // selected and empty the preview.
    ++previewpaints;
    const QList<QTreeWidgetItem*> selected = ListView1->selectedItems();
    if (selected.isEmpty()) {
        PaintBox2->setPicture({});
        return;
    }
    int32_t row = ListView1->topLevelItemCount();
    // Qt does not promise selectedItems in row order, so the smallest row is searched for. The
    // start value lies one past the last row, so any selected row replaces it.
    for (QTreeWidgetItem* item : selected) row = std::min(row, ListView1->indexOfTopLevelItem(item));
    // The list can differ from the document for a moment, so the row is checked against the pages
    // before it is used as an index.
    if (row < 0 || static_cast<uint32_t>(row) >= doc_.pages.count) return;
    const int32_t page = row + 1;
    PaintBox2->setPicture(PaintPagePicture(doc_, host_, page, ZoomEd2->value(), dpi()));

    // The row's thumbnail, refreshed with what the preview just read.
    const double z = ThumbnailZoom(PageBoxOf(doc_.pages[static_cast<size_t>(row)]), dpi(), true);
    auto& images = doc_.pagelist.images;
    // An index of -1 becomes the largest size_t and matches neither branch below, so such a row
    // stores no thumbnail.
    const auto index = static_cast<size_t>(doc_.pagelist.rows[static_cast<size_t>(row)].imageindex);
    if (index < images.size()) {
        images[index] = RenderPageIcon(doc_, host_, page, z, dpi());
    } else if (index == images.size()) {
        images.push_back(RenderPageIcon(doc_, host_, page, z, dpi()));
    }
    SetRowIcon(row);
}

void TPagesTab::ReadinAllTumbsExecute() {
    PageListState& list = doc_.pagelist;
    // Events are handled inside the loop, so the command can be chosen again while it runs; the
    // second call returns here and does not clear the images of the first.
    if (list.inreadintump) return;
    list.inreadintump = true;
    list.images.clear();
    // The count is remembered to notice pages being added or removed between two steps. With no
    // pages the loop does not start, so the division by count is never reached.
    const uint32_t count = doc_.pages.count;
    for (uint32_t i = 0; i < count && list.inreadintump; ++i) {
        // Widened to 64 bits because the product with 100 could exceed 32 bits. Page index 50 of
        // 200 shows 25 percent.
        ProgressBar1->setValue(static_cast<int>(static_cast<int64_t>(i) * 100 / count));
        // Lets "Cancel read in all page icons" (and everything else) through between pages.
        QApplication::processEvents();
        // Everything must be checked again after processEvents: a cancel clears the flag, and a
        // changed page count would make the index and the remaining work wrong.
        if (!list.inreadintump || doc_.pages.count != count) break;
        const double z = ThumbnailZoom(PageBoxOf(doc_.pages[i]), dpi(), false);
        list.images.push_back(RenderPageIcon(doc_, host_, static_cast<int32_t>(i) + 1, z, dpi()));
        // Each icon appears as soon as it is drawn, provided the list has that row.
        if (i < static_cast<uint32_t>(ListView1->topLevelItemCount())) SetRowIcon(static_cast<int32_t>(i));
    }
    ProgressBar1->setValue(0);
    list.inreadintump = false;
    // Rows without an image after a cancel show the blank icon.
    for (int32_t r = 0; r < ListView1->topLevelItemCount(); ++r) SetRowIcon(r);
}

// Only clears the flag; the loop in ReadinAllTumbsExecute sees it before drawing the next page and
// cleans up itself. Calling it when nothing is being read has no effect.
void TPagesTab::CancelReadIn() { doc_.pagelist.inreadintump = false; }

}  // namespace halvora
