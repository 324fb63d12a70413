// Numbered backup copies in "__history".
#include "pdf/writer/save_backup.h"

#include "foundation/temp_files.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace halvora {

namespace {

namespace fs = std::filesystem;

// Compares the folders as they exist on disk, so another spelling or a symbolic link still
// matches. An error counts as "not inside", and the backup goes ahead.
bool InsidePrivateTempFolder(const fs::path& file) {
    std::error_code ec;
    try {
        return fs::equivalent(file.parent_path(), PrivateTempFolder(), ec);
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace

long BackupCopyNumber(const std::string& file, const std::string& name) {
    const std::string prefix = name + ".~";
    // At least one character must stand between prefix and closing "~": for "a.pdf.~12~" the
    // prefix takes 7 of 10 characters, leaving "12".
    if (file.size() <= prefix.size() + 1 || file.compare(0, prefix.size(), prefix) != 0 || file.back() != '~') return 0;
    const std::string digits = file.substr(prefix.size(), file.size() - prefix.size() - 1);
    // Nine digits at most keep std::stol in range even where long has 32 bits.
    if (digits.empty() || digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos) return 0;
    return std::stol(digits);
}

std::string BackupCopyName(const std::string& fn, long number) {
    const fs::path source(fn);
    return (source.parent_path() / "__history" / (source.filename().string() + ".~" + std::to_string(number) + "~")).string();
}

bool MakeBackupCopy(const std::string& fn) {
    std::error_code ec;
    const fs::path source(fn);
    if (!fs::is_regular_file(source, ec)) return false;
    // The cycles' temporary copies are saved over again and again: no history for them.
    if (InsidePrivateTempFolder(source)) return false;
    const fs::path folder = source.parent_path() / "__history";
    fs::create_directories(folder, ec);
    if (ec) return false;
    const std::string name = source.filename().string();
    long highest = 0;
    // Gaps in the numbering don't matter, since only the highest number counts; other files yield
    // 0.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        highest = std::max(highest, BackupCopyNumber(it->path().filename().string(), name));
    }
    // With copy_options::none an existing target is an error, so no earlier copy is overwritten.
    if (!fs::copy_file(source, BackupCopyName(fn, highest + 1), fs::copy_options::none, ec) || ec) return false;
    // Only the copy that just left the ten newest goes; older leftovers are the user's.
    fs::remove(BackupCopyName(fn, highest + 1 - kBackupCopiesKept), ec);
    // With 12 as the highest, copy 13 is written and copy 3 removed, leaving 4 to 13. A failed
    // removal doesn't change the result.
    return true;
}

}  // namespace halvora
