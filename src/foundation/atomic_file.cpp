#include "foundation/atomic_file.h"

#include "foundation/temp_files.h"

#include <cerrno>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace halvora {

namespace {

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<size_t>(written));
    }
    return true;
}

}  // namespace

bool WriteFileAtomically(const std::filesystem::path& target, std::string_view bytes) {
    const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
    std::string pattern = (folder / ("." + target.filename().string() + ".XXXXXX")).string();
    const int fd = CreateRecordedFile(pattern);
    if (fd < 0) return false;

    mode_t mode = 0644;
    struct stat existing {};
    if (stat(target.c_str(), &existing) == 0) mode = existing.st_mode & 07777;

    bool ok = WriteAll(fd, bytes) && fchmod(fd, mode) == 0 && fsync(fd) == 0;
    ok = close(fd) == 0 && ok;
    ok = ok && RenameRecordedFile(pattern, target);
    if (!ok) EraseTempFile(pattern);
    return ok;
}

}  // namespace halvora
