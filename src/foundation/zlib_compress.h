// zlib compression of a whole buffer, shared by the save and the rewriter.
#pragma once

#include <string>
#include <string_view>

namespace halvora {

// The data compressed with zlib at the default level; throws std::runtime_error when zlib fails.
std::string ZlibCompress(std::string_view data);

}  // namespace halvora
