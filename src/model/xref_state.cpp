// The growth of the cross-reference table, capped at the largest object number.
#include "model/xref_state.h"

#include <algorithm>

namespace halvora {

void XRefState::Grow(int64_t entries) {
    const int64_t limit = int64_t(kMaxObjectNumber) + 1;
    entries = std::min(entries, limit);
    if (entries <= aobs()) return;
    objs.resize(static_cast<size_t>(entries));
}

}  // namespace halvora
