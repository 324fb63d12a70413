// The start-up services of the main window's creation that the core needs, in their order: the
// clock and time zone, the program folder, the word lists, the translation index, the favourite
// folders and recent files with the start folder, and the empty document's defaults.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace halvora {

class DocumentState;
struct ProgramState;

// True when the first parameter is exactly "-noconfig" (case-sensitive).
bool NoConfig(const ProgramState& program);

// Who the start is for: the window, or a command-line run, which has no spell check and so does
// not read the word lists (a hundred thousand words, most of a small export's time).
enum class StartFor { Window, CommandLine };

// params: P1, P2, ...; progpath: the program folder.
void FormCreate(DocumentState& doc, std::vector<std::string> params, const std::filesystem::path& progpath,
                StartFor start = StartFor::Window);

// The first favourite whose folder exists becomes the start folder. Missing folders at the top
// are removed, and the favourites file written after each removal; without one the start folder
// is the program folder.
void SelectStartFolder(ProgramState& program);

}  // namespace halvora
