// The reset of the merged resource entries.
#include "model/resource_merging_state.h"

namespace halvora {

void RessState::Clear() {
    ress.Clear();
    ressapp.Clear();
    ares = nullptr;
}

}  // namespace halvora
