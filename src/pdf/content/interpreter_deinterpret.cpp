// Dropping everything interpreted, for the option that holds the objects of one page only and
// between the pages of whole-document commands: the page objects, every page's interpreted mark
// and view bitmap, the glyph caches, and the pixels of pictures that are neither new nor changed.
#include "model/document_state.h"
#include "pdf/content/interpreter.h"

namespace halvora {

void deinterpretall(DocumentState& doc) {
    ClearTextList(doc.texte);
    for (TPageRec& page : doc.pages) {
        page.interpreted = false;
        // The view draws the page anew.
        page.pixwidth = 0;
        page.needsrepaint = true;
    }
    for (TPDFFont& font : doc.fontrecords.fonts) font.glyphcache.reset();
    // Pictures the file holds are decoded again when needed; new and changed ones keep their
    // pixels, which no file holds.
    for (TBild& b : doc.pictures.bilder) {
        if (!b.toinclude && !b.changed && b.di.poi != nullptr) FreeDib(b.di);
    }
}

}  // namespace halvora
