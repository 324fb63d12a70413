// The print job: one printer page per document page, the page bitmap clipped to the margins.
#include "gui/print_job.h"

#include "app/command_line.h"
#include "document/print_plan.h"
#include "foundation/utf.h"
#include "model/document_state.h"
#include "pdf/file/open_with_prepass.h"
#include "render/page_painter.h"

#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace halvora {

namespace {

constexpr int kPaintAgainLimit = 8;

// Renders the page upright at the plan's zoom and turns it for its /Rotate.
QImage PageImage(DocumentState& doc, int32_t p, const PrintPagePlan& plan, double sdpi) {
    NullViewHost host;
    PaintPageArgs args;
    args.page = p;
    args.zoom = plan.renderzoom;
    args.dpi = sdpi;
    TBitmapPart bit;
    PaintPageResult r;
    // A pass may ask to be repeated. The limit ends the loop for a page that keeps asking, and the
    // last pass then counts as it stands. An unpainted page returns a null image, which PrintPages
    // skips without counting.
    for (int i = 0; i < kPaintAgainLimit; ++i) {
        r = PaintPage(doc, host, args, bit);
        if (!r.paintagain) break;
    }
    if (!r.painted) return {};
    return TurnForOutput(bit.image, RotationState(doc.pages[static_cast<size_t>(p - 1)].rotate));
}

const char* PdfHook() {
    // A variable that is set but empty counts as unset.
    const char* file = std::getenv("HALVORA_PRINT_TO_PDF");
    return file && *file ? file : nullptr;
}

// The PDF hook prints every page on a sheet of its own size, without margins.
void SheetForPage(QPrinter& printer, const TPageRec& page) {
    const TPageBox b = PrintPageBox(page);
    const bool turned = page.rotate == 90 || page.rotate == 270;
    // For a quarter turn the sides are swapped here, so the layout stays Portrait: a 595 by 842
    // box with a rotation of 90 gets a sheet 842 wide and 595 high.
    const QSizeF size(turned ? b.y2 - b.y1 : b.x2 - b.x1, turned ? b.x2 - b.x1 : b.y2 - b.y1);
    printer.setPageLayout(QPageLayout(QPageSize(size, QPageSize::Point), QPageLayout::Portrait, QMarginsF()));
}

}  // namespace

int32_t PrintPages(DocumentState& doc, QPrinter& printer, int32_t first, int32_t last) {
    const auto count = static_cast<int32_t>(doc.pages.count);
    first = std::max(first, 1);
    last = std::min(last, count);
    const bool hook = printer.outputFormat() == QPrinter::PdfFormat;
    printer.setDocName(QStringLiteral("Halvora"));
    if (hook) printer.setFullPage(true);
    const double sdpi = doc.interp.screendpi > 0 ? doc.interp.screendpi : 96;
    QPainter painter;
    int32_t printed = 0;
    // Cancellation is looked at between pages, so pages already sent stay in the job and the
    // returned count falls short.
    for (int32_t p = first; p <= last && !doc.services().progress.cancelled(); ++p) {
        const TPageRec& page = doc.pages[static_cast<size_t>(p - 1)];
        // The sheet must be set before begin() or newPage() opens the page, and before the paint
        // area is read for the plan.
        if (hook) SheetForPage(printer, page);
        PrintDevice device;
        device.pdev = printer.resolution();
        const QRect area = printer.pageLayout().paintRectPixels(printer.resolution());
        device.PW = area.width();
        device.PH = area.height();
        device.sdpi = sdpi;
        const PrintPagePlan plan = PlanPrintPage(doc.program.options, device, page);
        if (!plan.valid) {
            doc.services().messages.show(MessageKind::Warning,
                                         u"Page " + FromUtf8(std::to_string(p)) + u" has an empty page box and is not printed.");
            continue;
        }
        const QImage image = PageImage(doc, p, plan, sdpi);
        if (image.isNull()) continue;
        // The painter starts with the first page that has an image, so a run with nothing to print
        // opens no job. A failed begin() is the only way to -1; a failed newPage() ends the run
        // with the count so far.
        if (printed == 0) {
            if (!painter.begin(&printer)) return -1;
        } else if (!printer.newPage()) {
            break;
        }
        // The plan's right and bottom lie just outside the clip, while QRect's corner points are
        // inclusive, hence the - 1: a clip from 100 to 500 becomes 100 to 499, 400 pixels wide.
        painter.setClipRect(QRect(QPoint(plan.clip.left, plan.clip.top), QPoint(plan.clip.right - 1, plan.clip.bottom - 1)));
        painter.drawImage(QRectF(plan.x, plan.y, plan.printedw, plan.printedh), image);
        painter.setClipping(false);
        ++printed;
    }
    if (painter.isActive()) painter.end();
    return printed;
}

int PrintFromCommandLine(DocumentState& doc, const CommandLine& cmd) {
    const std::u16string form = cmd.form == CommandForm::PrintTo ? u"PRINTTO" : u"PRINT";
    // Shows the message with the command's name in front and returns 1, the exit status for every
    // failure here.
    const auto fail = [&doc, &form](const std::u16string& text) {
        doc.services().messages.show(MessageKind::Error, form + u": " + text);
        return 1;
    };
    // Painting and printing need a GUI application; without a display it runs offscreen.
    std::unique_ptr<QGuiApplication> app;
    // app is declared before the printer, so it is destroyed after it. QGuiApplication keeps using
    // argc and argv for its whole life, which is why they are static, and the platform variable
    // must be set before it is constructed.
    if (QGuiApplication::instance() == nullptr) {
        static int argc = 1;
        static char name[] = "halvora";
        static char* argv[] = {name, nullptr};
        if (std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr) qputenv("QT_QPA_PLATFORM", "offscreen");
        app = std::make_unique<QGuiApplication>(argc, argv);
    }
    const std::u16string quoted = u"\"" + FromUtf8(cmd.input) + u"\"";
    if (!openthePDFnow(doc, cmd.input)) return fail(quoted + u" could not be opened");
    if (doc.pages.count == 0) return fail(quoted + u" has no pages");

    QPrinter printer(QPrinter::HighResolution);
    // With the hook no printer is looked up, so none has to be installed and a printer name on the
    // command line is ignored.
    if (const char* file = PdfHook()) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromLocal8Bit(file));
    } else {
        // Only the first PRINTTO argument is used. A missing or empty name falls back to the
        // default printer.
        const QString wanted = cmd.form == CommandForm::PrintTo && !cmd.printer.empty() ? QString::fromStdString(cmd.printer[0]) : QString();
        const QPrinterInfo info = wanted.isEmpty() ? QPrinterInfo::defaultPrinter() : QPrinterInfo::printerInfo(wanted);
        if (info.isNull()) {
            return fail(wanted.isEmpty() ? std::u16string(u"there is no default printer")
                                         : u"there is no printer \"" + wanted.toStdU16String() + u"\"");
        }
        printer.setPrinterName(info.printerName());
    }
    if (!printer.isValid()) return fail(u"the printer cannot be used");
    const auto count = static_cast<int32_t>(doc.pages.count);
    const int32_t printed = PrintPages(doc, printer, 1, count);
    if (printed < 0) return fail(u"the print job could not start");
    // Skipped, unpainted and cancelled pages all count as missing: 8 printed out of 10 reports 2
    // and exits with 1.
    if (printed < count) return fail(quoted + u": " + FromUtf8(std::to_string(count - printed)) + u" pages were not printed");
    return 0;
}

}  // namespace halvora
