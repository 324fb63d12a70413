// The temporary-file-and-rename writer of user files.
#include "pdf/file/prepass/atomic_file_writer.h"

#include "foundation/temp_files.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace halvora {

namespace {

// The process's umask read without changing it (umask() itself would, for every thread).
mode_t CurrentUmask() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("Umask:", 0) == 0) return static_cast<mode_t>(std::strtoul(line.c_str() + 6, nullptr, 8));
    }
    return 022;
}

bool WriteAll(int fd, const uint8_t* data, size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

AtomicFileWriter::~AtomicFileWriter() { Discard(); }

bool AtomicFileWriter::Create(const std::string& path) {
    Discard();
    std::error_code ec;
    std::filesystem::path target(path);
    // Replace the file a link points to, not the link.
    if (std::filesystem::symlink_status(target, ec).type() == std::filesystem::file_type::symlink) {
        target = std::filesystem::weakly_canonical(target, ec);
        if (ec) return false;
    }
    if (target.filename().empty()) return false;
    target_ = target.string();
    std::string pattern = target_ + ".XXXXXX";
    fd_ = CreateRecordedFile(pattern);  // O_CREAT | O_EXCL, mode 0600
    if (fd_ < 0) return false;
    temp_ = pattern;
    return true;
}

bool AtomicFileWriter::Commit(const std::vector<uint8_t>& bytes) {
    if (fd_ < 0) return false;
    struct stat existing {};
    const mode_t mode = ::stat(target_.c_str(), &existing) == 0 ? (existing.st_mode & 07777)
                                                                 : (0666 & ~CurrentUmask());
    bool ok = WriteAll(fd_, bytes.data(), bytes.size()) && ::fsync(fd_) == 0 && ::fchmod(fd_, mode) == 0;
    ok = ::close(fd_) == 0 && ok;
    fd_ = -1;
    if (ok) ok = RenameRecordedFile(temp_, target_);
    if (!ok) {
        Discard();
        return false;
    }
    temp_.clear();
    return true;
}

void AtomicFileWriter::Discard() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!temp_.empty()) EraseTempFile(temp_);
    temp_.clear();
}

}  // namespace halvora
