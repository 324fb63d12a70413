// Handing the run over to the window program.
#include "app/window_program.h"

#include "app/command_run.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace halvora {

int RunWindowProgram(char** argv) {
    std::error_code error;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error || exe.empty()) {
        std::fprintf(stderr, "halvora: the program's folder is not known, no window can be shown\n");
        return kExitFailure;
    }
    // Beside this program, by its absolute path: no search of PATH.
    std::string file = (exe.parent_path() / kWindowProgramName).string();
    std::vector<char*> args{file.data()};
    for (char** a = argv + 1; *a; ++a) args.push_back(*a);
    args.push_back(nullptr);
    execv(file.c_str(), args.data());
    std::fprintf(stderr, "halvora: the window program %s cannot be started: %s\n", file.c_str(), std::strerror(errno));
    return kExitFailure;
}

}  // namespace halvora
