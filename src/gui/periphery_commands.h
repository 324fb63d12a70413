// The main window's document periphery commands: page numbers on the selected pages and the page
// selections, colour plates, letter paper, page actions, layers, fine rotation, equal spaces and
// the option toggles that belong to them.
#pragma once

namespace halvora {

class TMainForm;

void ConnectPeripheryCommands(TMainForm& form);

}  // namespace halvora
