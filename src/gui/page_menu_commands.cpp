/*
 * Connects the main window's page actions to turning, deleting and cropping pages. Turning and
 * deleting work through the row selection kept in the document: when it is empty they first select
 * the current page, then change the pages and refresh the window. Cropping alters nothing at once;
 * it opens the edit tab and hands the set of pages to the gesture tool, which waits for the
 * clicks. Each command does nothing in a document without pages.
 */
#include "gui/page_menu_commands.h"

#include "document/page_list.h"
#include "edit/objects/page_rotation.h"
#include "pdf/content/content_splice.h"
#include "edit/tools/page_gestures.h"
#include "gui/action_states.h"
#include "gui/main_form.h"
#include "gui/page_view_tools.h"
#include "gui/pages_tab.h"
#include "model/document_state.h"

#include <QAction>
#include <QMenu>
#include <QTabWidget>

#include <algorithm>

namespace halvora {

namespace {

// After a command changed pages: the page list, the view and the caption show it.
void ShowPagesChanged(TMainForm& form) {
    form.pagesTab().Refill();
    form.documentChangedByPages();
    RefreshActionStates(form);
}

void RotateChosenPages(TMainForm& form, int32_t degrees) {
    DocumentState& doc = form.doc();
    if (doc.pages.count == 0) return;
    // The flags are taken before the selection is filled in below, so the rows selected there are
    // the very pages that get turned.
    const std::vector<bool> chosen = ChosenPages(doc);
    // The list keeps its selection; the current page stands for an empty one.
    if (SelectedPageRows(doc).empty()) {
        std::vector<int32_t> rows;
        for (size_t i = 0; i < chosen.size(); ++i)
            if (chosen[i]) rows.push_back(static_cast<int32_t>(i));
        SelectPageRows(doc, rows);
    }
    RotatePagesLogical(doc, chosen, degrees);
    ShowPagesChanged(form);
}

void DeleteChosenPages(TMainForm& form) {
    DocumentState& doc = form.doc();
    if (doc.pages.count == 0) return;
    if (SelectedPageRows(doc).empty()) {
        const int32_t page = CurrentPageNumber(doc);
        // The lower bound is tested first, because a negative number cast to unsigned would turn
        // into a huge one.
        if (page < 1 || static_cast<uint32_t>(page) > doc.pages.count) return;
        SelectPageRows(doc, {page - 1});
    }
    // DelBtnClick gets no page argument, so the selection must be in place before this call.
    DelBtnClick(doc);
    ShowPagesChanged(form);
}

// The crop tool: the next two clicks on the page view give the crop box of these pages.
void StartCrop(TMainForm& form, CropPages pages) {
    if (form.doc().pages.count == 0) return;
    form.pageControl()->setCurrentIndex(kEditTab);
    form.pageTools().gestures().StartPageCrop(pages);
}

}  // namespace

// With 5 pages and rows 1 and 3 selected, the second and fourth flags are set. The fallback looks
// at the flags rather than the rows, so a selection holding only out-of-range rows also ends at
// the current page.
std::vector<bool> ChosenPages(const DocumentState& doc) {
    std::vector<bool> chosen(doc.pages.count, false);
    for (const int32_t row : SelectedPageRows(doc)) {
        if (row >= 0 && static_cast<size_t>(row) < chosen.size()) chosen[static_cast<size_t>(row)] = true;
    }
    if (std::find(chosen.begin(), chosen.end(), true) == chosen.end()) {
        const int32_t page = CurrentPageNumber(doc);
        // Page numbers count from 1, flags from 0.
        if (page >= 1 && static_cast<size_t>(page) <= chosen.size()) chosen[static_cast<size_t>(page - 1)] = true;
    }
    return chosen;
}

void ConnectPageMenuCommands(TMainForm& form) {
    // An action the form does not have is skipped. The form is the connection's context, so the
    // lambdas holding a reference to it are disconnected when it is destroyed.
    const auto on = [&form](const char* name, auto work) {
        if (QAction* a = form.action(name)) QObject::connect(a, &QAction::triggered, &form, work);
    };
    on("RotPagesRightBtn", [&form] { RotateChosenPages(form, 90); });
    on("RotPagesLeftBtn", [&form] { RotateChosenPages(form, -90); });
    on("DeletePagesAction", [&form] { DeleteChosenPages(form); });
    on("CropAllpagesAction", [&form] { StartCrop(form, CropPages::All); });
    on("CropOddBtn", [&form] { StartCrop(form, CropPages::Odd); });
    on("CropEvenBtn", [&form] { StartCrop(form, CropPages::Even); });
    // "Crop pages..." offers the three; clicked itself it crops all pages.
    if (QAction* crop = form.action("CropPagesAction")) {
        // The form owns the menu, since QAction::setMenu does not take ownership.
        auto* menu = new QMenu(&form);
        menu->setObjectName("CropPagesMenu");
        for (const char* name : {"CropAllpagesAction", "CropOddBtn", "CropEvenBtn"}) {
            // The menu shares the actions connected above, so its entries need no connections of
            // their own.
            if (QAction* a = form.action(name)) menu->addAction(a);
        }
        crop->setMenu(menu);
        QObject::connect(crop, &QAction::triggered, &form, [&form] { StartCrop(form, CropPages::All); });
    }
}

}  // namespace halvora
