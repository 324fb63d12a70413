// Which of the window's commands can run now: each command that needs an open document, a
// selection, something to undo or objects to paste is greyed exactly while that is missing.
#pragma once

#include <span>
#include <string_view>

namespace halvora {

class TMainForm;

// What a command needs before it can run.
enum class ActionNeed : unsigned char {
    Document,         // a document with pages
    SavedFile,        // a document read from a file, with unsaved changes
    Selection,        // page objects selected
    DeletableObjects, // page objects, annotations or form fields selected
    Undo,             // a recorded change that Undo can take back
    ObjectClipboard,  // the window's object clipboard holds objects
    PdfClipboard,     // the desktop clipboard holds objects copied from a document
};

struct ActionNeedSpec {
    std::string_view name;
    ActionNeed need;
};

// The commands that are greyed while their need is missing; every other command is always
// enabled and does nothing without a document.
std::span<const ActionNeedSpec> ActionNeeds();

// Enables and greys the window's commands by the state of its document; cheap enough to run
// after every repaint and before every menu opens.
void RefreshActionStates(TMainForm& form);

}  // namespace halvora
