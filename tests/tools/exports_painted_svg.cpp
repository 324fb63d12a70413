// The svg kind of the exports program: every page (TARGET names the files), with the page
// painter's pictures and shading colours for paths painted with a pattern and for shadings.
#include "exports.h"

#include "model/document_state.h"
#include "export/svg_export.h"
#include "painted_fills.h"

namespace {

using namespace halvora;

bool RunSvg(exports::Request& r) {
    NullViewHost host;
    exports::ToolFills fills(host);
    const SvgExportResult result =
        ExportAsSVGFile(r.doc, r.target, r.doc.program.dxfexport.ConvertTextCheck, &fills);
    r.files = result.files;
    return result.failed == 0 && !result.cancelled;
}

const exports::Registration svg{"svg", RunSvg};

}  // namespace
