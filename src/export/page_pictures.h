// Page pictures: pages rendered at a resolution and written as picture files, one per page,
// in the picture library's thirteen file types.
#pragma once

#include "platform/dib/dib_library.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace halvora {

class DocumentState;

// The picture dialog's values.
struct PagePictureOptions {
    double resolution = 150;   // "Image resolution:" (DPI field); resolution / 100 pixels per point
    double compression = 15;   // JPEG quality is 100 minus this
    bool allpages = true;      // else frompage to topage, rounded
    double frompage = 1, topage = 1;
};

// Renders a page at a zoom in per cent of the screen resolution into a new 24-bit picture;
// false when the page gives no picture. The page painter provides it.
using PageRenderer = std::function<bool(int32_t page, double zoom, dib& picture)>;

// The extension of a save-dialog filter index (1 ".bmp" ... 13 ".png"); empty outside.
std::string_view PictureExtension(int32_t filterindex);

// The chosen name with the filter's extension appended when it has none.
std::string PictureFileName(const std::string& chosen, int32_t filterindex);

// The zoom in per cent that gives resolution / 100 pixels per point at the screen's resolution.
double PictureZoom(double resolution, double screendpi);

// The first and last page of the options' range; first > last when there is nothing to do.
void PictureRange(const DocumentState& doc, const PagePictureOptions& options, int32_t& first, int32_t& last);

struct PagePicturesResult {
    std::vector<std::string> files;
    int32_t failed = 0;  // pictures that could not be written (message 5 each)
    bool cancelled = false;
};

// Writes the range's pages as name + four-digit page number + extension in the filter's type.
// Shows progress and stops at Escape after the current page. settings' JPEG quality is set
// from the options; the caller puts back its standing quality.
PagePicturesResult ExportPagePictures(DocumentState& doc, const std::string& chosen, int32_t filterindex,
                                      const PagePictureOptions& options, double screendpi,
                                      const PageRenderer& render, DibSettings& settings);

}  // namespace halvora
