// The thin commands of the main window.
#include "gui/small_commands.h"

#include "edit/objects/delete_copy_paste.h"
#include "edit/objects/matrix_transformation.h"
#include "gui/file_browser.h"
#include "gui/main_form.h"
#include "gui/status_panels.h"
#include "gui/word_list_dialogs.h"
#include "model/document_state.h"
#include "model/modified_state.h"
#include "model/recent_files.h"

#include <QAction>
#include <QDesktopServices>
#include <QFile>
#include <QListWidget>
#include <QMenu>
#include <QUrl>

namespace halvora {

namespace {

// The program's own manual, an HTML page of its data folder that the desktop's browser shows.
constexpr char kHelpFileName[] = "halvora.htm";

// "Delete entry" and "Clear list" on a right click into the favourite folders.
void ConnectFavouritesMenu(TMainForm& form) {
    // The browser must exist by the time the commands are connected; without one the menu is not
    // made at all.
    FileBrowser* browser = form.fileBrowser();
    if (!browser) return;
    QListWidget* list = browser->favourites();
    // As a child of the list the menu lives as long as the list does. It has to outlast the slot
    // that opens it, because popup returns at once and does not wait for a choice.
    auto* menu = new QMenu(list);
    menu->setObjectName("FoldersMenu");
    QAction* remove = menu->addAction(QObject::tr("Delete entry"));
    remove->setObjectName("Deleteentry1");
    QAction* clear = menu->addAction(QObject::tr("Clear list"));
    clear->setObjectName("Clearlist1");
    QAction* invalid = menu->addAction(QObject::tr("Remove invalid entries"));
    invalid->setObjectName("Removeinvalidentries1");
    ProgramState& program = form.doc().program;
    QObject::connect(remove, &QAction::triggered, list, [&program, browser, list] {
        // A list can have a current row that is not selected, for example after the selection was
        // cleared, so both are checked. With no current row the index is -1 and the test stops
        // before currentItem is used.
        if (list->currentRow() < 0 || !list->currentItem()->isSelected()) return;
        DeleteFavoriteEntry(program, list->currentRow());
        // The row number is passed on as the entry's index, so the list is filled again after each
        // change to keep rows and entries in step.
        browser->listFavourites();
    });
    QObject::connect(clear, &QAction::triggered, list, [&program, browser, list] {
        // The flag tells the call whether a row is selected at this moment; it is read before the
        // list is filled again.
        ClearFavoriteList(program, !list->selectedItems().isEmpty());
        browser->listFavourites();
    });
    QObject::connect(invalid, &QAction::triggered, list, [&program, browser] {
        RemoveInvalidFavoriteEntries(program);
        browser->listFavourites();
    });
    // The request signal below is emitted only under this policy.
    list->setContextMenuPolicy(Qt::CustomContextMenu);
    // Scrolling widgets such as this list report the position relative to their viewport, so the
    // viewport and not the list has to translate it to the screen.
    QObject::connect(list, &QWidget::customContextMenuRequested, list,
                     [list, menu](const QPoint& at) { menu->popup(list->viewport()->mapToGlobal(at)); });
}

}  // namespace

std::filesystem::path HelpFilePath(const std::filesystem::path& progpath) { return progpath / kHelpFileName; }

bool ShowHelpFile(TMainForm& form) {
    DocumentState& doc = form.doc();
    const std::filesystem::path file = HelpFilePath(doc.program.progpath);
    // With an error code passed in, the check does not throw; a path that cannot be examined is
    // reported like a missing file.
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error)) {
        doc.services().messages.show(MessageKind::Error,
                                     u"The help file can not be found: " + file.u16string());
        return false;
    }
    // The result only says whether the desktop accepted the request.
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QFile::decodeName(file.c_str())));
}

bool ShowTutorials(TMainForm& form) {
    return OpenWebAddress(QString::fromStdU16String(form.doc().translation.LanguageMessage(66)));
}

void ConnectSmallCommands(TMainForm& form) {
    // Names for which the window has no action are skipped. The window is the context object, so
    // the connections end with it.
    auto connectAction = [&form](const char* name, auto work) {
        QAction* a = form.action(name);
        if (!a) return;
        QObject::connect(a, &QAction::triggered, &form, work);
    };
    connectAction("HelpContents1", [&form] { ShowHelpFile(form); });
    connectAction("HelpTutorials2", [&form] { ShowTutorials(form); });
    connectAction("AddwordAction", [&form] { AddwordActionExecute(form); });
    connectAction("PasteinBackBtn", [&form] {
        if (form.doc().pages.count == 0) return;
        // A paste that reports false leaves the document's modified state, the view and the
        // caption untouched.
        if (!PasteObjects(form.doc(), true)) return;
        SetStateToModified(form.doc());
        form.RefreshActiveView();
        form.UpdateCaption();
    });
    // The alignments of the selected objects, by the mode each passes on.
    constexpr std::pair<const char*, int32_t> kAlignments[] = {{"AlignObjectsLeft", 0},   {"Alignhorizontalcenters", 4},
                                                               {"AlignObjectsRight", 2},  {"AlignObjectsTop", 1},
                                                               {"AlignObjectsBottom", 3}};
    for (const auto& [name, mode] : kAlignments) {
        // The mode is copied into each handler, since the table and the loop's names are gone by
        // the time an action fires. "AlignObjectsRight", for instance, keeps 2.
        connectAction(name, [&form, mode = mode] {
            if (form.doc().pages.count == 0) return;
            if (AlignSelectedObjects(form.doc(), mode)) form.RefreshActiveView();
        });
    }
    ConnectFavouritesMenu(form);
}

}  // namespace halvora
