// The File menu's text, table and Word exports and the mail hand-over:
// each asks for its file, runs the headless export with the progress dialog (Escape cancels),
// and opens the result with the desktop's handler when "Show PDF file after saving" is set.
#pragma once

#include <QStringList>

#include <string>

namespace halvora {

class TMainForm;

void ConnectExportCommands(TMainForm& form);

// The arguments of the mail hand-over: xdg-email opens the compose window with them.
QStringList MailArguments(const QString& subject, const QString& body, const std::string& attachment);

// Saves the document to a private temporary PDF named after it ("email" for a document without a
// name) and hands it to the mail program. The file stays until shut-down: the mail program reads
// it after the hand-over returns. False when the copy could not be saved or no mail program
// could be started.
bool SendAsEmailAttachment(TMainForm& form);

}  // namespace halvora
