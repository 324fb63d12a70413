// "Print..." and "Printer setup...".
#include "gui/print_commands.h"

#include "gui/main_form.h"
#include "gui/print_job.h"
#include "model/document_state.h"

#include <QAction>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>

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

}  // namespace

void ConnectPrintCommands(TMainForm& form) {
    if (QAction* print = form.action("FilePrint1")) QObject::connect(print, &QAction::triggered, &form, [&form] { FilePrint1Click(form); });
    if (QAction* setup = form.action("PrinterSetupAction")) {
        QObject::connect(setup, &QAction::triggered, &form, [&form] {
            QPageSetupDialog dialog(&WindowPrinter(), &form);
            dialog.exec();
        });
    }
}

}  // namespace halvora
