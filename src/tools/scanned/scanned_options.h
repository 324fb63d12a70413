// "scaoptions.dat" in the per-user data folder: the three switches of the scanned-page editor's
// "Options" menu as three little-endian int32 values, 1 on and 0 off.
#pragma once

#include "tools/scanned/scanned_page.h"

#include <filesystem>

namespace halvora {

inline constexpr char kScannedOptionsFileName[] = "scaoptions.dat";

// Reads the file; a missing or short file leaves the defaults.
ScannedOptions LoadScannedOptions(const std::filesystem::path& file);
// Writes the whole file anew; false (nothing reported) when it cannot be written.
bool SaveScannedOptions(const ScannedOptions& options, const std::filesystem::path& file);

}  // namespace halvora
