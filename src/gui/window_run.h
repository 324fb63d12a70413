// A run of the program with the main window: the application object, the window, the message
// loop. Without a display it says so and ends with a failing status.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace halvora {

// A display is there to show windows on: a platform chosen in QT_QPA_PLATFORM, a Wayland display,
// or an X display that accepts a connection.
bool DisplayAvailable();

// params: P1, P2, ...; progpath: the program folder. Returns the process's exit status.
int RunWithWindow(const std::vector<std::string>& params, const std::filesystem::path& progpath);

}  // namespace halvora
