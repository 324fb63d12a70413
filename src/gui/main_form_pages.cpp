// The main window's "Pages" and "Bookmarks" tabs and the page commands of its menus.
#include "gui/main_form.h"

#include "gui/bookmarks_tab.h"
#include "gui/page_commands.h"
#include "gui/pages_tab.h"
#include "gui/view_commands.h"
#include "model/document_state.h"

#include <QAction>
#include <QTabWidget>

namespace halvora {

// Adds the page list and the bookmarks as tabs and keeps them in step with the page view. Requests
// from the tabs go through SetPage and then UpdatePageBox, while changes to the document come back
// through documentChangedByPages. BuildPageTabs has to run before the refill and before a page
// command fires, since these use the tab pointers unchecked. The tabs must land on the indices
// MainTab gives them, 2 and 3.
void TMainForm::BuildPageTabs() {
    pagesTab_ = new TPagesTab(*doc_, *this, tabs_);
    bookmarksTab_ = new TBookmarksTab(*doc_, *this, tabs_);
    tabs_->addTab(pagesTab_, tr("Pages"));
    tabs_->addTab(bookmarksTab_, tr("Bookmarks"));
    connect(pagesTab_, &TPagesTab::documentChanged, this, &TMainForm::documentChangedByPages);
    connect(bookmarksTab_, &TBookmarksTab::documentChanged, this, &TMainForm::documentChangedByPages);
    connect(pagesTab_, &TPagesTab::showPageRequested, this, [this](int32_t page) {
        SetPage(*doc_, *view_, page);
        UpdatePageBox();
        tabs_->setCurrentIndex(kEditTab);
    });
    // Unlike a request from the page list, a chosen bookmark leaves the current tab open.
    connect(bookmarksTab_, &TBookmarksTab::pageChosen, this, [this](int32_t page) {
        SetPage(*doc_, *view_, page);
        UpdatePageBox();
    });
    connect(tabs_, &QTabWidget::currentChanged, this, [this](int index) {
        if (index == kBookmarksTab) bookmarksTab_->ShowPage(static_cast<int32_t>(doc_->view.pageed));
        if (index == kPagesTab) pagesTab_->PaintBox2Paint();
    });
}

void TMainForm::RefillPageTabs() {
    pagesTab_->Refill();
    bookmarksTab_->Refill();
}

// The cached bitmaps go first, because the pages they were drawn from may have changed or moved.
void TMainForm::documentChangedByPages() {
    view_->DelAllPageBits();
    if (tabs_->currentIndex() == kEditTab) view_->PaintBox1Paint();
    UpdateCaption();
    UpdatePageBox();
}

void TMainForm::ConnectPageCommands() {
    // The slot is copied into the connection, so this local helper may go out of scope.
    const auto on = [this](const char* name, auto&& slot) { connect(action(name), &QAction::triggered, this, slot); };
    on("MoreToolsPages", [this] { tabs_->setCurrentIndex(kPagesTab); });
    on("MoveBackAction", [this] { pagesTab_->MoveTimes(1, true); });
    on("MoveForwardsAction", [this] { pagesTab_->MoveTimes(1, false); });
    // The second argument of MoveTimes gives the direction, true for back and false for forwards.
    // askTimes gets the same value, so the two must be changed together.
    on("PagesMovebackxtimes1", [this] { pagesTab_->MoveTimes(pagesTab_->askTimes(true), true); });
    on("PagesMoveforwardsxtimes1", [this] { pagesTab_->MoveTimes(pagesTab_->askTimes(false), false); });
    on("ReadinAllTumbsAction", [this] { pagesTab_->ReadinAllTumbsExecute(); });
    on("CancelReadinAllTumbsAction", [this] { pagesTab_->CancelReadIn(); });
    on("EditCropBox", [this] { EditCropBoxExecute(*this); });
    on("PageRemovecropbox1", [this] { PageRemovecropbox1Click(*this); });
    on("PageCrop1", [this] { PageCrop1Click(*this); });
    on("RemoveWhiteMarginsAction", [this] { RemoveWhiteMarginsActionExecute(*this); });
    on("EditEditcontentpagesourcecode1", [this] { EditBtnClick(*this); });
    on("ShowDifferenceBtn", [this] { ShowDifferenceBtnExecute(*this); });
    pagesTab_->addPopupActions(
        {action("RotPagesLeftBtn"), action("RotPagesRightBtn"), action("PropertiesChangesize1"), action("PagesExtractpages1")});
}

}  // namespace halvora
