// The installed font file that stands for a face name ("Arial" -> Liberation Sans ...), chosen by
// fontconfig, so that measuring and outlines repeat on every machine with the same fonts.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace halvora {

struct MatchedFont {
    std::string file;  // empty when nothing matched
    int index = 0;     // face index inside the file
};

// lang, when given (for example "ja"), asks for a face that covers that language.
// The bytes of an installed font file; empty when it cannot be read or is above 64 MiB.
std::vector<uint8_t> ReadFontFileBytes(const std::string& path);

MatchedFont MatchFontFile(std::string_view family, bool bold, bool italic, std::string_view lang = {});

}  // namespace halvora
