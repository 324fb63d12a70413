// The undo ring: every page keeps up to 20 saved states (compressed content, annotation copies,
// the selected annotation and the page boxes) in its page record; the document remembers which
// page received each recorded state, so that Undo steps back through changes on any page.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace halvora {

class DocumentState;

struct UndoRingState {
    // 0-based page index of every recorded change, oldest first.
    std::vector<int32_t> undopages;
    // While set, SaveForUndo records nothing.
    bool nosaveundo = false;
    // Whether the Undo action ("Undo", Ctrl+Z) is enabled.
    bool EditUndogobacktothesavedstate1 = false;
    // Selects annotation index (0-based) of 1-based page pagenr again after its page was restored;
    // the page view's editing installs it. Without it the annotation only becomes current.
    std::function<void(int32_t pagenr, int32_t index)> selectfield;
};

// Records the current state of 1-based page `thepage` as its newest undo state. The first state
// of a page is its base state and is not an undoable change. Pages out of range are ignored.
void SaveForUndo(DocumentState& doc, int32_t thepage);

}  // namespace halvora
