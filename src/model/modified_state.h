// The document's modified state and the clearing of every selection, called from all over the
// editor after changes and before tool, zoom and page changes.
#pragma once

#include <cstdint>

namespace halvora {

class DocumentState;

void SetStateToModified(DocumentState& doc);
void SetStateToNotModified(DocumentState& doc);

// Clears every selection of the document: the pages' current annotations and the selected and
// highlighted page objects. Pages other than the current one whose selection changed are marked
// for repainting. True when anything was selected.
bool DeHighlightAll(DocumentState& doc);

// Clears the current annotation of every page except 1-based page thepage.
void DeHighlightCommentsOtherThanThisPage(DocumentState& doc, int32_t thepage);

}  // namespace halvora
