// The output file of a DXF export, written while the drawing is made: the text goes to a new
// file in the target's folder and replaces the target only when all of it is on disk, so a
// large drawing is never held in memory whole and a failed export leaves the old file alone.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace halvora {

class DxfFile {
public:
    DxfFile() = default;
    ~DxfFile();
    DxfFile(const DxfFile&) = delete;
    DxfFile& operator=(const DxfFile&) = delete;

    // Creates the new file beside target; false when the folder cannot take it.
    bool Create(const std::filesystem::path& target);
    // Appends bytes; a failure is remembered and makes Commit fail.
    void Write(std::string_view bytes);
    // Puts the file in place of the target (keeping an existing target's mode); false, with
    // the new file removed, when any write or this step failed.
    bool Commit();

private:
    void Discard();

    int fd_ = -1;
    bool failed_ = false;
    std::string temp_;
    std::filesystem::path target_;
};

}  // namespace halvora
