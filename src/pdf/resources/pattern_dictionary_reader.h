// Reading one pattern dictionary and the content stream behind it.
#pragma once

namespace halvora {

class DocumentState;
struct TPatternRec;

// Reads the dictionary at pattern.pos and, for a stream, its decoded content. An unsupported
// filter adds a status line and leaves the pattern without content.
void ReadPatternDictionary(DocumentState& doc, TPatternRec& pattern);

}  // namespace halvora
