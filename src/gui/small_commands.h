// Thin commands of the main window: the help file and the tutorials page, the word-list editor,
// paste behind all objects, the alignments of the selection, and the favourite folders' context
// menu.
#pragma once

#include <QString>

#include <filesystem>

namespace halvora {

class TMainForm;

// The help document of the program folder.
std::filesystem::path HelpFilePath(const std::filesystem::path& progpath);

// Opens the help document through the desktop; a missing document is reported. False when
// nothing was opened.
bool ShowHelpFile(TMainForm& form);
// Opens the tutorials page (text 66) when it is an http or https address.
bool ShowTutorials(TMainForm& form);

void ConnectSmallCommands(TMainForm& form);

}  // namespace halvora
