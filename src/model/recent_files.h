// The recent-files list and the favourite folders of the file browser, and their files
// "zorfiles.dat" and "zorfolders.dat" in the per-user folder: one entry a line, newest first,
// CR LF line ends, written whole each time. Names are kept as the file system's bytes.
#pragma once

#include "model/program_state.h"

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace halvora {

inline constexpr char kFavouritesFileName[] = "zorfolders.dat";
inline constexpr char kRecentFilesFileName[] = "zorfiles.dat";
inline constexpr size_t kMaxRecentFiles = 25;

// The lines of a list file; nothing when it cannot be opened or read.
std::optional<std::vector<std::string>> ReadListFile(const std::filesystem::path& file);
// Writes the whole file, replacing the old one only when complete. An entry holding a line break
// cannot be stored in a line and is left out. False when the file cannot be written.
bool WriteListFile(const std::filesystem::path& file, const std::vector<std::string>& lines);

// Start-up: the files read into the lists (a missing file leaves a list empty).
void ReadPrefFolders(ProgramState& program);
void ReadLastOpenedFiles(ProgramState& program);

// Makes s the newest favourite (dropping the last equal entry) and writes the file.
void AddToPrefFolders(ProgramState& program, const std::string& s);
void SavePrefFolders(const ProgramState& program);
// The favourite-folder list's context menu: "Delete entry" removes row (nothing for a row out of
// range), "Clear list" empties the list when a row is selected; both write the file when they
// changed the list.
void DeleteFavoriteEntry(ProgramState& program, int row);
void ClearFavoriteList(ProgramState& program, bool rowselected);
// "Remove invalid entries": every favourite that is not an existing folder goes, walking from the
// last to the first; the file is written. Returns how many went.
size_t RemoveInvalidFavoriteEntries(ProgramState& program);

// Makes s2 the newest recent file (dropping the last equal entry), keeps the newest 25 and
// writes the file.
void AddToLastOpenedFiles(ProgramState& program, const std::string& s2);
void SaveLastOpenedFiles(const ProgramState& program);

}  // namespace halvora
