// The save commands of the main window without their dialogs: Save, Save as (the dialog's file
// name is passed in; an empty name means the dialog was cancelled) and the encrypted save, which
// writes the plain save into memory, reads it through the security pre-pass and writes the
// encrypted target through a temporary file in the target's folder.
#pragma once

#include <string>

namespace halvora {

class DocumentState;

// "Save": Save as for a document that was never saved.
void SaveActionExecute(DocumentState& doc, const std::string& saveAsName = {});
// "Save as...": name is the file chosen in the dialog; empty does nothing.
void SaveBtnClick(DocumentState& doc, const std::string& name);
// The encrypted save to target with the security tab's settings; true when written. On success
// the document takes the target's name and is not modified; otherwise it keeps nameBefore and is
// marked modified.
bool SaveEncrypted(DocumentState& doc, const std::string& target, const std::string& nameBefore, bool backup);

}  // namespace halvora
