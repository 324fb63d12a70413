#include "document/page_actions.h"

#include "document/temp_document.h"
#include "model/document_state.h"
#include "model/modified_state.h"
#include "pdf/writer/document_save.h"

#include <string>

namespace halvora {

namespace {

// The writer leaves out /AA only while this lives.
class RemoveOpenActions {
public:
    explicit RemoveOpenActions(DocumentState& doc) : doc_(doc) { doc_.saveinputs.removeopenaction = true; }
    ~RemoveOpenActions() { doc_.saveinputs.removeopenaction = false; }
    RemoveOpenActions(const RemoveOpenActions&) = delete;
    RemoveOpenActions& operator=(const RemoveOpenActions&) = delete;

private:
    DocumentState& doc_;
};

}  // namespace

bool RemovePageActionsExecute(DocumentState& doc) {
    const std::string name = doc.opening.afilename;
    std::optional<TempFile> temp = NewTempDocument(doc, "decrpt");
    if (!temp) return false;
    {
        RemoveOpenActions removing(doc);
        if (SavePDFNEW(doc, temp->name()) != 1) return false;
    }
    doc.saveinputs.shrinkpdfnow = false;
    const bool opened = ReopenOwnCopy(doc, temp->name());
    temp->Erase();
    doc.opening.afilename = name;
    // The file on disk still holds the actions: the document differs from it.
    SetStateToModified(doc);
    return opened;
}

}  // namespace halvora
