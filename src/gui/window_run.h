// A run of the program with the main window: the application object, the window, the message
// loop (app/display_check.h says whether there is a display to show it on).
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace halvora {

// params: P1, P2, ...; progpath: the program folder. Returns the process's exit status.
int RunWithWindow(const std::vector<std::string>& params, const std::filesystem::path& progpath);

}  // namespace halvora
