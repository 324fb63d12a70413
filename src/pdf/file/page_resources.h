// Where each kind of resource sub-dictionary of every page's /Resources starts in the file, so
// that the resource collectors can parse it and the writer can add entries to it.
#pragma once

namespace halvora {

class DocumentState;

// For every page with resources: records the positions of its /Shading, /Pattern, /ExtGState,
// /Properties, /Font, /ColorSpace and /XObject sub-dictionaries and resets the insert positions.
// Leaves the lexer where the last parse ended and the parsed-object stack empty.
void ReadPageResourceDicts(DocumentState& doc);

}  // namespace halvora
