// The end of an interpreter run: a page's old records in the destination list are replaced by the
// new ones, and a selection survives by position among the page's selectable objects.
#pragma once

#include "foundation/dyna_array.h"
#include "model/page_object.h"

#include <cstdint>
#include <vector>

namespace halvora {

class DocumentState;

// Text with a display text, pictures, and paths other than the q and Q markers.
bool IsSelectableObject(const ttext& t);

// The ordinals of the selected objects of page `thepage`, counted from the end of the page, when
// maintainselection is set (none otherwise): what ReplacePageRecords selects again.
std::vector<int32_t> SelectedOrdinals(const DocumentState& doc, const TDynaArray<ttext>& Gtexte, int32_t thepage);

// Releases the records of Gtexte when all of them are page `thepage`'s (the list then stays empty
// with its cursor binding) and answers whether it did. A run that replaces the page's records reads
// none of them, so releasing them first lets the new records reuse their memory.
bool ReleaseWhenOnlyPage(TDynaArray<ttext>& Gtexte, int32_t thepage);

// Removes the page's records from Gtexte, appends ltexte's records in order (ltexte is left empty)
// and selects again the objects at the ordinals `selected` (from SelectedOrdinals before the run).
void ReplacePageRecords(DocumentState& doc, TDynaArray<ttext>& Gtexte, TDynaArray<ttext>& ltexte, int32_t thepage,
                        std::vector<int32_t> selected);

}  // namespace halvora
