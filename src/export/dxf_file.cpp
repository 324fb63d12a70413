// The DXF output file: a private new file beside the target, renamed over it at the end.
#include "export/dxf_file.h"

#include "foundation/temp_files.h"

#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace halvora {

DxfFile::~DxfFile() { Discard(); }

bool DxfFile::Create(const std::filesystem::path& target) {
    Discard();
    target_ = target;
    const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
    std::string name(".");
    name += target.filename().string();
    name += ".XXXXXX";
    temp_ = (folder / name).string();
    fd_ = CreateRecordedFile(temp_);
    failed_ = fd_ < 0;
    if (fd_ < 0) temp_.clear();
    return fd_ >= 0;
}

void DxfFile::Write(std::string_view bytes) {
    while (fd_ >= 0 && !failed_ && !bytes.empty()) {
        const ssize_t written = write(fd_, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            failed_ = true;
            return;
        }
        bytes.remove_prefix(static_cast<size_t>(written));
    }
}

bool DxfFile::Commit() {
    if (fd_ < 0 || failed_) {
        Discard();
        return false;
    }
    mode_t mode = 0644;
    struct stat existing {};
    if (stat(target_.c_str(), &existing) == 0) mode = existing.st_mode & 07777;
    bool ok = fchmod(fd_, mode) == 0 && fsync(fd_) == 0;
    ok = close(fd_) == 0 && ok;
    fd_ = -1;
    ok = ok && RenameRecordedFile(temp_, target_);
    if (!ok) EraseTempFile(temp_);
    temp_.clear();
    return ok;
}

void DxfFile::Discard() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
    if (!temp_.empty()) EraseTempFile(temp_);
    temp_.clear();
}

}  // namespace halvora
