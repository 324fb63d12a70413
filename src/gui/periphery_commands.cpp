/*
 * Connects the form's named actions to commands on the document: page numbers, page selection,
 * letter paper, colour separation, layers, object spacing and some option switches. Commands that
 * change pages check their preconditions, ask for values where needed and hand the change to the
 * form's RunDocumentWork; selecting pages refills the pages tab instead. Switches are written into
 * the document or the tab once while connecting and again at each toggle. The form, its document
 * and its pages tab must therefore exist before ConnectPeripheryCommands is called.
 */
#include "gui/periphery_commands.h"

#include "document/colour_separation.h"
#include "document/letter_paper.h"
#include "document/page_actions.h"
#include "document/page_list.h"
#include "document/page_numbers.h"
#include "edit/objects/matrix_transformation.h"
#include "foundation/length_units.h"
#include "gui/document_list_dialogs.h"
#include "gui/main_form.h"
#include "gui/page_view.h"
#include "gui/page_view_tools.h"
#include "gui/pages_tab.h"
#include "gui/text_dialog_commands.h"
#include "model/document_state.h"
#include "pdf/content/interpreter.h"

#include <QAction>
#include <QFile>
#include <QFileDialog>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace halvora {

namespace {

// An action the form does not have is skipped silently. The form is the connection's context, so
// the handler goes with it.
void On(TMainForm& form, const char* name, const std::function<void()>& work) {
    if (QAction* a = form.action(name)) QObject::connect(a, &QAction::triggered, &form, work);
}

// The work runs once at once, so the state behind the switch matches the action before the first
// click. toggled also fires when code changes the check mark, unlike triggered.
void OnToggle(TMainForm& form, const char* name, const std::function<void(bool)>& work) {
    QAction* a = form.action(name);
    if (!a) return;
    work(a->isChecked());
    QObject::connect(a, &QAction::toggled, &form, work);
}

// "Add page numbers (headers/footers) on selected pages...".
void AddPageNumbersClick(TMainForm& form) {
    DocumentState& doc = form.doc();
    if (doc.pages.count == 0 || SelectedPageRows(doc).empty()) return;
    std::vector<std::u16string> entries;
    for (const PageNumberFont& f : PageNumberFonts(doc)) entries.push_back(f.Text());
    const LengthUnit unit =
        InterfaceLengthUnit(doc.translation.TranslationLanguage, doc.program.options.LanguageEnglish2);
    // The last font is preselected; with an empty list the index is -1.
    const std::optional<PageNumbersValues> v =
        AskPageNumbers(form, entries, static_cast<int32_t>(entries.size()) - 1, unit);
    if (!v) return;
    const double current = doc.view.pageed;
    // v is borrowed by reference, so the work has to be finished before this function returns.
    // pageed is put back afterwards, whatever AddPageNumbers left in it.
    form.RunDocumentWork([&doc, &v, current] {
        AddPageNumbers(doc, *v, v->item);
        doc.view.pageed = current;
    });
}

// The selection is made in the document; the tab shows it only after Refill.
void SelectPages(TMainForm& form, void (*select)(DocumentState&)) {
    select(form.doc());
    form.pagesTab().Refill();
}

// "Add pdf file to the background as letter paper...".
void AddLetterPaperClick(TMainForm& form) {
    QFileDialog dialog(&form, QObject::tr("Open PDF file"), QString(), QObject::tr("PDF files (*.pdf)"));
    dialog.setObjectName("OpenDialog4");
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    if (dialog.exec() != QDialog::Accepted) return;
    std::vector<std::string> files;
    // Qt's file names are turned into the bytes the file system expects, so names with accents
    // still open.
    for (const QString& f : dialog.selectedFiles()) files.push_back(QFile::encodeName(f).toStdString());
    if (files.empty()) return;
    form.RunDocumentWork([&form, &files] { AddLetterPaper(form.doc(), files); });
}

// "Layer...": the groups switched in the window take effect on the pages drawn anew.
void LayerBtnExecute(TMainForm& form) {
    TLayerForm dialog(form.doc(), &form);
    dialog.exec();
    // Runs however the window was closed, as the result of exec() is not looked at.
    form.RunDocumentWork([&form] { deinterpretall(form.doc()); });
}

void ConnectToggles(TMainForm& form) {
    DocumentState& doc = form.doc();
    OnToggle(form, "UseCMYK", [&doc](bool on) { doc.objectedit.UseCMYK = on; });
    OnToggle(form, "OnlyHoldOneCopyCheck", [&doc](bool on) { doc.interp.OnlyHoldOneCopyCheck = on; });
    OnToggle(form, "ShowPagePreviewinPages", [&form](bool on) { form.pagesTab().setShowPreview(on); });
    OnToggle(form, "ShowInvisibleTextCheck", [&form](bool on) {
        // Leaves early when nothing changes, which spares the first call from OnToggle a needless
        // redraw. Otherwise the drawn pages are dropped before the refresh, since they were made
        // with the old setting.
        if (form.doc().viewoptions.showinvisibletext == on) return;
        form.doc().viewoptions.showinvisibletext = on;
        form.view().DelAllPageBits();
        form.RefreshActiveView();
    });
    // Shrinking always and never exclude each other.
    if (QAction* always = form.action("AlwaysShrinkWhenExtract")) {
        // Only switching on clears the other action; switching off leaves it as it is.
        QObject::connect(always, &QAction::triggered, &form, [&form](bool on) {
            if (QAction* never = form.action("DonotShrinkWhenExtractChecked"); on && never) never->setChecked(false);
        });
    }
}

}  // namespace

// Meant to run once per form: a second call would connect each handler again and run the commands
// twice per click.
void ConnectPeripheryCommands(TMainForm& form) {
    DocumentState& doc = form.doc();
    On(form, "PagesAddpagenumbersheadersfootersonselectedpages2", [&form] { AddPageNumbersClick(form); });
    On(form, "Action16", [&form] { SelectPages(form, SelectAllPages); });
    On(form, "Action14", [&form] { SelectPages(form, SelectOddPages); });
    On(form, "Action15", [&form] { SelectPages(form, SelectEvenPages); });
    On(form, "SeparateBtn", [&form, &doc] {
        if (doc.pages.count > 0) form.RunDocumentWork([&doc] { SeparateBtnExecute(doc); });
    });
    On(form, "AddLetterPaperBtn", [&form] { AddLetterPaperClick(form); });
    On(form, "RemovePageActions", [&form, &doc] {
        if (doc.pages.count > 0) form.RunDocumentWork([&doc] { RemovePageActionsExecute(doc); });
    });
    On(form, "LayerBtn", [&form] { LayerBtnExecute(form); });
    On(form, "FineRotation", [&form] { form.pageTools().gestures().StartFineRotation(); });
    constexpr std::pair<const char*, int32_t> kSpaces[] = {{"EqualHorizontalSpacesAction", 10},
                                                           {"EqualverticalSpacesAction", 9}};
    for (const auto& [name, mode] : kSpaces) {
        // mode is copied into the handler, which outlives the loop. The view is refreshed only
        // when AlignSelectedObjects returns true.
        On(form, name, [&form, mode = mode] {
            if (form.doc().pages.count > 0 && AlignSelectedObjects(form.doc(), mode)) form.RefreshActiveView();
        });
    }
    ConnectToggles(form);
}

}  // namespace halvora
