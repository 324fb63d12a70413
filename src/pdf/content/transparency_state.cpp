/*
 * Folds numbered graphics states into a running transparency value and decides whether a text
 * record must carry that value itself. OwnTransparency runs ApplyGStateTransparency on a default
 * value, and RecordTransparency compares that result with the running one, storing only a
 * difference.
 */
#include "pdf/content/transparency_state.h"

#include "model/document_state.h"

namespace halvora {

void ApplyGStateTransparency(const DocumentState& doc, int32_t n, const TMatrixx& ctm, TTransparency& tr) {
    // A number outside 1 to count leaves tr as it was.
    if (n < 1 || static_cast<uint32_t>(n) > doc.GStates.count) return;
    const TGStateRec& g = doc.GStates[static_cast<uint32_t>(n - 1)];
    // Entries at their defaults are kept as 0, so that equal effects compare equal.
    const bool known = g.interpreted && !g.isnew;
    if (!known || g.alphasetted) tr.alphastate = known && g.alpha == 1.0f ? 0 : n;
    if (!known || g.salphasetted) tr.salphastate = known && g.salpha == 1.0f ? 0 : n;
    if (!known || g.blendsetted) tr.blendstate = known && g.blendmode <= 1 ? 0 : n;
    if (!known || g.smasksetted || g.smasknone) {
        tr.maskstate = known && !g.smasksetted ? 0 : n;
        // Without a mask the matrix goes back to identity, since a leftover CTM would make equal
        // states differ.
        tr.maskmatrix = tr.maskstate != 0 ? ctm : kIdentityMatrix;
    }
}

TTransparency OwnTransparency(const DocumentState& doc, int32_t n, const TMatrixx& ctm) {
    TTransparency tr;
    ApplyGStateTransparency(doc, n, ctm, tr);
    return tr;
}

void RecordTransparency(const DocumentState& doc, const TTransparency& tr, ttext& t) {
    if (tr == OwnTransparency(doc, t.gstate->gstatenr, t.gstate->gscm)) {
        if (t.rare) t.rare->transparency.reset();
        return;
    }
    Rare(t).transparency = tr;
}

}  // namespace halvora
