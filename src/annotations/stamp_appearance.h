// The appearance of a standard stamp (Approved ... Top secret) that the file gives none or that
// was changed: the generated frame and stroked caption, interpreted for painting.
#pragma once

#include <cstdint>

namespace halvora {

class DocumentState;
struct TComment;

// Replaces the appearances of c, a comment on page (1-based) whose name is a standard stamp, with
// the generated one scaled onto its rectangle, and clears comchanged. Other names: nothing.
void GetStampAppearance(DocumentState& doc, int32_t page, TComment& c);

}  // namespace halvora
