// The converter window's favourite folders ("folders.dat" in the per-user folder: one folder a
// line, the most recently used first) and the PDF name it proposes for a document.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace halvora::word {

inline constexpr char kConverterFoldersFile[] = "folders.dat";

// The file's lines; empty when it is missing or unreadable.
std::vector<std::string> OpenFavoriteFolders(const std::filesystem::path& file);
// Moves s to the top (exact comparison) or puts it there, then writes the whole list; false,
// with the list changed in memory only, when the file cannot be written.
bool AddToPrefFolders(std::vector<std::string>& list, const std::string& s, const std::filesystem::path& file);
// Removes the leading entries whose folder no longer exists; the file is left as it is.
void DropMissingFolders(std::vector<std::string>& list);
// The document's name with the extension ".pdf" in place of its own, or added.
std::string PdfNameFor(const std::string& document);

}  // namespace halvora::word
