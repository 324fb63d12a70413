// The page operations of the main window's menus that change the set of pages: deleting the
// current page, adding the pages of other files (all or only some of them, appended or
// inserted), new and empty pages and documents, splitting by bookmark level, and centring the
// content of every page.
#pragma once

#include <string>
#include <vector>

namespace halvora {

class TMainForm;

void ConnectPageOperations(TMainForm& form);

// Appends the pages of PDF files (dropped on the window), in the given order.
void AddPagesList(TMainForm& form, const std::vector<std::string>& files);

}  // namespace halvora
