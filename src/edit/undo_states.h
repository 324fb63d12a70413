// Stepping back through the undo ring: the newest recorded change, on whatever page it was made,
// is dropped and the page gets its state before that change back.
#pragma once

namespace halvora {

class DocumentState;

// Undoes the newest recorded change: the page of the last undopages entry gets the content,
// annotations, selected annotation and page boxes of its second newest state, and its newest
// state is dropped. Updates the Undo action. Nothing when no change is recorded.
void ReStoreFromUndo(DocumentState& doc);

// The Undo command: restores the newest change of a page whose content is present, interprets the
// page again without recording a state, and marks the page for repainting and the document as
// modified. A page whose content could not be decoded gives message 53 and keeps its states.
void RckgngigmachenbiszumgespeichertenZustand1Click(DocumentState& doc);

// Whether the Undo action is enabled: the page of the newest entry holds more than one state.
bool UndoPossible(const DocumentState& doc);

}  // namespace halvora
