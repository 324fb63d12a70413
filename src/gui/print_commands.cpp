// "Print...", "Print with the PDF viewer...", "Page setup..." and "Printer setup...".
#include "gui/print_commands.h"

#include "app/dialogs/length_dialogs.h"
#include "foundation/io_error.h"
#include "foundation/temp_files.h"
#include "gui/main_form.h"
#include "gui/page_setup_dialog.h"
#include "gui/page_view.h"
#include "gui/print_job.h"
#include "model/document_state.h"
#include "pdf/writer/document_save.h"
#include "render/page_painter.h"
#include "render/view_host.h"

#include <QAction>
#include <QFile>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>

#include <cmath>

namespace halvora {

namespace {

// The window's printer, kept for the run so that the setup carries over to the next job.
QPrinter& WindowPrinter() {
    static QPrinter printer(QPrinter::HighResolution);
    return printer;
}

void FilePrint1Click(TMainForm& form) {
    DocumentState& doc = form.doc();
    if (doc.pages.count == 0) return;
    QPrinter& printer = WindowPrinter();
    const auto count = static_cast<int>(doc.pages.count);
    printer.setFromTo(1, count);
    QPrintDialog dialog(&printer, &form);
    dialog.setMinMax(1, count);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    if (dialog.exec() != QDialog::Accepted) return;
    const double current = doc.view.pageed;
    const bool range = printer.printRange() == QPrinter::PageRange;
    PrintPages(doc, printer, range ? printer.fromPage() : 1, range ? printer.toPage() : count);
    doc.view.pageed = std::trunc(current);
    form.RefreshActiveView();
}

// "Print with the PDF viewer...": a copy of the document in a temporary file (kept until
// shut-down: the spooler may read it later) handed to the print program. The document keeps its
// name and modified state.
void FilePrintAcrobat1Click(TMainForm& form) {
    DocumentState& doc = form.doc();
    if (doc.pages.count == 0) return;
    std::string file;
    try {
        file = MakeTempFileName("decrpt", ".pdf");
    } catch (const IoError&) {
        return;
    }
    const int32_t notrealsave = doc.saveinputs.notrealsave;
    doc.saveinputs.notrealsave = 1;
    const bool written = SavePDFNEW(doc, file) == 1;
    doc.saveinputs.notrealsave = notrealsave;
    if (written && PrintProgramRunner()) PrintProgramRunner()("lp", {QFile::decodeName(file.c_str())});
    form.RefreshActiveView();
}

// "Page setup...": the dialog with the current page's size and its picture at 36 pixels per inch;
// without a picture of the page it is not shown.
void FilePagesetup2Click(TMainForm& form) {
    DocumentState& doc = form.doc();
    const double n = std::nearbyint(doc.view.pageed);
    if (n < 1 || n > doc.pages.count) return;
    const TPageRec& page = doc.pages[static_cast<size_t>(n - 1)];
    double w = (double{page.pagebox.x2} - page.pagebox.x1) / 72, h = (double{page.pagebox.y2} - page.pagebox.y1) / 72;
    if (page.rotate == 90 || page.rotate == 270) std::swap(w, h);
    NullViewHost host;
    PaintPageArgs args;
    args.page = static_cast<int32_t>(n);
    args.zoom = 100;
    args.dpi = 36;
    TBitmapPart bit;
    PaintPageResult r;
    for (int i = 0; i < 8; ++i) {
        r = PaintPage(doc, host, args, bit);
        if (!r.paintagain) break;
    }
    if (r.painted && !bit.image.isNull()) {
        TOptions& o = doc.program.options;
        if (const auto v = AskPageSetup(&form, WindowPrinter(), PageSetupOf(o), w, h, bit.image)) StorePageSetup(o, *v);
    }
    form.RefreshActiveView();
}

}  // namespace

std::function<bool(const QString&, const QStringList&)>& PrintProgramRunner() {
    static std::function<bool(const QString&, const QStringList&)> runner = [](const QString& program,
                                                                               const QStringList& arguments) {
        return QProcess::startDetached(program, arguments);
    };
    return runner;
}

void ConnectPrintCommands(TMainForm& form) {
    if (QAction* print = form.action("FilePrint1")) QObject::connect(print, &QAction::triggered, &form, [&form] { FilePrint1Click(form); });
    if (QAction* viewer = form.action("FilePrintAcrobat1")) {
        QObject::connect(viewer, &QAction::triggered, &form, [&form] { FilePrintAcrobat1Click(form); });
    }
    if (QAction* pagesetup = form.action("FilePagesetup2")) {
        QObject::connect(pagesetup, &QAction::triggered, &form, [&form] { FilePagesetup2Click(form); });
    }
    if (QAction* setup = form.action("PrinterSetupAction")) {
        QObject::connect(setup, &QAction::triggered, &form, [&form] {
            QPageSetupDialog dialog(&WindowPrinter(), &form);
            dialog.exec();
        });
    }
}

}  // namespace halvora
