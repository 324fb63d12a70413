// Drawing one laid-out page onto a surface, once for the PDF output (whole points) and the
// preview (screen pixels): area boxes, table cells, column separators, bullets and numbers,
// characters with their effects, pictures and tab fillings.
#pragma once

#include "tools/word/word_document.h"
#include "tools/word/word_surface.h"

#include <functional>

namespace halvora::word {

struct PageGeometry {
    double unitmm = 0;          // millimetres per unit
    int32_t ox = 0, oy = 0;     // the paper's top-left corner on the surface
    int32_t pw = 0, ph = 0;     // the paper in units
    double pointscale = 1;      // units per point
    int32_t dpi = 72;           // units per inch
    bool preview = false;       // margin guides, clipping, ellipses, text flow and anchors
};

// Whole points: the paper is trunc(printer pixels x 72 / printerdpi) points.
PageGeometry PdfGeometry(const WordDocument& doc);
// Screen pixels at dpi and zoom per cent, the paper drawn at (mx, my) inside its page bitmap.
PageGeometry PreviewGeometry(const WordDocument& doc, int32_t dpi, double zoom, int32_t mx, int32_t my);

// What a preview drawing found: text that must flow anew around frames, frames that moved.
struct PreviewFindings {
    bool relayout = false;
};

// Where a line's text starts: area and line index, the position of its first character and the
// line's top and height, in surface units.
struct DrawnLine {
    int32_t area = 0, line = 0;
    int32_t x = 0, y = 0, height = 0;
};
using LineHook = std::function<void(const DrawnLine&)>;

// Draws page index `page`; findings is given for preview drawings only, hook to learn where
// every line was drawn.
void DrawPage(WordDocument& doc, WordSurface& surface, int32_t page, const PageGeometry& g,
              PreviewFindings* findings = nullptr, const LineHook* hook = nullptr);

}  // namespace halvora::word
