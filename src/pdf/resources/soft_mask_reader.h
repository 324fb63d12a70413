// Reading a soft-mask dictionary of a graphics state: its kind, its backdrop colour and the
// transparency group that the soft-mask painter renders through a picture record.
#pragma once

namespace halvora {

class DocumentState;
struct TSMask;

// Reads the soft-mask dictionary at the lexer position into sm.
void ReadInSMask(DocumentState& doc, TSMask& sm);

}  // namespace halvora
