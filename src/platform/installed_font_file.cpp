#include "platform/installed_font_file.h"

#include "platform/file_descriptor.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace halvora {

namespace {

constexpr int64_t kMaxFontFileSize = 64 * 1024 * 1024;

FontFileStamp StampOf(const struct stat& st) {
    FontFileStamp s;
    s.device = static_cast<uint64_t>(st.st_dev);
    s.inode = static_cast<uint64_t>(st.st_ino);
    s.size = static_cast<int64_t>(st.st_size);
    s.modifiedns = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return s;
}

}  // namespace

std::optional<InstalledFontFile> StampFontFile(std::string path, int32_t index) {
    struct stat st {};
    if (path.empty() || ::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    return InstalledFontFile{std::move(path), index, StampOf(st)};
}

std::vector<uint8_t> ReadUnchangedFontFile(const InstalledFontFile& file) {
    if (file.path.empty()) return {};
    const FileDescriptor fd(::open(file.path.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat st {};
    if (fd.get() < 0 || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return {};
    if (!(StampOf(st) == file.stamp) || st.st_size <= 0 || st.st_size > kMaxFontFileSize) return {};
    std::vector<uint8_t> bytes(static_cast<size_t>(st.st_size));
    size_t got = 0;
    while (got < bytes.size()) {
        const ssize_t n = ::read(fd.get(), bytes.data() + got, bytes.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return {};  // an error, or the file was shortened while it was read
        got += static_cast<size_t>(n);
    }
    // Written to while it was read: the bytes may mix two versions.
    if (::fstat(fd.get(), &st) != 0 || !(StampOf(st) == file.stamp)) return {};
    return bytes;
}

}  // namespace halvora
