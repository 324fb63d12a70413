// Marking empty pages by their rendering, one page interpreted at a time.
#include "document/empty_pages.h"

#include "document/page_cycle.h"
#include "model/document_state.h"
#include "pdf/content/interpreter.h"

namespace halvora {

bool LooksEmpty(const RenderedPage& page) {
    // The product is taken in 64 bits so that large pictures cannot overflow. The division rounds
    // down: below 100 pixels the limit is 0 and one dark pixel makes the page count as not empty.
    const int64_t limit = int64_t{page.width} * page.height / 100;
    int64_t ink = 0;
    for (const uint32_t px : page.pixels) {
        const uint32_t b = px & 0xFF, g = (px >> 8) & 0xFF, r = (px >> 16) & 0xFF;
        if (r < 200 || g < 200 || b < 200) {
            if (++ink > limit) return false;
        }
    }
    return true;
}

int32_t DelEmptyPagesBtnExecute(DocumentState& doc, const PageRenderer& render, bool deletenow) {
    // Earlier marks are cleared on all pages before the first rendering, so after a cancel the
    // pages not reached are unmarked.
    for (TPageRec& p : doc.pages) p.deleted = false;
    int32_t marked = 0;
    const auto count = static_cast<int32_t>(doc.pages.count);
    for (int32_t p = 1; p <= count && !doc.services().progress.cancelled(); ++p) {
        // Only one page's objects are held at a time.
        deinterpretall(doc);
        doc.view.pageed = p;
        doc.services().progress.step(p * 100 / count);
        const std::optional<RenderedPage> picture = render(doc, p, kEmptyPageZoom);
        // The width test matters: a picture without pixels has no ink, and LooksEmpty would return
        // true for it.
        if (picture && picture->width > 0 && LooksEmpty(*picture)) {
            doc.pages[static_cast<size_t>(p - 1)].deleted = true;
            ++marked;
        }
    }
    doc.services().progress.step(0);
    deinterpretall(doc);
    if (deletenow) DeleteMarkedPagesExecute(doc);
    return marked;
}

}  // namespace halvora
