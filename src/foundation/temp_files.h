// Temporary files. Each one is created at once, exclusively and readable by its owner only,
// inside a private folder of the user under the system's temporary folder ($TMPDIR or /tmp,
// then "halvora-<uid>"), so no other account can predict, pre-create, replace or read it.
// Names keep the form prefix + number + extension ("decrpt0.pdf", "decrpt1.pdf", ...).
// Every file made here, and every new file that a replacing write puts beside its target, is on a
// process-wide record until it is erased or renamed into place, so the program can erase what is
// left at shut-down or on an interruption, whatever path a command left by.
#pragma once

#include "foundation/io_error.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace halvora {

// The private folder, created with mode 0700 when missing. Throws IoError when it is a link,
// not a folder, or belongs to another user.
std::filesystem::path PrivateTempFolder();

// Creates folder + prefix + i + suffix for the first i = 0, 1, 2, ... under which no file
// exists yet, empty and with mode 0600, and returns its full name. Throws IoError when no
// file can be made.
std::string MakeTempFileName(std::string_view prefix, std::string_view suffix);

// Erases a file made by MakeTempFileName or CreateRecordedFile and takes it off the record; a
// missing file is fine.
void EraseTempFile(const std::string& name);

// Erases every temporary file still on record (shut-down).
void EraseLeftoverTempFiles();

// The new file that a replacing write puts beside its target: created from a mkstemp pattern
// (ending in "XXXXXX", completed in place) and put on the record in one step, so that an
// interruption at any moment erases it with the other temporary files. Returns the open file
// (mode 0600), or -1 when none can be made.
int CreateRecordedFile(std::string& pattern);

// Renames a file made by CreateRecordedFile over target and takes it off the record in one step;
// false when the rename fails (the file then stays on the record). A failed write erases its
// file with EraseTempFile.
bool RenameRecordedFile(const std::string& name, const std::filesystem::path& target);

// Owns one temporary file and erases it when it goes out of scope.
class TempFile {
public:
    TempFile(std::string_view prefix, std::string_view suffix) : name_(MakeTempFileName(prefix, suffix)) {}
    ~TempFile() { Erase(); }
    TempFile(TempFile&& other) noexcept : name_(std::move(other.name_)) { other.name_.clear(); }
    TempFile& operator=(TempFile&& other) noexcept {
        if (this != &other) {
            Erase();
            name_ = std::move(other.name_);
            other.name_.clear();
        }
        return *this;
    }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    const std::string& name() const { return name_; }
    void Erase() {
        if (!name_.empty()) EraseTempFile(name_);
        name_.clear();
    }

private:
    std::string name_;
};

}  // namespace halvora
