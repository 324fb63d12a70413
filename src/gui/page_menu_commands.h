// The Page menu's commands on the pages chosen in the page list: turning them by a quarter turn,
// marking them deleted, and the crop tool over all, the odd or the even pages.
#pragma once

#include <vector>

namespace halvora {

class TMainForm;
class DocumentState;

// The pages the page list has selected, one flag per page; the current page when no row is
// selected, so that the menu commands act on what the user looks at.
std::vector<bool> ChosenPages(const DocumentState& doc);

void ConnectPageMenuCommands(TMainForm& form);

}  // namespace halvora
