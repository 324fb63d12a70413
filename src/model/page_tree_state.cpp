// The reset of the page tree's work list.
#include "model/page_tree_state.h"

namespace halvora {

void PageTreeState::Clear() {
    nodes.Clear();
    cannotfindrealpageobject = false;
    insertpoint = 0;
    insertdepth = 1;
    expanded.clear();
    kidsinplace = false;
}

}  // namespace halvora
