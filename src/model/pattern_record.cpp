// Matching pattern records by resource name.
#include "model/pattern_record.h"

namespace halvora {

bool PatternNamed(const TPatternRec& pattern, std::string_view name) {
    if (pattern.name.size() != name.size()) return false;
    for (size_t i = 0; i < name.size(); ++i) {
        if (pattern.name[i] != static_cast<unsigned char>(name[i])) return false;
    }
    return true;
}

}  // namespace halvora
