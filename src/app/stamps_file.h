// The user's stamps between runs: the file "zorstamps.dat" in the per-user folder. Five blocks,
// little-endian, no header: (1) the count, then per stamp its size, ANSI text and picture (bitmap
// header, palette, rows); (2) the text flags, angle, size and colour; (3) the transparency; (4) the
// text again as UTF-16; (5) "on all pages". Files of earlier versions end after block 1 to 4.
#pragma once

#include "app/dialogs/stamp_values.h"

#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace halvora {

class MessageSink;
class Translation;

// The whole file for a list of stamps.
std::string StampsFileBytes(std::span<const TStamp> stamps);

// The stamps of a file's bytes. Every size is checked against the bytes present; a damaged file
// gives no stamps and the reason in `error`; an empty file lists no stamps.
struct StampsFileContents {
    std::vector<TStamp> stamps;
    std::string error;  // empty when the file was read
};
StampsFileContents ParseStampsFile(std::string_view bytes);

// The list the stamps menu shows, with its file.
class StampStore {
public:
    std::vector<TStamp> stamps;

    // Loads the file of the per-user folder (nothing with noconfig, or when there is none). A
    // damaged file shows message 27 with its path and leaves the list empty and the file alone.
    void OpenStamps(Translation& translation, MessageSink& messages, const std::filesystem::path& progpath,
                    bool noconfig);
    // Writes the list through a temporary file renamed over the old one; a failure shows message
    // 124 with the path and keeps the old file. A list that was never loaded from an existing
    // file (noconfig, a damaged file) is not written over it, and a list as it was loaded (or an
    // empty one where there was no file) is not written again: true, nothing written.
    bool SaveStamps(Translation& translation, MessageSink& messages, const std::filesystem::path& progpath);
    void FreeStamps() { stamps.clear(); }
    // Whether a save may replace the file.
    bool maysave() const { return maysave_; }

private:
    bool maysave_ = false;
    std::string ondisk_;  // the bytes the file holds as far as this list knows
};

}  // namespace halvora
