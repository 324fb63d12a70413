// The File menu's page exports: SVG files, the EMF picture, page pictures, the page on the
// clipboard and the flip-page web site, each with its dialogs.
#pragma once

#include <filesystem>
#include <functional>

namespace halvora {

class TMainForm;

// Shows a written flip-page site's start page; by default the desktop's handler for the file
// opens it (tests put a recorder here).
std::function<void(const std::filesystem::path&)>& FlipSiteViewer();

// Connects the export actions of the main window to their commands.
void ConnectPageExports(TMainForm& form);

}  // namespace halvora
