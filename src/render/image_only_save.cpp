// Pages as pictures in a new PDF file, through the canvas that writes PDF.
#include "render/image_only_save.h"

#include "foundation/utf.h"
#include "model/document_state.h"
#include "pdf/content/interpreter.h"
#include "pdf/writer/pdf_canvas.h"
#include "platform/dib/dib_invert.h"
#include "render/page_painter.h"
#include "render/page_picture.h"

#include <algorithm>
#include <cmath>

namespace halvora {

namespace {

// A page's size as shown: a page turned by a quarter shows its box's width as its height.
ImagePdfPageSize ShownSize(const TPageRec& page) {
    // A box reaching to 595 by 842 is shown as 842 by 595 after a quarter turn. Fractions are cut
    // off, not rounded.
    const int32_t state = RotationState(page.rotate);
    const auto right = static_cast<int32_t>(page.pagebox.x2), top = static_cast<int32_t>(page.pagebox.y2);
    if (state == 1 || state == 3) return {top, right};
    return {right, top};
}

// Halves go to the even number in the default rounding mode: 2.5 gives 2, 3.5 gives 4. The clamp
// keeps the conversion to int32_t defined.
int32_t RoundedPage(double v) {
    if (!std::isfinite(v)) return 0;
    return static_cast<int32_t>(std::clamp(std::nearbyint(v), -1e9, 1e9));
}

}  // namespace

// 150 dots per inch on a 96 dpi screen give 112.5 per cent, which is 1.125 * 96 / 72 = 1.5 pixels
// per point.
double ImagePdfZoom(int32_t resolution, double dpi) { return dpi > 0 ? resolution * 72.0 / dpi : 100.0; }

// Width and height are maximised separately, so pages of 595 x 842 and 842 x 595 give 842 x 842.
// Pages marked deleted count too.
ImagePdfPageSize ImagePdfCanvasSize(const DocumentState& doc) {
    ImagePdfPageSize size;
    for (const TPageRec& page : doc.pages) {
        const ImagePdfPageSize shown = ShownSize(page);
        size.width = std::max(size.width, shown.width);
        size.height = std::max(size.height, shown.height);
    }
    return size;
}

ImagePdfResult SaveAsImagePdf(DocumentState& doc, ViewHost& host, const std::string& file, const ImagePdfSettings& s,
                              double dpi) {
    const auto count = static_cast<int32_t>(doc.pages.count);
    if (count == 0) return ImagePdfResult::NoPages;
    const double zoom = ImagePdfZoom(s.resolution, dpi);
    const ImagePdfPageSize size = ImagePdfCanvasSize(doc);
    TPDFCanvas canvas;
    canvas.ispdfa = s.pdfa;
    canvas.PageWidth = size.width;
    canvas.PageHeight = size.height;
    // Compression 30 gives quality 70; 100 would give 0 and is raised to 1.
    canvas.dibsettings.jpeg_quality = std::clamp(100 - s.compression, 1, 100);
    if (!canvas.BeginDoc(file)) {
        doc.services().messages.show(MessageKind::Error, doc.translation.LanguageMessage(5) + FromUtf8(file));
        return ImagePdfResult::NotCreated;
    }
    // In a document of 10 pages, 0 to 99 becomes 1 to 10. A start beyond the end skips the loop,
    // and the file is still finished.
    const int32_t first = s.allPages ? 1 : std::max(RoundedPage(s.frompage), 1);
    const int32_t last = s.allPages ? count : std::min(RoundedPage(s.topage), count);
    // The loop moves the current page along, so every way out after this point puts the old one
    // back.
    const double current = doc.view.pageed;
    Progress& progress = doc.services().progress;
    bool pagesWritten = false;
    for (int32_t p = first; p <= last; ++p) {
        if (progress.cancelled()) {
            progress.step(0);
            deinterpretall(doc);
            doc.view.pageed = current;
            canvas.Abandon();  // the target stays as it was
            return ImagePdfResult::Cancelled;
        }
        // Only one page's objects are held at a time.
        deinterpretall(doc);
        doc.view.pageed = p;
        const TPageRec& page = doc.pages[static_cast<size_t>(p - 1)];
        if (page.deleted) continue;
        // Testing for a page already begun, not for p > first, keeps a deleted page at the start
        // of the range from leaving a blank one.
        if (pagesWritten) canvas.NewPage();
        pagesWritten = true;
        // Measured against the whole document: pages 3 to 5 of 10 report 30 to 50.
        progress.step(p * 100 / count);
        dib picture;
        if (!PaintPageToDib(doc, host, p, zoom, dpi, picture)) continue;
        if (s.inverted) DibInvert(picture);
        const ImagePdfPageSize shown = ShownSize(doc.pages[static_cast<size_t>(p - 1)]);
        // The whole picture is scaled to the page's own size, so a 595 wide page on an 842 wide
        // canvas leaves 247 free at the right.
        canvas.DrawDIB(0, 0, shown.width, shown.height, picture, 0, 0, DibWidth(picture), DibHeight(picture));
    }
    deinterpretall(doc);
    doc.view.pageed = current;
    progress.step(0);
    if (canvas.EndDoc()) return ImagePdfResult::Written;
    doc.services().messages.show(MessageKind::Error, doc.translation.LanguageMessage(5) + FromUtf8(file));
    return ImagePdfResult::Failed;
}

}  // namespace halvora
