// The resource records read after the opening's passes: what a page's annotations or a page's
// record read on first use append to the document's lists is read as the opening reads its own.
#pragma once

#include <array>
#include <cstdint>

namespace halvora {

class DocumentState;

// The sizes of the document's resource lists (appearance resources, fonts, pictures, graphics
// states, patterns, shadings, colour spaces), to tell whether a reader appended to them.
std::array<uint32_t, 7> ResourceCounts(const DocumentState& doc);

// The readers the opening runs after every page's resources and annotations, for the records
// appended since: each takes only records not read yet, and colours from the first new one
// (coloursbefore, the colour count before).
void ReadAppendedResources(DocumentState& doc, uint32_t coloursbefore);

}  // namespace halvora
