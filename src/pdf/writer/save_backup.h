// Backup copies of a file about to be overwritten: "__history/<name>.~N~" beside it, N counting
// up from 1, the ten newest kept.
#pragma once

#include <string>

namespace halvora {

inline constexpr int kBackupCopiesKept = 10;

// Copies fn into its folder's "__history" subfolder; false when it could not.
bool MakeBackupCopy(const std::string& fn);

}  // namespace halvora
