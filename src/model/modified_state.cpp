// The modified flag and the clearing of selections.
#include "model/modified_state.h"

#include "model/document_state.h"

#include <cmath>

namespace halvora {

namespace {

// The current page number as the page box holds it, rounded.
int64_t CurrentPageNumber(const DocumentState& doc) {
    const double page = doc.view.pageed;
    // Casting NaN or a huge double to an integer is undefined, so such values become 0, which
    // matches no page because pages count from 1.
    if (!std::isfinite(page) || std::fabs(page) > 1e9) return 0;
    return static_cast<int64_t>(std::nearbyint(page));
}

// Takes the 1-based page number an object carries; a number outside the document is ignored rather
// than used as an index.
void MarkPageChanged(DocumentState& doc, int64_t pagenumber) {
    if (pagenumber >= 1 && pagenumber <= static_cast<int64_t>(doc.pages.count)) {
        doc.pages[static_cast<size_t>(pagenumber - 1)].needsrepaint = true;
    }
}

}  // namespace

void SetStateToModified(DocumentState& doc) { doc.flags.modifieddocument = true; }

void SetStateToNotModified(DocumentState& doc) { doc.flags.modifieddocument = false; }

bool DeHighlightAll(DocumentState& doc) {
    bool result = false;
    for (TPageRec& page : doc.pages) {
        // Dropping a page's current annotation marks that page for repainting even when it is the
        // current one, unlike the two loops below.
        if (page.acomment != 0) {
            page.acomment = 0;
            page.needsrepaint = true;
            result = true;
        }
    }
    const int64_t current = CurrentPageNumber(doc);
    for (uint32_t p = 1; p <= doc.pages.count; ++p) {
        TPageRec& page = doc.pages[p - 1];
        for (TComment& com : page.comments) {
            if (!com.selected) continue;
            com.selected = false;
            result = true;
            if (static_cast<int64_t>(p) != current) page.needsrepaint = true;
        }
    }
    // The highlight is cleared on every object, but on its own it neither marks a page nor makes
    // the result true; only a selected object does.
    for (ttext& object : doc.texte) {
        object.highlighted = false;
        if (!object.selected) continue;
        result = true;
        object.selected = false;
        if (object.page != current) MarkPageChanged(doc, object.page);
    }
    return result;
}

void DeHighlightCommentsOtherThanThisPage(DocumentState& doc, int32_t thepage) {
    for (uint32_t p = 1; p <= doc.pages.count; ++p) {
        if (static_cast<int64_t>(p) == thepage) continue;
        TPageRec& page = doc.pages[p - 1];
        if (page.acomment != 0) {
            page.acomment = 0;
            page.needsrepaint = true;
        }
        // The page on view need not be thepage, so it can be among the pages cleared here; a
        // selected comment on it is cleared without marking it.
        const bool other = static_cast<int64_t>(p) != CurrentPageNumber(doc);
        for (TComment& com : page.comments) {
            // Must be tested before the next line clears the selection it depends on.
            if (com.selected && other) page.needsrepaint = true;
            com.selected = false;
        }
    }
}

}  // namespace halvora
