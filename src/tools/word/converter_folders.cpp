/*
 * Keeps a most-recent-first folder list in a file and derives PDF names.
 */
#include "tools/word/converter_folders.h"

#include "model/recent_files.h"

#include <algorithm>

namespace halvora::word {

std::vector<std::string> OpenFavoriteFolders(const std::filesystem::path& file) {
    return ReadListFile(file).value_or(std::vector<std::string>{});
}

bool AddToPrefFolders(std::vector<std::string>& list, const std::string& s, const std::filesystem::path& file) {
    const auto it = std::find(list.begin(), list.end(), s);
    if (it != list.end()) list.erase(it);
    list.insert(list.begin(), s);
    return WriteListFile(file, list);
}

void DropMissingFolders(std::vector<std::string>& list) {
    // Stops at the first existing folder, so missing ones further down stay. With ec, a failed
    // check counts as missing and does not throw.
    std::error_code ec;
    while (!list.empty() && !std::filesystem::is_directory(list.front(), ec)) list.erase(list.begin());
}

std::string PdfNameFor(const std::string& document) {
    std::filesystem::path p(document);
    // Only the last extension changes: "a.b.doc" becomes "a.b.pdf".
    p.replace_extension(".pdf");
    return p.string();
}

}  // namespace halvora::word
