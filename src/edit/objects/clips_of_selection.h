// The clipping paths that travel with a moved selection. While clipping paths cannot be selected,
// a band or click takes the objects a clip holds but not the clip: moved alone, the objects would
// leave their clip and vanish from the page. A clip that paints nothing and whose reach (up to
// the Q that ends it) holds selected objects and no unselected drawn one goes with them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace halvora {

class DocumentState;

// Indexes into doc.texte of page n's unselected clipping paths that clip selected objects only,
// in one pass over the page's records.
std::vector<size_t> ClipsOfSelectionOnly(const DocumentState& doc, int32_t n);

}  // namespace halvora
