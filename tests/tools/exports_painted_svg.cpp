// The svg kind of the exports program: every page (TARGET names the files), with the page
// painter's pictures and shading colours for paths painted with a pattern and for shadings.
#include "exports.h"
#include "offscreen_application.h"

#include "model/document_state.h"
#include "export/svg_export.h"
#include "render/svg_fill_pictures.h"

namespace {

using namespace halvora;

// The GUI application is made when the first picture is painted: most pages need none.
class ToolSvgFills final : public PaintedSvgFills {
public:
    using PaintedSvgFills::PaintedSvgFills;
    std::string PaintedArea(DocumentState& doc, const ttext& t, const SvgPictureArea& area) override {
        testing::NeedOffscreenApplication();
        return PaintedSvgFills::PaintedArea(doc, t, area);
    }
};

bool RunSvg(exports::Request& r) {
    NullViewHost host;
    ToolSvgFills fills(host);
    const SvgExportResult result =
        ExportAsSVGFile(r.doc, r.target, r.doc.program.dxfexport.ConvertTextCheck, &fills);
    r.files = result.files;
    return result.failed == 0 && !result.cancelled;
}

const exports::Registration svg{"svg", RunSvg};

}  // namespace
