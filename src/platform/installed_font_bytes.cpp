#include "platform/installed_font_bytes.h"

#include "platform/file_descriptor.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <iterator>
#include <map>
#include <mutex>
#include <tuple>
#include <utility>

namespace halvora {

namespace {

// A mapping costs no heap, so the limit is far above the 64 MiB a copy may take; no installed font
// comes near it, and FreeType takes the length as a long.
constexpr size_t kMaxMappedFontFile = size_t{1} << 30;

using FileKey = std::tuple<uint64_t, uint64_t, int64_t, int64_t>;

FileKey KeyOf(const FontFileStamp& s) { return {s.device, s.inode, s.size, s.modifiedns}; }

bool IsStamped(int fd, const FontFileStamp& stamp) {
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return false;
    const int64_t modifiedns = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return KeyOf(stamp) == FileKey{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino),
                                   static_cast<int64_t>(st.st_size), modifiedns};
}

std::shared_ptr<const InstalledFontBytes> OpenBytes(const InstalledFontFile& file) {
    const FileDescriptor fd(::open(file.path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0 || !IsStamped(fd.get(), file.stamp)) return nullptr;
    // Faces only read the font: a program that rewrites the file in place where no lease could be
    // had (a file of another user's, as installed fonts are) changes glyphs, as it did when
    // FreeType read the file itself; the guard keeps a cut from ending the process.
    MappedFile mapping = MappedFile::Map(fd.get(), kMaxMappedFontFile, MappedFile::Lease::IfAvailable);
    if (mapping.mapped()) {
        // Changed between the look above and the mapping: the bytes are not the ones stamped.
        if (!IsStamped(fd.get(), file.stamp)) return nullptr;
        return std::make_shared<const InstalledFontBytes>(std::move(mapping));
    }
    std::vector<uint8_t> copy = ReadUnchangedFontFile(file);
    if (copy.empty()) return nullptr;
    return std::make_shared<const InstalledFontBytes>(std::move(copy));
}

// The bytes each file's faces share, by the file's stamp: an entry whose faces are all done has
// let its bytes go and is dropped when the next file is opened.
struct SharedFiles {
    std::mutex lock;
    std::map<FileKey, std::weak_ptr<const InstalledFontBytes>> files;
};

SharedFiles& Shared() {
    static SharedFiles shared;
    return shared;
}

}  // namespace

std::shared_ptr<const InstalledFontBytes> ShareInstalledFontBytes(const InstalledFontFile& file) {
    if (file.path.empty()) return nullptr;
    SharedFiles& shared = Shared();
    const std::lock_guard<std::mutex> hold(shared.lock);
    const FileKey key = KeyOf(file.stamp);
    if (const auto it = shared.files.find(key); it != shared.files.end()) {
        if (std::shared_ptr<const InstalledFontBytes> live = it->second.lock()) return live;
    }
    std::shared_ptr<const InstalledFontBytes> opened = OpenBytes(file);
    if (!opened) return nullptr;
    std::erase_if(shared.files, [](const auto& entry) { return entry.second.expired(); });
    shared.files[key] = opened;
    return opened;
}

size_t MappedInstalledFontFiles() {
    SharedFiles& shared = Shared();
    const std::lock_guard<std::mutex> hold(shared.lock);
    size_t mapped = 0;
    for (const auto& [key, bytes] : shared.files) {
        if (const std::shared_ptr<const InstalledFontBytes> live = bytes.lock(); live && live->mapped()) ++mapped;
    }
    return mapped;
}

}  // namespace halvora
