/*
 * Runs the menu commands that write pages as SVG, EMF, pictures or a set of flip pages, or copy a
 * page as a picture. Each export asks for its target and options first and leaves without writing
 * when there are no pages or no name or folder is given. The export routines get paint helpers
 * that work through the form, so it must stay alive while they run. Those that go from page to
 * page are followed by a full repaint of the view.
 */
#include "gui/page_exports.h"

#include "model/document_state.h"
#include "export/emf_export.h"
#include "export/flip_pages.h"
#include "export/page_pictures.h"
#include "export/svg_export.h"
#include "pdf/content/interpreter.h"
#include "gui/export_dialogs.h"
#include "gui/main_form.h"
#include "render/page_clipboard.h"
#include "platform/dib/dib_library.h"
#include "platform/metafile/emf_writer.h"
#include "render/page_picture.h"
#include "render/svg_fill_pictures.h"

#include <QAction>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QStringList>
#include <QUrl>

namespace halvora {

namespace {

// Turns the name into the bytes the file system uses, the form the export routines take.
std::string LocalName(const QString& name) { return QFile::encodeName(name).toStdString(); }

// The save dialog of an export; empty when cancelled. selected receives the chosen filter.
QString AskSaveName(QWidget* parent, const QString& title, const QString& filters, const QString& suffix,
                    QString* selected = nullptr) {
    QFileDialog dialog(parent, title, QString(), filters);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // The suffix is added to a name typed without one. An empty suffix, as for pictures, adds
    // nothing.
    dialog.setDefaultSuffix(suffix);
    // selected works both ways: a non-empty text preselects that filter, and after acceptance it
    // holds the one the user left chosen. On Cancel it is not changed.
    if (selected && !selected->isEmpty()) dialog.selectNameFilter(*selected);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    if (selected) *selected = dialog.selectedNameFilter();
    return dialog.selectedFiles().front();
}

// The picture library's filter text ("description|pattern|...") as the dialog's filters.
QStringList PictureFilters() {
    const QStringList parts = QString::fromStdString(GetDIBSaveFilter()).split('|');
    QStringList filters;
    // Descriptions sit at the even places: "A|*.a|B|*.b" gives A and B. The bound i + 1 drops a
    // last description that has no pattern after it.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) filters << parts[i];
    return filters;
}

PageRenderer PainterOf(TMainForm& form) {
    // The painter holds the form by reference and must not outlive it. The resolution is read at
    // each call, while page and zoom come from the export.
    return [&form](int32_t page, double zoom, dib& picture) {
        return PaintPageToDib(form.doc(), form, page, zoom, form.view().dpi(), picture);
    };
}

// After work that went from page to page: the view shows the page it ended on, painted anew.
void RepaintAfterPages(TMainForm& form) {
    // Interpreted pages and stored page pictures are dropped before painting, so the paint cannot
    // reuse what the export left behind.
    deinterpretall(form.doc());
    form.view().DelAllPageBits();
    form.view().PaintBox1Paint();
}

void ExportSvg(TMainForm& form) {
    DocumentState& doc = form.doc();
    if (doc.pages.count == 0) return;
    const QString name = AskSaveName(&form, QObject::tr("Export vector graphics as SVG file"),
                                     QObject::tr("SVG files (*.svg)"), "svg");
    if (name.isEmpty()) return;
    // The export receives only a pointer to this object, so it has to live until the call returns.
    PaintedSvgFills fills(form);
    ExportAsSVGFile(doc, LocalName(name), doc.program.dxfexport.ConvertTextCheck, &fills);
    RepaintAfterPages(form);
}

void ExportEmf(TMainForm& form) {
    DocumentState& doc = form.doc();
    if (doc.pages.count == 0) return;
    const QString name = AskSaveName(&form, QObject::tr("Export vector graphics as EMF file"),
                                     QObject::tr("EMF files (*.emf)"), "emf");
    if (name.isEmpty()) return;
    TOutputResForm resolution(&form);
    resolution.exec();
    EmfExportOptions options;
    options.resolution = resolution.resolution();
    // The cast cuts off the fraction, so 96.5 becomes 96.
    options.dpi = static_cast<int32_t>(form.view().dpi());
    options.windowheight = form.height();
    PaintedSvgFills fills(form);
    ExportEmfFile(doc, LocalName(name), options, &fills);
}

void ExportPictures(TMainForm& form) {
    DocumentState& doc = form.doc();
    if (doc.pages.count == 0) return;
    const QStringList filters = PictureFilters();
    // Preselects the sixth filter. With fewer than six, value gives an empty text and the dialog
    // keeps its own first choice.
    QString filter = filters.value(5);
    const QString name =
        AskSaveName(&form, QObject::tr("Export as picture"), filters.join(";;"), QString(), &filter);
    if (name.isEmpty()) return;
    TBitmapResolution dialog(&form);
    if (dialog.exec() != QDialog::Accepted) return;
    // A copy, so that what the export does with the settings leaves the document's own unchanged.
    DibSettings settings = doc.saveinputs.dibsettings;
    // The picture format is passed as the filter's position counted from 1: the preselected filter
    // at index 5 becomes 6. A text not in the list would give 0.
    ExportPagePictures(doc, LocalName(name), static_cast<int32_t>(filters.indexOf(filter)) + 1, dialog.options(),
                       form.view().dpi(), PainterOf(form), settings);
    RepaintAfterPages(form);
}

void FlipPages(TMainForm& form) {
    DocumentState& doc = form.doc();
    if (doc.pages.count == 0) return;
    TSelectFolderForm folderForm(&form);
    if (folderForm.exec() != QDialog::Accepted) return;
    const QString folder = folderForm.folder().trimmed();
    // Spaces alone count as no folder because the text was trimmed; the error is shown before any
    // resolution is asked for.
    if (folder.isEmpty()) {
        doc.services().messages.show(MessageKind::Error, doc.translation.LanguageMessage(158));
        return;
    }
    TBitmapResolution dialog(&form);
    // Set before exec, so the dialog opens with 50 and the user can still change it.
    dialog.setResolution(50);
    if (dialog.exec() != QDialog::Accepted) return;
    DibSettings settings = doc.saveinputs.dibsettings;
    const std::filesystem::path target(LocalName(folder));
    const FlipPagesResult r = BuildFlipPages(doc, target, doc.program.progpath, dialog.options(), form.view().dpi(),
                                             PainterOf(form), settings);
    RepaintAfterPages(form);
    // The viewer opens only after a successful write. It is tested first because calling an empty
    // std::function throws.
    if (r.written && FlipSiteViewer()) FlipSiteViewer()(target / "catalog.htm");
}

}  // namespace

// Returns the viewer by reference, so a caller can replace it or empty it to open nothing. The
// default one, set up at the first call, opens the page with the desktop's own program.
std::function<void(const std::filesystem::path&)>& FlipSiteViewer() {
    static std::function<void(const std::filesystem::path&)> viewer = [](const std::filesystem::path& page) {
        QDesktopServices::openUrl(QUrl::fromLocalFile(QFile::decodeName(page.c_str())));
    };
    return viewer;
}

void ConnectPageExports(TMainForm& form) {
    auto bind = [&form](const char* name, void (*command)(TMainForm&)) {
        // A command whose action the form does not have is skipped. The form is also the
        // connection's context, so the handler cannot run after the form is gone.
        if (QAction* a = form.action(name)) QObject::connect(a, &QAction::triggered, &form, [&form, command] { command(form); });
    };
    bind("ExportAsSVGBtn", ExportSvg);
    bind("ExportASEMF", ExportEmf);
    bind("FileExportasbitmap1", ExportPictures);
    bind("FlippagesBtn", FlipPages);
    // The lambda captures nothing, which is what lets it convert to the plain function pointer
    // bind expects.
    bind("CopyPageasPictureBtn", [](TMainForm& f) { CopyPageToClipboard(f.doc(), f, f.view().dpi()); });
}

}  // namespace halvora
