// Viewer mode.
#include "gui/viewer_mode.h"

#include "gui/main_form.h"
#include "model/document_state.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QTabWidget>

namespace halvora {

namespace {

void Hide(TMainForm& form, const char* name) {
    if (auto* w = form.findChild<QWidget*>(name)) w->hide();
}

void HideTab(QTabWidget* tabs, const char* name) {
    // The tab is found by its page's object name, not its caption. Hiding keeps the tab in place,
    // so the indexes of the loop stay valid.
    for (int i = 0; i < tabs->count(); ++i)
        if (tabs->widget(i)->objectName() == name) tabs->setTabVisible(i, false);
}

void HideAction(TMainForm& form, const char* name) {
    if (QAction* a = form.action(name)) a->setVisible(false);
}

}  // namespace

// Works in two steps: the first runs in both cases, the second only with nofilemenu. Widgets,
// menus and actions are looked up by name, and a name that is not found is skipped. Nothing here
// shows a hidden part again.
void ApplyViewerMode(TMainForm& form, bool nofilemenu) {
    for (const char* tab : {"TabSheet1", "TabSheet2", "TabSheet4", "TabSheet5", "TabSheet6", "TabSheet7", "DxfTab"})
        HideTab(form.pageControl(), tab);
    for (const char* panel : {"LeftToolPanel", "RightSidePanel", "ActionMainMenuBar2"}) Hide(form, panel);
    form.statusBar()->hide();
    // Set before the hand tool is triggered, so its command already runs with the flag on.
    form.doc().flags.NOEDITMode = true;
    // The hand tool, chosen the way its command chooses it.
    if (QAction* hand = form.action("HandBtn")) hand->trigger();
    for (const char* menu : {"&Edit", "&View", "&Page", "&Options", "&Language", "&Help", "Annotations/&Forms", "&Text",
                             "Text &block", "P&ictures", "&Graphics", "S&tamps"})
        if (QMenu* m = form.menuAnchor(menu)) m->menuAction()->setVisible(false);
    // The File menu itself stays in this step and only loses these entries.
    for (const char* name : {"FileNewandemptyPDFfile1", "FileOpen1", "FileSaveas1", "SaveAction", "ExportBtn",
                             "ExportWord2", "FileExportastextfile1", "FileReducefilesize1", "FilePrintAcrobat1", "ExportDXFAction"})
        HideAction(form, name);
    QWidget* panel18 = form.findChild<QWidget*>("Panel18");
    if (panel18) panel18->setFixedWidth(150);
    if (!nofilemenu) return;
    form.menuBar()->hide();
    Hide(form, "ActionToolBar3");
    Hide(form, "Panel1");
    for (const char* name : {"FilePrint1", "EditUndogobacktothesavedstate1", "CurrentToolAction"})
        HideAction(form, name);
    // Replaces the width of 150 set above, which applies while the file menu stays.
    if (panel18) panel18->setFixedWidth(90);
}

}  // namespace halvora
