// "Remove page open actions...": the document rewritten without any page's additional actions.
#pragma once

namespace halvora {

class DocumentState;

// Writes the document without the pages' /AA entries to a private temporary file and reads it
// again under its own name. The document is then marked modified, since its file still holds
// the actions. False when the write failed (the document stays as it was) or the reading did.
bool RemovePageActionsExecute(DocumentState& doc);

}  // namespace halvora
