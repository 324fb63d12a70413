// Search and replace over files: the replacement in every PDF file of one folder, and the search
// through every PDF file of a folder tree with one result row per file that holds the text.
#pragma once

#include "edit/text/replace_engine.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace halvora {

class DocumentState;

// The PDF files of a folder itself (no sub-folders), by name. Symbolic links are left out, so
// that no file outside the folder is ever written.
std::vector<std::filesystem::path> PdfFilesOfFolder(const std::filesystem::path& folder);

// The PDF files of a folder tree, depth first, each folder's entries by name. Symbolic links to
// folders are not followed (no cycle, nothing outside the tree); folders nested deeper than
// maxdepth levels below the start are not entered.
inline constexpr int32_t kMaxFolderDepth = 1000;
std::vector<std::filesystem::path> PdfFilesOfTree(const std::filesystem::path& folder,
                                                  int32_t maxdepth = kMaxFolderDepth);

struct FolderReplaceResult {
    std::vector<std::filesystem::path> written;    // something was replaced and the file saved
    std::vector<std::filesystem::path> unchanged;  // nothing matched; the file was not touched
    std::vector<std::filesystem::path> failed;     // could not be opened or saved (named to the user)
    bool cancelled = false;
};

// Each file is opened into doc, every pair with a search text is replaced in its text objects
// in turn, and the file is written over (through a temporary file) only when something was
// replaced. A file that fails is named and the run goes on; Escape stops before the next file.
FolderReplaceResult SearchandReplaceWithinFolder(
    DocumentState& doc, const std::filesystem::path& folder,
    const std::vector<std::pair<std::u16string, std::u16string>>& pairs, bool onlyselected);

// One row of the search results: the file and the texts of the objects that hold the hit.
struct FolderSearchHit {
    std::filesystem::path file;
    std::u16string findspot;
};

struct FolderSearchCallbacks {
    std::function<void(int32_t k, int32_t total)> file;     // before file k (from 1) is searched
    std::function<void(const FolderSearchHit&)> hit;         // a file with a hit
};

// Opens every PDF file of the tree into doc in turn and searches it across joined text objects
// from page 1; a file with a hit gives one row. Escape stops before the next file. Returns the
// number of files searched. Throws WildcardError.
int32_t SearchInAllFiles(DocumentState& doc, const std::filesystem::path& folder, std::u16string_view search,
                         const FolderSearchCallbacks& callbacks);

}  // namespace halvora
