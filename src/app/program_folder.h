// Where the program's own data files live ("translate.dat", "words.dat", input files named
// without a folder): the folder HALVORA_DATA_DIR names, else the installed "share/halvora" folder
// beside the executable's "bin" folder.
#pragma once

#include <filesystem>

namespace halvora {

// Always ends in a separator. The folder need not exist.
std::filesystem::path ProgramFolder();

}  // namespace halvora
