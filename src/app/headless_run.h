// A whole run of the program without a window, from the start-up services through the first
// showing's command line to the release of the document. Messages go to stderr.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace halvora {

class DocumentState;
struct CommandLine;

// Carries out a form this layer cannot (printing needs the window layer); the exit status.
using WindowLayerCommand = std::function<int(DocumentState&, const CommandLine&)>;

// params: P1, P2, ...; progpath: the program folder. Returns the process's exit status: 0 only
// when the command line's conversion succeeded and no error was reported.
// print carries out PRINT and PRINTTO.
int RunWithoutWindow(const std::vector<std::string>& params, const std::filesystem::path& progpath,
                     const WindowLayerCommand& print = {});

}  // namespace halvora
