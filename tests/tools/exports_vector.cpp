// The vector kinds of the exports program: dxf (page --from, default 1, with the panel's default
// options). The svg and emf kinds paint pictures of patterns and shadings: they are painted kinds.
#include "exports.h"

#include "model/document_state.h"
#include "export/dxf_export.h"

namespace {

using namespace halvora;

bool RunDxf(exports::Request& r) {
    const int page = r.from.value_or(1);
    if (page < 1 || static_cast<uint32_t>(page) > r.doc.pages.count) return false;
    r.doc.view.pageed = page;
    if (!DXFExportPage(r.doc, r.target, DxfExportOptions{}).written) return false;
    r.files.push_back(r.target);
    return true;
}

const exports::Registration dxf{"dxf", RunDxf};

}  // namespace
