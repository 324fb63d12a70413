// The hival and lookup table of an Indexed colour space: a literal string, a hexadecimal string
// or a stream, decoded into the record's palette bytes.
#pragma once

namespace halvora {

class DocumentState;
struct TTColor;

// Reads hival and the lookup at the lexer position (behind the base space). When the lookup
// cannot be read, indexobj, indexgen and indexcount are cleared.
void ReadIndexedLookup(DocumentState& doc, TTColor& color);

}  // namespace halvora
