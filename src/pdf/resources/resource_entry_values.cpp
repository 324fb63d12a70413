// Value positions and numbers of the graphics-resource readers.
#include "pdf/resources/resource_entry_values.h"

#include "model/document_state.h"
#include "pdf/file/object_lookup.h"
#include "pdf/file/page_tree.h"

#include <cmath>

namespace halvora {

bool TokenToReal(std::string_view token, float& value) {
    float v = 0;
    if (!TokenToFloat(token, v) || !std::isfinite(v)) return false;
    value = v;
    return true;
}

size_t ReadEntryNumbers(const TDirEntry& e, size_t first, std::span<float> out) {
    size_t stored = 0;
    while (stored < out.size() && first + stored < e.tokens.size()) {
        if (!TokenToReal(e.tokens[first + stored], out[stored])) break;
        ++stored;
    }
    return stored;
}

}  // namespace halvora
