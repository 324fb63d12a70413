// The blend mode a graphics state's /BM entry names.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace halvora {

// The blend-mode number of a /BM entry's tokens (the key first): one name, or of an array of
// names the first that the table knows, since a writer may list modes newer than a reader knows
// ahead of a fallback. -1 when it names none the table knows.
int32_t BlendModeOfEntry(const std::vector<std::string>& tokens);

}  // namespace halvora
