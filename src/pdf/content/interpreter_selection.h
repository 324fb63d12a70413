// The end of an interpreter run: a page's old records in the destination list are replaced by the
// new ones, and a selection survives by position among the page's selectable objects.
#pragma once

#include "foundation/dyna_array.h"
#include "pdf/content/page_object.h"

#include <cstdint>

namespace halvora {

class DocumentState;

// Text with a display text, pictures, and paths other than the q and Q markers.
bool IsSelectableObject(const ttext& t);

// Collects the selection of page `thepage` (when maintainselection is set), removes the page's
// records from Gtexte, appends ltexte's records in order (ltexte is left empty) and selects again
// the objects at the collected ordinals, counted from the end of the page.
void ReplacePageRecords(DocumentState& doc, TDynaArray<ttext>& Gtexte, TDynaArray<ttext>& ltexte, int32_t thepage);

}  // namespace halvora
