// Where the program's own data files live ("translate.dat", "words.dat", the help manual, input
// files named without a folder): the folder HALVORA_DATA_DIR names, else the "share/halvora"
// folder of the build tree the program was built in, else the installed "share/halvora" folder
// beside the executable's "bin" folder.
#pragma once

#include <filesystem>

namespace halvora {

// Always ends in a separator. The folder need not exist.
std::filesystem::path ProgramFolder();

// The data folder of a program at `executable`, without the environment: a build tree keeps it
// beside its programs, an installation under the prefix above "bin".
std::filesystem::path ProgramFolderOf(const std::filesystem::path& executable);

}  // namespace halvora
