/*
 * Renders a range of pages one at a time and saves each as a numbered picture file. The filter
 * index drives the run: it picks the extension for a name without one and the file type handed to
 * the picture library, and an index outside the table ends the export before anything is rendered.
 * The helpers for range and zoom hold no state. A page that cannot be saved is counted and
 * reported, and the run goes on with the next.
 */
#include "export/page_pictures.h"

#include "model/document_state.h"
#include "export/page_interpretation.h"
#include "foundation/utf.h"
#include "pdf/content/interpreter.h"

#include <array>
#include <cmath>

namespace halvora {

namespace {

constexpr std::array<std::string_view, 13> kExtensions = {".bmp", ".dib", ".gif", ".iff", ".jif", ".jpg", ".lbm",
                                                          ".pcx", ".rle", ".tga", ".tif", ".jp2", ".png"};

int32_t RoundedPage(double v) {
    // Converting a double outside the range of int32_t is undefined, so NaN and infinities become
    // 0 and the rest is clamped first.
    if (!std::isfinite(v)) return 0;
    return static_cast<int32_t>(std::clamp(std::nearbyint(v), -2e9, 2e9));
}

}  // namespace

std::string_view PictureExtension(int32_t filterindex) {
    return filterindex >= 1 && filterindex <= 13 ? kExtensions[static_cast<size_t>(filterindex - 1)] : "";
}

std::string PictureFileName(const std::string& chosen, int32_t filterindex) {
    const size_t slash = chosen.find_last_of('/');
    const size_t dot = chosen.rfind('.');
    // A dot in a folder name does not count: "a.b/plan" with index 13 becomes "a.b/plan.png". An
    // extension that is there is kept, even when it differs from the filter's.
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) return chosen;
    return chosen + std::string(PictureExtension(filterindex));
}

// 150 on a 96 dpi screen gives 150 * 72 / 96 = 112.5 per cent.
double PictureZoom(double resolution, double screendpi) { return resolution * 72.0 / screendpi; }

void PictureRange(const DocumentState& doc, const PagePictureOptions& options, int32_t& first, int32_t& last) {
    first = 1;
    last = static_cast<int32_t>(doc.pages.count);
    if (!options.allpages) {
        // In a document of 10 pages, 3 to 99 becomes 3 to 10, while 12 to 15 gives first 12 and
        // last 10, an empty range.
        first = std::max(RoundedPage(options.frompage), 1);
        last = std::min(RoundedPage(options.topage), last);
    }
}

PagePicturesResult ExportPagePictures(DocumentState& doc, const std::string& chosen, int32_t filterindex,
                                      const PagePictureOptions& options, double screendpi,
                                      const PageRenderer& render, DibSettings& settings) {
    PagePicturesResult result;
    if (doc.pages.count == 0 || PictureExtension(filterindex).empty()) return result;
    settings.SetJPEGQual(static_cast<int32_t>(std::trunc(100 - options.compression)));
    // JPEG 2000 by the same dial: 0 codes losslessly, 100 at a hundredth of the raw size. The
    // standing JPEG 2000 quality is meant for pictures inside documents and ruins page pictures.
    settings.SetJPEG2000Qual(static_cast<int32_t>(std::trunc(100 * (100 - options.compression))));
    const std::string name = PictureFileName(chosen, filterindex);
    const double zoom = PictureZoom(options.resolution, screendpi);
    int32_t first = 0, last = 0;
    PictureRange(doc, options, first, last);
    Progress& progress = doc.services().progress;
    const auto count = static_cast<int64_t>(doc.pages.count);
    for (int32_t i = first; i <= last; ++i) {
        if (progress.cancelled()) {
            result.cancelled = true;
            break;
        }
        if (ExportPageNumber(doc) != i) deinterpretall(doc);
        doc.view.pageed = i;
        // The percentage is of the whole document, not of the range: page 5 of 10 shows 50 even
        // when it is the first one written.
        progress.step(static_cast<int>(int64_t{i} * 100 / count));
        dib picture;
        if (!render(i, zoom, picture) || !picture.poi) continue;
        const std::string file = NumberedFileName(name, i);
        if (SaveDib(picture, file, filterindex + 2, settings)) {
            result.files.push_back(file);
        } else {
            ++result.failed;
            doc.services().messages.show(MessageKind::Error, doc.translation.LanguageMessage(5) + FromUtf8(file));
        }
    }
    progress.step(0);
    return result;
}

}  // namespace halvora
