// The emf kind of the exports program: page --from (default 1) at --res per cent (default 100),
// with the page painter's pictures for fills of a pattern or a shading.
#include "exports.h"
#include "painted_fills.h"

#include "model/document_state.h"
#include "export/emf_export.h"

#include <algorithm>
#include <cmath>

namespace {

using namespace halvora;

bool RunEmf(exports::Request& r) {
    const int page = r.from.value_or(1);
    if (page < 1 || static_cast<uint32_t>(page) > r.doc.pages.count) return false;
    r.doc.view.pageed = page;
    EmfExportOptions options;
    options.resolution = r.res.value_or(100);
    // The page's top edge on the metafile's first row, as a window of the page's height shows it.
    const TPageBox& media = r.doc.pages[static_cast<size_t>(page - 1)].mediabox;
    options.windowheight = static_cast<int32_t>(std::nearbyint(std::max(media.y1, media.y2) * EmfScale(options)));
    NullViewHost host;
    exports::ToolFills fills(host);
    if (!ExportEmfFile(r.doc, r.target, options, &fills)) return false;
    r.files.push_back(r.target);
    return true;
}

const exports::Registration emf{"emf", RunEmf};

}  // namespace
