// Dropping everything interpreted, for the option that holds the objects of one page only.
#include "model/document_state.h"
#include "pdf/content/interpreter.h"

namespace halvora {

void deinterpretall(DocumentState& doc) {
    ClearTextList(doc.texte);
    for (TPageRec& page : doc.pages) page.interpreted = false;
    for (TPDFFont& font : doc.fontrecords.fonts) font.glyphcache.reset();
}

}  // namespace halvora
