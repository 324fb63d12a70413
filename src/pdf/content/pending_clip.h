// A clip operator (W, W*) waits for the path-painting operator after it. Content that ends with
// one waiting (a form's last operator is W) leaves it pending past its end, as other readers keep
// it: the next path painted after the form also clips.
#pragma once

#include <cstdint>
#include <span>

namespace halvora {

class DocumentState;

// The clip still waiting at the end of content: 0 for none, 1 for W (nonzero winding), 2 for W*.
uint8_t ClipPendingAtEnd(DocumentState& doc, std::span<const uint8_t> content);

}  // namespace halvora
