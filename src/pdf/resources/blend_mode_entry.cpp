#include "pdf/resources/blend_mode_entry.h"

#include "model/ext_gstate_record.h"

namespace halvora {

int32_t BlendModeOfEntry(const std::vector<std::string>& tokens) {
    if (tokens.size() < 2) return -1;
    if (tokens[1] != "[") return BlendModeNumber(tokens[1]);
    for (size_t i = 2; i < tokens.size() && tokens[i] != "]"; ++i) {
        if (const int32_t mode = BlendModeNumber(tokens[i]); mode >= 0) return mode;
    }
    return -1;
}

}  // namespace halvora
