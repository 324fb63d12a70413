// The image-only save: every page painted as a picture and written through the PDF canvas, one
// picture per page, optionally inverted and optionally as a PDF/A-1b file.
#pragma once

#include "render/view_host.h"

#include <cstdint>
#include <string>

namespace halvora {

class DocumentState;

struct ImagePdfSettings {
    int32_t resolution = 150;  // dots per inch of the page pictures ("72 DPI" gives 0.72 per point)
    int32_t compression = 0;   // 0 = best quality .. 100 = smallest file (JPEG quality 100 - this)
    bool allPages = true;
    double frompage = 1, topage = 1;  // the range when not all pages, rounded to whole pages
    bool inverted = false;
    bool pdfa = false;
};

enum class ImagePdfResult { Written, NoPages, NotCreated, Cancelled, Failed };

// The zoom in per cent at which a screen of dpi dots per inch paints resolution / 100 pixels
// per point.
double ImagePdfZoom(int32_t resolution, double dpi);

// The canvas page: the largest right and the largest top edge of the pages' boxes (as the pages
// are shown, turned by /Rotate), truncated.
struct ImagePdfPageSize {
    int32_t width = 0, height = 0;
};
ImagePdfPageSize ImagePdfCanvasSize(const DocumentState& doc);

// Writes file: the pages of the range not marked deleted, each painted at the settings'
// resolution and drawn from the top left at its own size. A range that holds no page gives a
// file without pictures. Shows message 5 when the file cannot be created; nothing is written
// when the progress is cancelled. dpi is the screen's.
ImagePdfResult SaveAsImagePdf(DocumentState& doc, ViewHost& host, const std::string& file, const ImagePdfSettings& s,
                              double dpi);

}  // namespace halvora
