#include "foundation/temp_files.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace halvora {

namespace {

// Enough for any real use; a folder full of this many files is a fault, not a reason to loop.
constexpr int64_t kMaxNumber = 1'000'000;

struct TempRecord {
    std::mutex lock;
    std::set<std::string> names;
};

TempRecord& Record() {
    static TempRecord record;
    return record;
}

std::string SystemError(const std::string& what, const std::filesystem::path& path) {
    return what + " " + path.string() + ": " + std::strerror(errno);
}

std::filesystem::path SystemTempFolder() {
    std::error_code error;
    std::filesystem::path folder = std::filesystem::temp_directory_path(error);
    if (error || folder.empty()) throw IoError("no temporary folder: " + error.message());
    return folder;
}

}  // namespace

std::filesystem::path PrivateTempFolder() {
    const uid_t uid = geteuid();
    const std::filesystem::path folder = SystemTempFolder() / ("halvora-" + std::to_string(uid));
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) throw IoError(SystemError("cannot create", folder));
    struct stat info {};
    if (lstat(folder.c_str(), &info) != 0) throw IoError(SystemError("cannot inspect", folder));
    if (!S_ISDIR(info.st_mode)) throw IoError("not a private folder (a link or a file): " + folder.string());
    if (info.st_uid != uid) throw IoError("private folder belongs to another user: " + folder.string());
    if ((info.st_mode & 07777) != 0700 && chmod(folder.c_str(), 0700) != 0) {
        throw IoError(SystemError("cannot make private", folder));
    }
    return folder;
}

std::string MakeTempFileName(std::string_view prefix, std::string_view suffix) {
    if (prefix.find('/') != std::string_view::npos || suffix.find('/') != std::string_view::npos) {
        throw IoError("a temporary file name must not name a folder");
    }
    const std::filesystem::path folder = PrivateTempFolder();
    for (int64_t i = 0; i < kMaxNumber; ++i) {
        const std::string name = (folder / (std::string(prefix) + std::to_string(i) + std::string(suffix))).string();
        const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            throw IoError(SystemError("cannot create", name));
        }
        close(fd);
        TempRecord& record = Record();
        std::lock_guard guard(record.lock);
        record.names.insert(name);
        return name;
    }
    throw IoError("no free temporary file name in " + folder.string());
}

void EraseTempFile(const std::string& name) {
    unlink(name.c_str());
    TempRecord& record = Record();
    std::lock_guard guard(record.lock);
    record.names.erase(name);
}

int CreateRecordedFile(std::string& pattern) {
    TempRecord& record = Record();
    std::lock_guard guard(record.lock);
    const int fd = mkstemp(pattern.data());
    if (fd >= 0) record.names.insert(pattern);
    return fd;
}

bool RenameRecordedFile(const std::string& name, const std::filesystem::path& target) {
    TempRecord& record = Record();
    std::lock_guard guard(record.lock);
    if (rename(name.c_str(), target.c_str()) != 0) return false;
    record.names.erase(name);
    return true;
}

void EraseLeftoverTempFiles() {
    TempRecord& record = Record();
    std::lock_guard guard(record.lock);
    for (const std::string& name : record.names) unlink(name.c_str());
    record.names.clear();
}

}  // namespace halvora
