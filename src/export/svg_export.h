// The SVG export: every page as an SVG file of its own, with the page's paths (stroke, fill,
// caps, joins, dashes, fill rule) and, when text is converted, its text runs. With a fill painter,
// paths and text painted with a pattern and the page's shadings get their gradients and pictures;
// without one they are written in their own colours.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace halvora {

class DocumentState;
class SvgFillPainter;

struct SvgExportResult {
    std::vector<std::string> files;  // written, in page order
    int32_t failed = 0;              // pages whose file could not be written (message 5 each)
    bool cancelled = false;
};

// Writes the current page (doc.view.pageed) into fname; false, with message 5 and nothing
// written, when the file cannot be made or the page number is not a page of the document.
bool SVGExportPage(DocumentState& doc, const std::string& fname, bool converttext,
                   SvgFillPainter* painter = nullptr);

// Every page into name + four-digit page number + extension; a file that cannot be written is
// reported and the export goes on. Shows progress and stops at Escape.
SvgExportResult ExportAsSVGFile(DocumentState& doc, const std::string& fname, bool converttext,
                                SvgFillPainter* painter = nullptr);

}  // namespace halvora
