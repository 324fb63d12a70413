// The order of the page uses a resource record lists when pages are read late: an opening that
// reads every page gives a record its pages' uses one page after the other, before any use added
// after the opening (an annotation's appearance, a merged form). Pages read on first use add
// theirs after those; they are moved back to where the opening would have put them.
#pragma once

#include <cstdint>
#include <vector>

namespace halvora {

class DocumentState;

// The number of uses of every font, picture, graphics-state, colour-space and optional-content
// record when it was taken.
class PageUseCounts {
public:
    explicit PageUseCounts(const DocumentState& doc);

    // Moves the uses each record taken gained since, all of pages from `firstpage` on, to follow
    // the record's last earlier use of a page below `firstpage`. Records appended since keep
    // their order.
    void PlaceNewUses(DocumentState& doc, int32_t firstpage) const;

private:
    std::vector<uint32_t> fonts_, pictures_, gstates_, colours_, properties_;
};

}  // namespace halvora
