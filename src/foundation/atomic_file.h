// Replaces a file only when its new content is completely on disk: the bytes go to a new file
// in the same folder, which is then renamed over the target. A failed write leaves the old
// file as it was.
#pragma once

#include <filesystem>
#include <string_view>

namespace halvora {

// False when the folder cannot be written or any step fails; nothing is left behind then.
// A new file gets mode 0644; an existing one keeps its mode.
bool WriteFileAtomically(const std::filesystem::path& target, std::string_view bytes);

}  // namespace halvora
