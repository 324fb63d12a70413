// Backup copies of a file about to be overwritten: "__history/<name>.~N~" beside it, N counting
// up from 1, the ten newest kept.
#pragma once

#include <string>

namespace halvora {

inline constexpr int kBackupCopiesKept = 10;

// Copies fn into its folder's "__history" subfolder as copy M + 1 (M the highest number there)
// and erases copy M + 1 - kBackupCopiesKept; false when no copy was made. Files in the private
// temporary folder get no copy.
bool MakeBackupCopy(const std::string& fn);

// The number of a backup file name "<name>.~N~", 0 when it is none.
long BackupCopyNumber(const std::string& file, const std::string& name);
// The full name of copy `number` of fn.
std::string BackupCopyName(const std::string& fn, long number);

}  // namespace halvora
