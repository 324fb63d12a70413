/*
 * Builds the page view's context menus once and shows the one that fits a right press. The press
 * records the number of the object under it in the tool state, and the path commands read that
 * number later, when the user picks an entry. Entries for a path's points take their object from
 * the gesture state instead. Commands the window already has are shared as its own actions, so
 * only the path entries are created and connected here.
 */
#include "gui/page_context_menus.h"

#include "edit/objects/path_editing.h"
#include "gui/forwarding_commands.h"
#include "gui/main_form.h"
#include "gui/measure_commands.h"
#include "gui/page_view.h"
#include "gui/page_view_tools.h"
#include "gui/tool_selection.h"
#include "model/document_state.h"
#include "model/modified_state.h"

#include <QAction>
#include <QMenu>

namespace halvora {

PageContextMenus::PageContextMenus(TMainForm& form) : QObject(&form), form_(form) {
    setObjectName("PageContextMenus");
    // The window's actions by name; those a build does not have are left out.
    objects_ = Make("ObjectsMenu", {"EditCopy1", "EditCut1", "EditDelete1", "BringtoTop1", "BringtoBack1", "RotateAction",
                                    "MirrorAction", "FlipAction", "ScaleAction", "SkewAction", "PositionAction",
                                    "FontAction"});
    vector_ = Make("VektorMenu", {"Zeiger1Btn"});
    QAction* del = vector_->addAction(tr("Delete"));
    del->setObjectName("DeleteOneVektorObject");
    // The false means the command acts on the object recorded by the right press.
    connect(del, &QAction::triggered, this, [this] { PathCommand(DeleteOneVektorObjectExecute, false); });
    QAction* ungroup = vector_->addAction(tr("Ungroup vector object"));
    ungroup->setObjectName("UngroupOneVektorObject");
    connect(ungroup, &QAction::triggered, this, [this] { PathCommand(UngroupOneVektorObjectExecute, false); });
    vertex_ = Make("LinePointMenu", {});
    // One row per point command, in menu order. All the commands share one signature, so a single
    // loop can connect them.
    const struct {
        const char* name;
        const char* caption;
        bool (*command)(DocumentState&, int32_t);
    } points[] = {{"StraightLineAction", "Line", StraightLineActionExecute},
                  {"InKurveAction", "Spline", InKurveActionExecute},
                  {"BreakPathAction", "Break path", BreakPathActionExecute},
                  {"DeletePointAction", "Delete point", DeletePointActionExecute},
                  {"InsertpointAction", "Insert point", InsertpointActionExecute}};
    for (const auto& pt : points) {
        QAction* a = vertex_->addAction(tr(pt.caption));
        a->setObjectName(pt.name);
        // The function pointer is copied into the handler because the table is a local of this
        // constructor and is gone when the action is triggered.
        connect(a, &QAction::triggered, this, [this, c = pt.command] { PathCommand(c, true); });
    }
    empty_ = Make("NoObjPopUp", {"EditPaste1", "PasteinBackBtn", "PasteInPlaceBtn", "PreviousPageAction",
                                 "NextPageAction", "ZoomInAction", "ZoomOutAction"});
}

// The form owns the menu. Adding an action to a menu does not hand over ownership, so the same
// action can also sit in the main menu, and a name the form does not know is skipped.
QMenu* PageContextMenus::Make(const char* name, std::initializer_list<const char*> actions) {
    auto* menu = new QMenu(&form_);
    menu->setObjectName(name);
    for (const char* a : actions) {
        if (QAction* action = form_.action(a)) menu->addAction(action);
    }
    return menu;
}

void PageContextMenus::PathCommand(bool (*command)(DocumentState&, int32_t), bool vertex) {
    DocumentState& doc = form_.doc();
    const int32_t obj = vertex ? form_.pageTools().gestures().state.LineObj : form_.tools().state().popupobjnr;
    // The number was stored before the user picked the entry, so it is checked against the list as
    // it is now. With 5 objects, 0 to 4 pass, while -1 and 5 do nothing.
    if (obj < 0 || static_cast<uint32_t>(obj) >= doc.texte.count) return;
    // Only a command that reports success marks the document as modified and announces new
    // content.
    if (command(doc, obj)) {
        SetStateToModified(doc);
        form_.pageTools().ContentChanged();
    }
}

QMenu* PageContextMenus::MenuOf(ContextMenuKind kind) const {
    switch (kind) {
        case ContextMenuKind::Measure: {
            // The measure commands are looked up among the form's children on each call, so a form
            // without them simply has no menu for this kind.
            const auto* m = form_.findChild<MeasureCommands*>();
            return m ? m->popupMenu() : nullptr;
        }
        case ContextMenuKind::Annotation: return AnnotationContextMenu(form_);
        case ContextMenuKind::Objects: return objects_;
        case ContextMenuKind::Vertex: return vertex_;
        case ContextMenuKind::Picture: return form_.picPopupMenu();
        case ContextMenuKind::Text: return form_.textPopupMenu();
        case ContextMenuKind::Vector: return vector_;
        case ContextMenuKind::NoObject: return empty_;
        default: return nullptr;
    }
}

ContextMenuChoice PageContextMenus::RightPress(const PressValues& p) {
    PageViewTools& tools = form_.pageTools();
    const ContextMenuChoice c = ChooseContextMenu(form_.doc(), tools.gestures(), tools, p);
    // A negative number means the press chose no single object; the number recorded earlier then
    // stays.
    if (c.popupobjnr >= 0) form_.tools().state().popupobjnr = c.popupobjnr;
    // The paste commands are offered when the object clipboard holds something.
    const bool clip = form_.doc().copytexte.count > 0;
    if (c.kind == ContextMenuKind::Picture || c.kind == ContextMenuKind::Text || c.kind == ContextMenuKind::NoObject) {
        for (const char* name : {"EditPaste1", "PasteinBackBtn", "PasteInPlaceBtn"}) {
            // These are the window's own actions, so the enabled state changes wherever they are
            // shown, not just in this menu.
            if (QAction* a = form_.action(name)) a->setEnabled(clip);
        }
    }
    if (QMenu* menu = MenuOf(c.kind)) {
        // The press is in paint box coordinates and the menu needs screen coordinates. Unlike
        // exec, popup returns at once, so the repaint below happens while the menu is open.
        menu->popup(form_.view().paintBox()->mapToGlobal(QPoint(p.origX, p.origY)));
    }
    tools.Repaint();
    return c;
}

}  // namespace halvora
