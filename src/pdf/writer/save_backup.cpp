// Numbered backup copies in "__history".
#include "pdf/writer/save_backup.h"

#include <filesystem>
#include <map>
#include <system_error>

namespace halvora {

namespace {

namespace fs = std::filesystem;

// The copies of name in folder, by their number.
std::map<long, fs::path> ExistingCopies(const fs::path& folder, const std::string& name) {
    std::map<long, fs::path> copies;
    std::error_code ec;
    const std::string prefix = name + ".~";
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string file = it->path().filename().string();
        if (file.size() <= prefix.size() + 1 || file.compare(0, prefix.size(), prefix) != 0 || file.back() != '~') continue;
        const std::string digits = file.substr(prefix.size(), file.size() - prefix.size() - 1);
        if (digits.empty() || digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos) continue;
        copies[std::stol(digits)] = it->path();
    }
    return copies;
}

}  // namespace

bool MakeBackupCopy(const std::string& fn) {
    std::error_code ec;
    const fs::path source(fn);
    if (!fs::is_regular_file(source, ec)) return false;
    const fs::path folder = source.parent_path() / "__history";
    fs::create_directories(folder, ec);
    if (ec) return false;
    const std::string name = source.filename().string();
    std::map<long, fs::path> copies = ExistingCopies(folder, name);
    const long next = copies.empty() ? 1 : copies.rbegin()->first + 1;
    const fs::path target = folder / (name + ".~" + std::to_string(next) + "~");
    if (!fs::copy_file(source, target, fs::copy_options::none, ec) || ec) return false;
    copies[next] = target;
    while (copies.size() > static_cast<size_t>(kBackupCopiesKept)) {
        fs::remove(copies.begin()->second, ec);
        copies.erase(copies.begin());
    }
    return true;
}

}  // namespace halvora
