// The recent-files and favourite-folder lists and their line files.
#include "model/recent_files.h"

#include "foundation/atomic_file.h"
#include "foundation/options_file.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <memory>

namespace halvora {

namespace {

// Removes the last entry equal to s (exact, case-sensitive), when there is one.
void RemoveLastEqual(std::vector<std::string>& list, const std::string& s) {
    const auto last = std::find(list.rbegin(), list.rend(), s);
    if (last != list.rend()) list.erase(std::next(last).base());
}

std::filesystem::path UserFile(const ProgramState& program, const char* name, bool create) {
    return GetProgramDir(create, program.progpath) / name;
}

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

// The bytes of file; none when it cannot be read. Read through stdio rather than a file stream:
// the first stream of a process sets up the standard library's locales, a few hundred kilobytes
// of code and tables brought in for a list of a few lines on every run.
std::optional<std::string> FileBytes(const std::filesystem::path& file) {
    const std::unique_ptr<std::FILE, FileCloser> in(std::fopen(file.c_str(), "rb"));
    if (!in) return std::nullopt;
    std::string bytes;
    char block[4096];
    size_t got = 0;
    while ((got = std::fread(block, 1, sizeof block, in.get())) > 0) bytes.append(block, got);
    if (std::ferror(in.get())) return std::nullopt;
    return bytes;
}

// Whether file holds exactly bytes (false when it cannot be read).
bool SameBytes(const std::filesystem::path& file, const std::string& bytes) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec) || std::filesystem::file_size(file, ec) != bytes.size() || ec) return false;
    const std::optional<std::string> held = FileBytes(file);
    return held && *held == bytes;
}

}  // namespace

std::optional<std::vector<std::string>> ReadListFile(const std::filesystem::path& file) {
    const std::optional<std::string> bytes = FileBytes(file);
    if (!bytes) return std::nullopt;
    const std::string& text = *bytes;
    // CR LF, LF and a lone CR each end a line; a last line without an end still counts.
    std::vector<std::string> lines;
    std::string line;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c != '\r' && c != '\n') {
            line += c;
            continue;
        }
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        lines.push_back(std::move(line));
        line.clear();
    }
    if (!line.empty()) lines.push_back(std::move(line));
    return lines;
}

bool WriteListFile(const std::filesystem::path& file, const std::vector<std::string>& lines) {
    std::string bytes;
    for (const std::string& line : lines) {
        if (line.find_first_of("\r\n") != std::string::npos) continue;
        bytes += line;
        bytes += "\r\n";
    }
    // Every command-line run adds its file to the recent list: when that changes nothing, the
    // file is left alone instead of being synced to disk again.
    if (SameBytes(file, bytes)) return true;
    return WriteFileAtomically(file, bytes);
}

void ReadPrefFolders(ProgramState& program) {
    program.PrefListBox = ReadListFile(UserFile(program, kFavouritesFileName, false)).value_or(std::vector<std::string>{});
}

void ReadLastOpenedFiles(ProgramState& program) {
    program.lastopen = ReadListFile(UserFile(program, kRecentFilesFileName, false)).value_or(std::vector<std::string>{});
}

void AddToPrefFolders(ProgramState& program, const std::string& s) {
    RemoveLastEqual(program.PrefListBox, s);
    program.PrefListBox.insert(program.PrefListBox.begin(), s);
    SavePrefFolders(program);
}

void SavePrefFolders(const ProgramState& program) {
    WriteListFile(UserFile(program, kFavouritesFileName, true), program.PrefListBox);
}

void DeleteFavoriteEntry(ProgramState& program, int row) {
    if (row < 0 || static_cast<size_t>(row) >= program.PrefListBox.size()) return;
    program.PrefListBox.erase(program.PrefListBox.begin() + row);
    SavePrefFolders(program);
}

void ClearFavoriteList(ProgramState& program, bool rowselected) {
    if (!rowselected) return;
    program.PrefListBox.clear();
    SavePrefFolders(program);
}

size_t RemoveInvalidFavoriteEntries(ProgramState& program) {
    size_t removed = 0;
    std::vector<std::string>& list = program.PrefListBox;
    for (size_t i = list.size(); i-- > 0;) {
        std::error_code ec;
        if (std::filesystem::is_directory(list[i], ec)) continue;
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
        ++removed;
    }
    SavePrefFolders(program);
    return removed;
}

void AddToLastOpenedFiles(ProgramState& program, const std::string& s2) {
    RemoveLastEqual(program.lastopen, s2);
    program.lastopen.insert(program.lastopen.begin(), s2);
    if (program.lastopen.size() > kMaxRecentFiles) program.lastopen.resize(kMaxRecentFiles);
    SaveLastOpenedFiles(program);
}

void SaveLastOpenedFiles(const ProgramState& program) {
    WriteListFile(UserFile(program, kRecentFilesFileName, true), program.lastopen);
}

}  // namespace halvora
