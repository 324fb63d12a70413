// The main window's tools: the tool actions in their menus and tool bars, the shape buttons of
// the left tool panel and the object context menus.
#include "gui/main_form.h"
#include "gui/creation_tools.h"

#include "gui/gui_services.h"

#include "gui/page_view_tools.h"
#include "gui/page_view_typing.h"
#include "gui/tool_selection.h"
#include "gui/tools/scanned_edit_picture.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

namespace halvora {

namespace {

// The tools the tool bars show beside their menus.
constexpr const char* kBarTools[] = {"Zeiger1Btn", "Selection1", "LupeBtn", "HandBtn", "TextAusgeben1",
                                     "Bildhinzufgen1", "AddVektorBtn"};

}  // namespace

// Puts the tools into menus and tool bars and connects them with the page view, the typing and the
// object context menus. The order is fixed: BuildToolActions creates the selection object and
// registers the actions, BuildToolMenus sorts them into menus, and ConnectTools wires the rest.
// The picture commands find their object through popupobjnr in the tool selection's state.
void TMainForm::BuildToolActions() {
    toolSelection_ = new ToolSelection(*doc_, *view_, this);
    toolSelection_->CreateActions(actions_);
}

void TMainForm::BuildToolMenus() {
    QMenuBar* bar = menuBar();
    // New menus go directly before View, so they keep the order of the catalogue: A, then B, then
    // View. Without a View menu the null pointer makes insertMenu append them.
    QAction* before = menuAnchor("&View") ? menuAnchor("&View")->menuAction() : nullptr;
    for (const ToolSpec& spec : ToolCatalogue()) {
        const std::string caption(ToolMenuCaption(spec.family));
        QMenu* menu = menuAnchor(caption);
        if (!menu) {
            menu = new QMenu(FromUtf8View(caption), bar);
            bar->insertMenu(before, menu);
            // Registered at once, so the next tool of the same family finds this menu instead of
            // making a second one.
            anchors_.emplace(caption, menu);
        }
        menu->addAction(action(spec.name));
    }
    // Looked up after the loop, since the loop may be what creates these menus.
    if (QMenu* text = menuAnchor("&Text")) text->addAction(action("FreeTextEditOneObject"));
    if (QMenu* pictures = menuAnchor("P&ictures")) pictures->addAction(action("RecognizeDXFAction"));
}

void TMainForm::ConnectTools(QWidget* leftPanel, QToolBar* toolBar, QToolBar* leftBar) {
    // Taken once before the loop: inserting before this fixed action keeps the order of kBarTools,
    // whereas asking for the first action each time would reverse it. On an empty bar the null
    // pointer appends.
    QAction* first = toolBar->actions().isEmpty() ? nullptr : toolBar->actions().first();
    for (const char* name : kBarTools) {
        toolBar->insertAction(first, action(name));
        leftBar->addAction(action(name));
    }
    toolSelection_->Connect(leftPanel);
    // Needs the selection object from BuildToolActions, and must exist before the typing object,
    // which takes a reference to it.
    pageTools_ = new PageViewTools(*doc_, *view_, *toolSelection_, *this, this);
    pageTools_->BuildSelectionFilter(menuAnchor("&Selection"));
    auto* typing = new PageViewTyping(*doc_, *view_, *pageTools_, this);
    typing->editPicture = [this](int32_t index) {
        // Records the object as the context menu would, so that the state and the index passed on
        // agree.
        toolSelection_->state().popupobjnr = index;
        EditPicBtnClick(*this, index);
    };
    typing->typingEnded = [this] { FormCreationTools(*this).RefreshHover(); };
    // The typing option the options file keeps is found by name like the catalogue's actions.
    if (auto* undo = findChild<QAction*>("SaveUndoAfterEveryCharCheck")) actions_.emplace("SaveUndoAfterEveryCharCheck", undo);
    // The action and the label showing the current tool are both optional; each is updated only if
    // it is found.
    toolSelection_->onToolShown = [this](QAction* picked) {
        if (QAction* current = action("CurrentToolAction")) {
            current->setIcon(picked->icon());
            current->setText(picked->text());
        }
        if (auto* label = findChild<QLabel*>("CurrentToolLabel")) label->setText(picked->text());
    };

    // The object context menus; the page view opens them over an object with popupobjnr set.
    ToolSelection* t = toolSelection_;
    textPopup_ = new QMenu(this);
    textPopup_->setObjectName("TextPopupMenu");
    picPopup_ = new QMenu(this);
    picPopup_->setObjectName("PicPopupMenu");
    for (QMenu* menu : {textPopup_, picPopup_}) {
        // Triggers the registered pointer action, so the menu item takes the same path as the
        // tool's button.
        connect(menu->addAction(tr("Pointer")), &QAction::triggered, this, [this] { action("Zeiger1Btn")->trigger(); });
    }
    connect(textPopup_->addAction(tr("Change")), &QAction::triggered, t, &ToolSelection::ChangeTextClick);
    connect(textPopup_->addAction(tr("Change (original word breaks)")), &QAction::triggered, t,
            &ToolSelection::Change2TextClick);
    connect(textPopup_->addAction(tr("Delete")), &QAction::triggered, t, &ToolSelection::DelTextClick);
    // Connected with the text dialogs.
    QAction* font = textPopup_->addAction(tr("Font"));
    font->setObjectName("TextPopupFont");
    font->setEnabled(false);
    connect(picPopup_->addAction(tr("Delete")), &QAction::triggered, t, &ToolSelection::DelPicClick);
    connect(picPopup_->addAction(tr("Rotate")), &QAction::triggered, t, &ToolSelection::RotPicClick);
    QAction* edit = picPopup_->addAction(tr("Edit picture..."));
    edit->setObjectName("EditPictureInplace");
    // The object number is read when the item is clicked; one read here would be that of the time
    // the menu was built.
    connect(edit, &QAction::triggered, this, [this] { EditPicBtnClick(*this, toolSelection_->state().popupobjnr); });
}

}  // namespace halvora
