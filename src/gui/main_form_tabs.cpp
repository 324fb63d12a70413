// The main window's document tabs, colour palette, annotation panel and DXF panel.
#include "gui/main_form.h"

#include "export/dxf_export.h"
#include "export/dxf_options_storage.h"
#include "foundation/options_file.h"
#include "gui/annotation_panel.h"
#include "gui/annotation_panel_edits.h"
#include "gui/document_tabs.h"
#include "gui/dxf_panel.h"
#include "gui/option_dialogs.h"
#include "gui/palette_panel.h"
#include "model/document_state.h"

#include <QAction>
#include <QFile>
#include <QFileDialog>
#include <QMenu>
#include <QMessageBox>
#include <QScrollArea>
#include <QSettings>
#include <QTabWidget>

#include <filesystem>

namespace halvora {

namespace {

// Builds the document tabs, the DXF tab, the palette and the annotation panel, fills them from the
// options and runs the DXF export. BuildDocumentTabs creates the widgets the other methods use
// unchecked, so it comes first. Two sets of DXF options exist side by side: the export reads the
// one in the program state, while the DXF Export window loads and stores its own under this group
// name.
constexpr char kDxfExportFormGroup[] = "TDXFExportForm";

}  // namespace

// Counterpart of the loading in ShowSettingsAfterOptions; both must use the same group name, or
// the window's settings would not come back.
void TMainForm::StoreDxfExportForm() {
    SaveDxfOptions(GetProgramDir(true, doc_->program.progpath), dxfForm_->controls()->read(), kDxfExportFormGroup);
}

// Must run after BuildPageTabs: the four tabs are appended in the order of MainTab, so with
// Bookmarks at 3 they become 4 to 7.
void TMainForm::BuildDocumentTabs() {
    docTabs_ = new DocumentTabs(*doc_, this);
    docTabs_->onModified = [this] { UpdateCaption(); };
    tabs_->addTab(docTabs_->informationPage(), tr("Information"));
    tabs_->addTab(docTabs_->securityPage(), tr("Security"));
    tabs_->addTab(docTabs_->savePage(), tr("Save PDF file"));
    dxfPanel_ = new DxfPanel(*doc_, tabs_);
    auto* scroll = new QScrollArea(tabs_);
    scroll->setObjectName("DxfTab");
    // From here the scroll area owns the panel, replacing the parent given at its construction.
    scroll->setWidget(dxfPanel_);
    scroll->setWidgetResizable(true);
    tabs_->addTab(scroll, tr("DXF"));
    dxfPanel_->onExport = [this] { DoExportasDXF(); };
    dxfForm_ = new TDXFExportForm(this);

    // The DXF export from the menu; the line recognition from a page picture is connected with
    // the vectoriser window.
    QAction* exportDxf = action("ExportDXFAction");
    // The action may already be registered; it is created only when the lookup finds none. If
    // ExportWord2 is missing, insertAction appends the new item to the end of the menu.
    if (!exportDxf) {
        exportDxf = new QAction(tr("Export as DXF file..."), this);
        exportDxf->setObjectName("ExportDXFAction");
        addAction(exportDxf);
        actions_.emplace("ExportDXFAction", exportDxf);
        if (QMenu* file = menuAnchor("&File")) file->insertAction(action("ExportWord2"), exportDxf);
    }
    exportDxf->setEnabled(true);
    connect(exportDxf, &QAction::triggered, this, [this] { DoExportasDXF(); });
    if (!action("ConverttoPicExportasDXFAction")) {
        auto* convert = new QAction(tr("Convert page into a picture, recognize lines and export as DXF file"), this);
        convert->setObjectName("ConverttoPicExportasDXFAction");
        convert->setEnabled(false);
        addAction(convert);
        actions_.emplace("ConverttoPicExportasDXFAction", convert);
    }

    doc_->objectedit.Shape1 = static_cast<uint32_t>(doc_->program.options.shape1colorsetto);
    doc_->objectedit.Shape2 = static_cast<uint32_t>(doc_->program.options.shape2colorsetto);
    palette_ = new PalettePanel(*doc_, pal24dib_, this);
    // The resolution is asked for at each call, so the palette does not keep a value that goes
    // stale.
    palette_->viewDpi = [this] { return view_->dpi(); };

    annotationPanel_ = new TAnnotationForm(this);
}

// Brings the panels up to date once the options are loaded. The shape colours are copied before
// ShowColours so that the palette can show the new ones.
void TMainForm::ShowSettingsAfterOptions() {
    doc_->objectedit.Shape1 = static_cast<uint32_t>(doc_->program.options.shape1colorsetto);
    doc_->objectedit.Shape2 = static_cast<uint32_t>(doc_->program.options.shape2colorsetto);
    palette_->ShowColours();
    // The labels get their texts in the interface language 3 s after the start.
    palette_->StartReadOutTimer();
    dxfPanel_->ShowOptions();
    // The DXF Export window keeps copies of its own.
    DxfExportOptions own;
    LoadDxfOptions(GetProgramDir(false, doc_->program.progpath), own, kDxfExportFormGroup);
    dxfForm_->controls()->showOptions(own);
    docTabs_->LoadFromDocument();
    // Without a startup folder foldertoselect keeps its present value.
    if (const auto folder = StartupFolder(ReadStartupFolder(*FormStorage()))) doc_->program.foldertoselect = *folder;
}

void TMainForm::commentchanged() {
    // The qualification is needed: inside the class the plain name would find this method instead
    // of the free function.
    halvora::commentchanged(*doc_, *annotationPanel_, frameGeometry());
    if (auto* edits = annotationPanel_->findChild<AnnotationPanelEdits*>()) edits->Load();
    UpdateCaption();
}

void TMainForm::DoExportasDXF() {
    if (doc_->pages.count == 0) return;
    const QString proposed = QFile::decodeName(DxfNameForDocument(doc_->opening.afilename).c_str());
    QString name;
    // The replacement only supplies the name; the checks for an empty name and an existing file
    // below still apply to it.
    if (askDxfFileName) {
        name = askDxfFileName(proposed);
    } else {
        QFileDialog dialog(this, tr("DXF Export"));
        dialog.setObjectName("SaveDialog6");
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        // The question below covers both ways of getting a name; with the dialog's own check the
        // user would be asked twice.
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
        // A name typed without a suffix is completed by the dialog, so "plan" becomes "plan.dxf"
        // and the test for an existing file sees the final name.
        dialog.setDefaultSuffix("dxf");
        dialog.setNameFilter(tr("DXF files (*.dxf)"));
        dialog.selectFile(proposed);
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) name = dialog.selectedFiles().first();
    }
    if (name.isEmpty()) return;
    if (QFile::exists(name)) {
        // No is the default button, so pressing Enter does not overwrite the file.
        const auto answer = QMessageBox::question(this, tr("DXF Export"),
                                                  tr("%1 already exists.\nDo you want to replace it?").arg(name),
                                                  QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
        if (answer != QMessageBox::Yes) return;
    }
    DXFExportFile(QFile::encodeName(name).toStdString());
}

bool TMainForm::DXFExportFile(const std::string& fname) {
    // The export of all pages walks the page number; the view stays on its page.
    const double page = doc_->view.pageed;
    const DxfExportResult result = halvora::DXFExportFile(*doc_, fname, doc_->program.dxfexport);
    // Restored before the repaint: a view on page 3 is drawn as page 3 again, wherever the export
    // stopped.
    doc_->view.pageed = page;
    // Rotated pages were turned for the export.
    view_->DelAllPageBits();
    view_->PaintBox1Paint();
    return result.written;
}

}  // namespace halvora
