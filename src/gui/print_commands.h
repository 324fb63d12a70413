// The main window's printing commands: "Print..." through the system's print dialog and
// "Printer setup..." through Qt's page setup dialog, both on the window's one printer.
#pragma once

namespace halvora {

class TMainForm;

void ConnectPrintCommands(TMainForm& form);

}  // namespace halvora
