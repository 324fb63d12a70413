// The main window's printing commands: "Print..." through the system's print dialog, "Page
// setup..." with its preview, "Printer setup..." through Qt's page setup dialog, all on the
// window's one printer; "Print with the PDF viewer..." hands a copy of the document to the print
// program.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace halvora {

class TMainForm;

// Starts the print program with its arguments (no shell); tests replace it to record instead.
std::function<bool(const QString& program, const QStringList& arguments)>& PrintProgramRunner();

void ConnectPrintCommands(TMainForm& form);

}  // namespace halvora
