#include "edit/text/form_text_split.h"

#include "edit/text/replace_engine.h"
#include "edit/text/text_unicode.h"
#include "foundation/ligatures.h"
#include "model/document_state.h"
#include "pdf/content/content_splice.h"
#include "pdf/content/placed_form_text.h"

#include <string>
#include <vector>

namespace halvora {

namespace {

// Whether the text of the forms that page p places holds the pattern, in one text record or
// across the records read one after the other.
bool FormTextHolds(DocumentState& doc, int32_t p, std::u16string_view pattern) {
    std::vector<const ttext*> placements;
    for (const ttext& t : doc.texte) {
        if (t.page == p && t.objtyp == kObjPicture && t.bildnr >= 0 && t.streamend > t.streampos) placements.push_back(&t);
    }
    if (placements.empty()) return false;
    PlacedFormText forms(doc);
    std::vector<const ttext*> records;
    for (const ttext* placed : placements) forms.Collect(*placed, p, records);
    std::u16string joined;
    for (const ttext* r : records) {
        if (r->objtyp != kObjText || !r->textobj) continue;
        // The codes through the font's ToUnicode map, as the page's own text is searched: a
        // font with Identity codes shows glyph numbers, not letters.
        const std::u16string text = UpperForSearch(ExpandLigatures(MakeUpStr2tt2W(doc, *r, false)));
        if (poswildcard(pattern, text) > 0) return true;
        joined += text;
    }
    return !joined.empty() && poswildcard(pattern, joined) > 0;
}

}  // namespace

bool SplitFormsHoldingText(DocumentState& doc, int32_t p, std::u16string_view pattern) {
    if (pattern.empty() || p < 1 || static_cast<uint32_t>(p) > doc.pages.count || !FormTextHolds(doc, p, pattern)) {
        return false;
    }
    // The split is part of the replacement: no undo state of its own. Transparency groups are
    // split only where the option says so: spelled out, their transparent parts blend otherwise.
    bool& split = doc.interp.DivideFormsCheck;
    bool& noundo = doc.interp.donotsaveundointerpret;
    const bool oldsplit = split, oldnoundo = noundo;
    split = noundo = true;
    InterpretPageAgain(doc, p - 1);
    split = oldsplit;
    noundo = oldnoundo;
    return true;
}

}  // namespace halvora
