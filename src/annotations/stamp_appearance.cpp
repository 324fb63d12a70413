// The generated appearance of standard stamps for painting.
#include "annotations/stamp_appearance.h"

#include "model/comment_record.h"
#include "model/document_state.h"
#include "pdf/content/interpreter.h"
#include "annotations/stamp_stream.h"

#include <cmath>
#include <exception>

namespace halvora {

// Swaps a standard stamp's appearances for one generated entry and interprets its stream into
// paintable objects. Names outside the fourteen standard ones and widgets are left as they are.
// StandardStampStream has to run first because it sets W, from which the box and the scale are
// worked out.
void GetStampAppearance(DocumentState& doc, int32_t page, TComment& c) {
    if (c.name < kFirstStampName || c.name > kFirstStampName + 13 || c.kind == kAnnotWidget) return;
    // The object lists are emptied before Clear drops the entries that own them.
    for (TComAppearance& a : c.apps) ClearTextList(a.objects);
    c.apps.Clear();
    int32_t W = 0;
    const std::string text = StandardStampStream(doc, c, W);
    TComAppearance* a = c.apps.Add();
    a->kind = kAppNormal;
    a->stream.assign(text.begin(), text.end());
    a->streamsetted = true;
    a->length = static_cast<int32_t>(text.size());
    a->lengthsetted = true;
    a->matrix = {1, 0, 0, 1, 0, 0};
    a->bbox = {0, 0, static_cast<float>(W + 200), 1200};
    // The box is scaled onto the rectangle (inches); no undo state is recorded meanwhile.
    const TMatrixx m{(c.x2 - c.x1) * 72 / static_cast<float>(W + 200), 0, 0, std::fabs(c.y1 - c.y2) * 72 / 1200, 0, 0};
    bool& noundo = doc.interp.donotsaveundointerpret;
    const bool old = noundo;
    noundo = true;
    std::vector<uint8_t> sbuf = a->stream;
    auto slen = static_cast<int32_t>(sbuf.size());
    try {
        InterPretPage(doc, sbuf, slen, page, false, true, &m, a->objects, doc.Ltexte, true, false, 0, 0);
    } catch (const std::exception&) {
        // A failed reading leaves the stamp with its stream but no half-built objects, and the
        // undo setting below is still restored.
        ClearTextList(a->objects);
    }
    noundo = old;
    c.comchanged = false;
}

}  // namespace halvora
