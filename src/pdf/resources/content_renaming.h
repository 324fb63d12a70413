// Renaming resource names in a content stream. Only name tokens the lexer finds change: strings,
// comments and inline-image data keep their bytes even when they happen to contain a name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace halvora {

// Rewrites the first `length` bytes of content (the rest is dropped when a name changes): every
// name token found in names (both with their slash) becomes its new name. False when none did.
bool RenameContentNames(std::vector<uint8_t>& content, size_t length,
                        const std::unordered_map<std::string, std::string>& names);

}  // namespace halvora
