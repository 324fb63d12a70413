// Which loaded objects the save copies, and where the copy inserts text: the numbers reserved
// for new content streams of shared content, the marks of objects that are replaced or dropped,
// and the sorted list of insertion positions in the loaded file.
#pragma once

#include <cstdint>
#include <string>

namespace halvora {

class DocumentState;
class SaveInProgress;
struct TPageRec;
struct TokenNode;

// The save writes only the loaded objects that a walk from the kept pages, the catalog and the
// outlines reached (`parsed`: extracted and split parts, the removal of unused objects); objects
// of its own that nothing would name (empty trees, form fonts without a form) are left out too.
bool WritesReachedObjectsOnly(const DocumentState& doc);

// The page's content was regenerated since opening.
bool PageContentChanged(const DocumentState& doc, const TPageRec& page);

// A changed page whose first content stream another page still uses gets one new number for its
// new stream (the other page keeps the old one).
void ReserveSharedContentNumbers(DocumentState& doc, SaveInProgress& save);

// Sets save.replaced for deleted annotations and fonts, objects the clean-up found unreachable,
// page objects, content streams of deleted and changed pages, and what later writers replace.
void MarkReplacedObjects(DocumentState& doc, SaveInProgress& save);

// The entries of a loaded resource sub-dictionary that the save keeps, appended as text: none that
// refers to a deleted object and, when the clean-up listed the resource names in use, only those.
void AppendKeptResourceEntries(const DocumentState& doc, const TokenNode& dict, std::string& out);

// Fills and sorts save.patchpositions; one insertion per position.
void CollectPatchPositions(DocumentState& doc, SaveInProgress& save);

// The position just inside the "<<" of the dictionary whose parse starts at pos (after a key, or
// after an object header), or -1 when no dictionary starts there.
int64_t DictionaryInsidePosition(DocumentState& doc, int32_t pos);

}  // namespace halvora
