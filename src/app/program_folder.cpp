// The program folder from the environment or the executable's place.
#include "app/program_folder.h"

#include <cstdlib>
#include <system_error>

namespace halvora {

std::filesystem::path ProgramFolderOf(const std::filesystem::path& executable) {
    const std::filesystem::path beside = executable.parent_path() / "share" / "halvora";
    std::error_code error;
    if (std::filesystem::is_directory(beside, error)) return beside / "";
    return executable.parent_path().parent_path() / "share" / "halvora" / "";
}

std::filesystem::path ProgramFolder() {
    std::error_code error;
    if (const char* dir = std::getenv("HALVORA_DATA_DIR"); dir && *dir) {
        std::filesystem::path folder = std::filesystem::absolute(dir, error);
        if (error) folder = dir;
        return folder / "";
    }
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error || exe.empty()) return std::filesystem::path("share") / "halvora" / "";
    return ProgramFolderOf(exe);
}

}  // namespace halvora
