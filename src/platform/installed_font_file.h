// An installed font file that a face was opened from in place (FreeType reads it from the file,
// no copy is kept), and what the file was at that moment: a later reader of the program, such as
// a save that embeds it, takes the bytes only while the file is still the one the face came from.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace halvora {

struct FontFileStamp {
    uint64_t device = 0, inode = 0;
    int64_t size = 0;
    int64_t modifiedns = 0;  // modification time, nanoseconds since the epoch
    bool operator==(const FontFileStamp&) const = default;
};

struct InstalledFontFile {
    std::string path;  // empty: no face was opened from an installed file
    int32_t index = 0;  // face index inside the file
    FontFileStamp stamp;
};

// The regular file at path as it is now; nothing when it cannot be examined or is no regular file.
std::optional<InstalledFontFile> StampFontFile(std::string path, int32_t index);

// The whole file when it is still the file stamped (same file, length and modification time) and
// at most 64 MiB; empty when it vanished, changed, or cannot be read whole.
std::vector<uint8_t> ReadUnchangedFontFile(const InstalledFontFile& file);

}  // namespace halvora
