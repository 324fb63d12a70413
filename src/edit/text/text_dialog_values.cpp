/*
 * Supplies the OK rule and the starting contents of the text and font dialogs from the document's
 * records. It only reads the document.
 */
#include "edit/text/text_dialog_values.h"

#include "model/document_state.h"
#include "pdf/content/font_record.h"
#include "foundation/utf.h"

#include <algorithm>
#include <set>

namespace halvora {

bool TextOkAllowed(size_t textlength, int32_t fontcount, int32_t selected) {
    return textlength > 0 && fontcount > 0 && selected >= 0 && selected < fontcount;
}

std::vector<SelectFontItem> SelectFontItems(const DocumentState& doc) {
    std::vector<SelectFontItem> items;
    std::set<int32_t> objects;
    for (uint32_t i = 0; i < doc.fontrecords.fonts.count; ++i) {
        const TPDFFont& f = doc.fontrecords.fonts[i];
        if (f.fontcodepage != 0 || f.cidfont) continue;
        // The order of the tests matters: new fonts and fonts without an object number never enter
        // the set, so they are always listed. A font skipped by the line above does not claim its
        // object either.
        if (!f.newfont && f.fontobj != 0 && !objects.insert(f.fontobj).second) continue;
        items.push_back({static_cast<int32_t>(i), f.basefont});
    }
    return items;
}

FontDialogSetup FontDialogSetupFor(const DocumentState& doc, const ttext& t) {
    FontDialogSetup setup;
    setup.items = PageFontItems(doc, t.page);
    const auto own = std::find_if(setup.items.begin(), setup.items.end(),
                                  [&t](const FontBoxItem& item) { return item.fontnr == t.fontnr; });
    // Falls back to 0 even when the list is empty, so the test below must come before indexing.
    setup.selected = own == setup.items.end() ? 0 : static_cast<int32_t>(own - setup.items.begin());
    FontDialogValues& v = setup.values;
    v.colour = t.col2;
    // A run without a text object keeps the dialog's default scaling and spacings.
    if (t.textobj) {
        v.scale = t.textobj->hscaling;
        v.charspace = t.textobj->charspacing;
        v.wordspace = t.textobj->wordspacing;
    }
    if (!setup.items.empty()) {
        const FontBoxItem& chosen = setup.items[static_cast<size_t>(setup.selected)];
        v.fontnr2 = chosen.fontnr;
        v.resname = Utf16ToLatin1(chosen.resname);
    }
    return setup;
}

}  // namespace halvora
