// Where each kind of resource sub-dictionary of every page's /Resources starts in the file, so
// that the resource collectors can parse it and the writer can add entries to it.
#pragma once

namespace halvora {

class DictionaryMemo;
class DocumentState;
struct TPageRec;

// For every page with resources: records the positions of its /Shading, /Pattern, /ExtGState,
// /Properties, /Font, /ColorSpace and /XObject sub-dictionaries and resets the insert positions.
// Pages whose record waits for its first use (recordpending) are passed over. Leaves the lexer
// where the last parse ended and the parsed-object stack empty.
void ReadPageResourceDicts(DocumentState& doc);

// The same for one page; a memo kept over a pass spares parsing the dictionary the previous page
// shares.
void ReadPageResourceDict(DocumentState& doc, TPageRec& page, DictionaryMemo& memo);

}  // namespace halvora
