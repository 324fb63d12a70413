/*
 * Selects the current page's objects by comparing their fill colour col2 with the swatch Shape2.
 * Each match must pass the kind filter and, unless it is a state marker, get a selection quad;
 * PruefeObObjekteAusgewaehlt runs once after the loop.
 */
#include "edit/gestures/fill_colour_select.h"

#include "pdf/content/content_splice.h"
#include "edit/objects/selection.h"
#include "model/document_state.h"
#include "model/modified_state.h"

namespace halvora {

void SelectFillColorBtnExecute(DocumentState& doc) {
    const int32_t n = CurrentPageNumber(doc);
    if (n < 1 || static_cast<uint32_t>(n) > doc.pages.count) return;
    DeHighlightAll(doc);
    const ViewGeometry v = PageViewOf(doc, n);
    const ObjectEditState& o = doc.objectedit;
    for (size_t i = doc.texte.count; i-- > 0;) {
        ttext& t = doc.texte[i];
        if (t.page != n || !ColoursMatch(t.col2, o.Shape2)) continue;
        if (t.objtyp == kObjText && KindAllowed(o.filter, kObjText)) {
            if (!ComputeSelectionQuad(doc, t, v, QuadVariant::SelectAll)) continue;
        } else if (t.objtyp == kObjPath && t.fill != 0 && KindAllowed(o.filter, kObjPath)) {
            // A state marker is toggled without a quad and leaves globalrrepage alone, so markers
            // by themselves do not make this page the selection rectangle's page.
            if (IsStateMarker(t)) {
                t.selected = !t.selected;
                continue;
            }
            if (!ComputeSelectionQuad(doc, t, v, QuadVariant::SelectAll)) continue;
        } else {
            continue;
        }
        t.selected = !t.selected;
        doc.interp.globalrrepage = n;
    }
    PruefeObObjekteAusgewaehlt(doc);
}

}  // namespace halvora
