/*
 * Connects main-form actions and the palette's line width to document operations, and supplies the
 * context menu for annotations. ConnectForwardingCommands does the wiring and creates the menu as
 * a child of the form; AnnotationContextMenu later finds it there by name, so it returns null
 * until the wiring has run. The handlers for Action20 and Action2 do nothing on a document without
 * pages.
 */
#include "gui/forwarding_commands.h"

#include "edit/objects/picture_maintenance.h"
#include "edit/objects/property_changes.h"
#include "edit/tools/paste_at_position.h"
#include "gui/main_form.h"
#include "gui/page_view.h"
#include "gui/page_view_tools.h"
#include "gui/palette_panel.h"
#include "model/document_state.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QMouseEvent>

namespace halvora {

TKommentarMenu::TKommentarMenu(QWidget* parent) : QMenu(parent) {
    setObjectName("KommentarMenu");
    Duplicateselectedfields1 = addAction(tr("Duplicate selected fields"));
    Duplicateselectedfields1->setObjectName("Duplicateselectedfields1");
    DeleteKommentarAction = addAction(tr("Delete"));
    DeleteKommentarAction->setObjectName("DeleteKommentarAction");
    connect(Duplicateselectedfields1, &QAction::triggered, this, [this] {
        if (duplicateSelectedFields) duplicateSelectedFields();
    });
    connect(DeleteKommentarAction, &QAction::triggered, this, [this] {
        if (deleteComment) deleteComment();
    });
    // The callbacks can be set after construction, so each showing checks again which are present;
    // an item without its callback is greyed.
    connect(this, &QMenu::aboutToShow, this, &TKommentarMenu::UpdateItems);
    UpdateItems();
}

void TKommentarMenu::UpdateItems() {
    Duplicateselectedfields1->setEnabled(static_cast<bool>(duplicateSelectedFields));
    DeleteKommentarAction->setEnabled(static_cast<bool>(deleteComment));
}

// Returns a reference to one shared function object: assigning to it replaces the conversion for
// later runs, because the Action2 handler fetches it when triggered.
PictureConversion& GrayscalePictureConversion() {
    static PictureConversion convert = [](DocumentState& doc) { ConvertAllPics(doc); };
    return convert;
}

void FollowThePointerAfter(TMainForm& form, const std::function<bool(PageGestures&)>& paste) {
    DocumentState& doc = form.doc();
    if (doc.pages.count == 0) return;
    if (QAction* pointer = form.action("Zeiger1Btn")) pointer->trigger();
    PageViewTools& tools = form.pageTools();
    // ContentChanged is reserved for a paste that reports success; the repaint happens either way.
    if (paste(tools.gestures())) tools.ContentChanged();
    tools.Repaint();
    // A move where the pointer is brings the objects to it at once.
    QWidget* box = form.view().paintBox();
    const QPointF local = box->mapFromGlobal(QCursor::pos().toPointF());
    // A move event carries NoButton as its button, with held buttons passed separately. sendEvent
    // delivers before it returns, so the event can live on the stack.
    QMouseEvent move(QEvent::MouseMove, local, box->mapToGlobal(local), Qt::NoButton, QApplication::mouseButtons(),
                     QApplication::keyboardModifiers());
    QApplication::sendEvent(box, &move);
}

void PasteInPlaceBtnExecute(TMainForm& form) {
    FollowThePointerAfter(form, [&form](PageGestures& g) { return PasteAndFollowPointer(form.doc(), g); });
}

void ConnectForwardingCommands(TMainForm& form) {
    auto connectAction = [&form](const char* name, auto work) {
        // A name the form doesn't know is skipped, leaving that command unconnected.
        if (QAction* a = form.action(name)) QObject::connect(a, &QAction::triggered, &form, work);
    };
    connectAction("Action20", [&form] {
        if (form.doc().pages.count == 0) return;
        form.RunDocumentWork([&form] { MakeTextVisibleExecute(form.doc()); });
    });
    connectAction("Action2", [&form] {
        if (form.doc().pages.count == 0) return;
        form.RunDocumentWork([&form] { ConvertToGrayscaleExecute(form.doc(), GrayscalePictureConversion()); });
    });
    connectAction("PasteInPlaceBtn", [&form] { PasteInPlaceBtnExecute(form); });
    form.palettePanel().applyLineWidth = [&form](double width) {
        if (SetObjectsLineWidth(form.doc(), static_cast<float>(width))) form.UpdateCaption();
    };
    // The form owns the menu and deletes it, so no pointer is kept here.
    new TKommentarMenu(&form);
}

TKommentarMenu* AnnotationContextMenu(TMainForm& form) {
    return form.findChild<TKommentarMenu*>("KommentarMenu", Qt::FindDirectChildrenOnly);
}

}  // namespace halvora
