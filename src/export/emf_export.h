// The EMF export: the current page's text and path objects redrawn on a metafile canvas, so the
// picture stays vector; the metafile's bounds are those of what was drawn.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace halvora {

class DocumentState;
class EmfWriter;
class SvgFillPainter;

struct EmfExportOptions {
    double resolution = 100;      // the output resolution dialog's value in per cent
    int32_t dpi = 96;             // pixels per inch of the reference screen
    int32_t windowheight = 0;     // y of page point 0 (the main window's height in pixels)
    std::u16string fontname = u"Arial";  // the font dialog's face, for text without a known font
};

// Points per page unit: dpi / 72 x resolution / 100.
double EmfScale(const EmfExportOptions& options);

// Draws the text and path objects of the current page (doc.view.pageed) on the canvas. With a
// painter, fills of a pattern or a shading are its pictures; without one, their colour.
void DrawToemfCanvas(DocumentState& doc, EmfWriter& canvas, const EmfExportOptions& options,
                     SvgFillPainter* painter = nullptr);

// Draws the current page and writes the metafile to fname; false, with message 5 and nothing
// written, when the file cannot be written or the page number is not a page of the document.
bool ExportEmfFile(DocumentState& doc, const std::string& fname, const EmfExportOptions& options,
                   SvgFillPainter* painter = nullptr);

}  // namespace halvora
